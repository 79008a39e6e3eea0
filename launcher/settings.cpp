#include "settings.h"

#include "log.h"
#include "paths.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

LauncherSettings launcher_settings;

static const std::wstring* find_value(const KeyValues& values, const wchar_t* key)
{
    auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

int clamp_picture(int picture)
{
    return std::clamp(picture, -50, 50);
}

void apply_settings_values(LauncherSettings& settings, const KeyValues& values)
{
    const std::wstring* iso = find_value(values, L"iso");
    settings.iso = iso ? *iso : std::wstring();

    const std::wstring* picture = find_value(values, L"picture");
    settings.picture = clamp_picture(picture ? _wtoi(picture->c_str()) : 0);

    if (const std::wstring* scale = find_value(values, L"scale"))
        settings.scale = _wtoi(scale->c_str());
    if (settings.scale <= 0)
        settings.scale = 1;
    if (settings.scale >= 4)
        settings.scale = 3;

    if (const std::wstring* async = find_value(values, L"async"))
        settings.async = *async != L"0";

    const std::wstring* saves = find_value(values, L"saves");
    settings.saves = saves ? *saves : std::wstring();

    const std::wstring* fullscreen = find_value(values, L"fullscreen");
    settings.fullscreen = fullscreen && *fullscreen == L"1";
}

void load_settings()
{
    apply_settings_values(launcher_settings, read_key_values(launcher_paths.settings_file));
}

// The six lines, each ended by a line feed alone.
static std::string settings_file_text(const LauncherSettings& s)
{
    return "iso=" + wide_to_utf8(s.iso) + "\npicture=" + std::to_string(s.picture) +
           "\nscale=" + std::to_string(s.scale) + "\nasync=" + (s.async ? "1" : "0") +
           "\nsaves=" + wide_to_utf8(s.saves) + "\nfullscreen=" + (s.fullscreen ? "1" : "0") + "\n";
}

// Writes the text in place of the file: the old way, which needs no more than
// write access, and which a program holding the file open for reading still
// lets through.
static bool write_in_place(const std::wstring& target, const std::string& text)
{
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool complete = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
    return CloseHandle(file) && complete;
}

// Written beside settings.ini and then moved over it, so that a crash or a power
// cut leaves either the old file or the new one, never an empty or cut one. The
// temporary name carries the process id: launchers that run side by side on one
// data folder never write into each other's file. Windows refuses the move
// while another program (a virus scanner, an indexer, a sync tool) holds the
// file open without delete sharing; the text then goes in place, once it is
// safe beside it.
static bool write_settings_file(const std::string& text)
{
    const std::wstring& target = launcher_paths.settings_file;
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool complete = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
    // On disk before the move, or the move could outlive the data it points to.
    complete = FlushFileBuffers(file) && complete;
    complete = CloseHandle(file) && complete;
    bool saved = complete && (MoveFileExW(temporary.c_str(), target.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
                              write_in_place(target, text));
    DeleteFileW(temporary.c_str());
    return saved;
}

// A save costs the interface no more than handing over the text: one thread of
// its own writes the newest text, so a slider dragged over many values writes
// only as often as the disk keeps up, and never the older values after the newer.
namespace {

std::mutex save_mutex;
std::condition_variable save_changed;
std::string text_to_save;
bool save_waiting = false;  // text_to_save is newer than the file
bool save_running = false;
bool saver_started = false;

}  // namespace

static void write_and_report(const std::string& text)
{
    if (!write_settings_file(text))
        log_line("cannot write settings.ini");
}

static void settings_saver()
{
    std::unique_lock<std::mutex> lock(save_mutex);
    for (;;) {
        save_changed.wait(lock, [] { return save_waiting; });
        std::string text = std::move(text_to_save);
        save_waiting = false;
        save_running = true;
        lock.unlock();
        write_and_report(text);
        lock.lock();
        save_running = false;
        save_changed.notify_all();
    }
}

void save_settings()
{
    std::string text = settings_file_text(launcher_settings);
    std::unique_lock<std::mutex> lock(save_mutex);
    if (!saver_started) {
        try {
            std::thread(settings_saver).detach();
            saver_started = true;
        } catch (const std::system_error&) {
            // No thread to spare: the interface writes the file itself.
            lock.unlock();
            write_and_report(text);
            return;
        }
    }
    text_to_save = std::move(text);
    save_waiting = true;
    save_changed.notify_all();
}

void wait_for_settings_saved()
{
    std::unique_lock<std::mutex> lock(save_mutex);
    save_changed.wait(lock, [] { return !save_waiting && !save_running; });
}

std::wstring effective_saves_folder()
{
    if (!launcher_settings.saves.empty())
        return launcher_settings.saves;
    return join_path(launcher_paths.data_folder, L"saves");
}

static std::string quoted(const std::wstring& text)
{
    return "\"" + wide_to_utf8(text) + "\"";
}

std::string build_not_ready_reason()
{
    const LauncherPaths& paths = launcher_paths;
    KeyValues marker = read_key_values(paths.ready_marker_file);
    const std::wstring* iso = find_value(marker, L"iso");
    const std::wstring marker_iso = iso ? *iso : std::wstring();
    if (marker_iso != launcher_settings.iso) {
        if (marker.empty())
            return "There is no ready marker at " + wide_to_utf8(paths.ready_marker_file) + ".";
        return "The ready marker is for the disc image " + quoted(marker_iso) + ", not for the chosen " +
               quoted(launcher_settings.iso) + ".";
    }
    std::wstring version = trim(read_text_file(join_path(paths.tools_folder, L"VERSION")));
    const std::wstring* marker_version = find_value(marker, L"version");
    const std::wstring built_with = marker_version ? *marker_version : std::wstring();
    if (built_with != version)
        return "The ready marker is for the tools version " + quoted(built_with) + ", but the tools have " +
               quoted(version) + ".";
    DWORD attributes = GetFileAttributesW(paths.game_module_file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "There is no game module at " + wide_to_utf8(paths.game_module_file) + ".";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "The game module " + wide_to_utf8(paths.game_module_file) + " is a folder.";
    return "";
}

bool is_build_ready()
{
    return build_not_ready_reason().empty();
}
