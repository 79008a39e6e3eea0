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
std::string settings_file_text(const LauncherSettings& s)
{
    return "iso=" + wide_to_utf8(s.iso) + "\npicture=" + std::to_string(s.picture) +
           "\nscale=" + std::to_string(s.scale) + "\nasync=" + (s.async ? "1" : "0") +
           "\nsaves=" + wide_to_utf8(s.saves) + "\nfullscreen=" + (s.fullscreen ? "1" : "0") + "\n";
}

// Another program (a virus scanner, an indexer, a sync tool) mostly holds
// settings.ini only for moments, so what it refuses is tried again for about
// a second; no longer, as the launcher's exit and restart wait for the save.
template <typename Attempt>
static bool keep_trying(Attempt attempt)
{
    for (int retries = 20;; --retries) {
        if (attempt())
            return true;
        if (retries == 0)
            return false;
        Sleep(50);
    }
}

// A crash between emptying a file and writing it would lose every setting, so
// nothing is emptied or cut first: the new text, padded with blanks to at
// least the old length, goes over the old bytes in one write, and only then
// is the file cut to the new text. Killed before the write, the file holds the
// old text; after it, the new one, with the padding as a last line that
// readers skip (it holds no "=") until the cut.
// Two launchers on one data folder that wrote in place at once would each cut
// the file to their own length, leaving the other's text cut or zero bytes
// after their own. So the file is opened sharing reading only: the other's
// open is refused, and tried again, until this write is over. A program that
// holds the file to read it, sharing writing, as scanners and indexers do,
// still lets the write through.
bool write_in_place(const std::wstring& path, const std::string& text)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    keep_trying([&] {
        file = CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION;
    });
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER old_size = {};
    bool complete = GetFileSizeEx(file, &old_size);
    std::string padded = text;
    if (old_size.QuadPart > (LONGLONG)text.size())
        padded += std::string(old_size.QuadPart - text.size() - 1, ' ') + "\n";
    DWORD written = 0;
    complete = complete && WriteFile(file, padded.data(), (DWORD)padded.size(), &written, nullptr) &&
               written == padded.size();
    // On disk before the cut: a cut that reached the disk first would leave
    // the old text cut short after a power failure.
    complete = complete && FlushFileBuffers(file);
    LARGE_INTEGER new_size = {};
    new_size.QuadPart = text.size();
    complete = complete && SetFilePointerEx(file, new_size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    return CloseHandle(file) && complete;
}

static std::wstring temporary_file(const std::wstring& settings_file, DWORD process_id)
{
    return settings_file + L"." + std::to_wstring(process_id) + L".tmp";
}

// The id of the process whose save writes a file of this name beside
// settings.ini ("settings.ini.<id>.tmp"), or 0 when no save names a file so.
static DWORD temporary_file_owner(const std::wstring& settings_name, const std::wstring& name)
{
    const size_t id_start = settings_name.size() + 1, suffix = 4;
    if (name.size() <= id_start + suffix)
        return 0;
    std::wstring digits = name.substr(id_start, name.size() - id_start - suffix);
    if (digits.size() > 10 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return 0;
    unsigned long long id = std::stoull(digits);
    // Only the very name that a save writes, case and all.
    return id <= 0xFFFFFFFF && temporary_file(settings_name, (DWORD)id) == name ? (DWORD)id : 0;
}

static bool process_has_ended(DWORD process_id)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no process has that id
    bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// A launcher killed while it saved leaves its temporary file behind, and
// nothing else would ever remove it. The files of launchers that still run on
// this data folder are theirs to finish.
static void remove_temporary_files_of_ended_launchers(const std::wstring& settings_file)
{
    size_t name_start = settings_file.find_last_of(L"\\/") + 1;  // 0 without a folder
    const std::wstring folder = settings_file.substr(0, name_start), name = settings_file.substr(name_start);
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((settings_file + L".*.tmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        DWORD owner = temporary_file_owner(name, entry.cFileName);
        if (owner != 0 && owner != GetCurrentProcessId() && process_has_ended(owner))
            DeleteFileW((folder + entry.cFileName).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// Windows refuses the move over settings.ini while another program holds it
// open without delete sharing.
static bool move_over(const std::wstring& from, const std::wstring& to)
{
    return keep_trying([&] {
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    });
}

// Written beside settings.ini and then moved over it, so that a crash or a power
// cut leaves either the old file or the new one, never an empty or cut one. The
// temporary name carries the process id: launchers that run side by side on one
// data folder never write into each other's file. When the move stays refused,
// the text goes in place, once it is safe beside it.
static bool write_settings_file(const std::string& text)
{
    const std::wstring& target = launcher_paths.settings_file;
    remove_temporary_files_of_ended_launchers(target);
    const std::wstring temporary = temporary_file(target, GetCurrentProcessId());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool complete = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
    // On disk before the move, or the move could outlive the data it points to.
    complete = FlushFileBuffers(file) && complete;
    complete = CloseHandle(file) && complete;
    bool saved = complete && (move_over(temporary, target) || write_in_place(target, text));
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
