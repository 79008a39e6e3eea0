// Saves the settings over and over, the long set and the short set in turn,
// until it is killed; the settings tests end it at a random moment and read
// what the file holds. "save" saves as the launcher does; "in-place" rewrites
// the file in place alone, as a save does when the file cannot be replaced.
// It sets the named event once it is about to save.
// Usage: save_settings_until_killed save|in-place SETTINGS_FILE EVENT
#include "paths.h"
#include "settings.h"
#include "two_settings.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 2;
    bool in_place = std::wstring(argv[1]) == L"in-place";
    launcher_paths.settings_file = argv[2];
    HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!started)
        return 2;
    const std::string texts[2] = {settings_file_text(long_settings()), settings_file_text(short_settings())};
    SetEvent(started);
    for (bool long_one = true;; long_one = !long_one) {
        if (in_place) {
            write_in_place(launcher_paths.settings_file, texts[long_one ? 0 : 1]);
            continue;
        }
        launcher_settings = long_one ? long_settings() : short_settings();
        save_settings();
        wait_for_settings_saved();
    }
}
