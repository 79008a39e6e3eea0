// Stands in for the build pipeline's interpreter: installed as python\python.exe,
// it expects the launcher's command line
//   -u <script> --iso <image> --work <work folder> --bundle <tools folder>
// and plays the "script", a scenario whose first line is
//   # drovane stand-in scenario
// Every other line is printed to standard output with a line feed and written
// at once, unless it is a directive:
//   # ...              a comment
//   #wait N            sleep N milliseconds
//   #await FILE        wait until FILE exists (a test's go-ahead), at most ten minutes;
//                      a name without a drive or a leading backslash lies in <work>
//   #raw TEXT          print TEXT without a line feed (escapes \n \r \t \\)
//   #repeat N TEXT     print TEXT (same escapes) N times, in large writes
//   #err TEXT          print TEXT and a line feed to standard error
//   #ready             write <work>\ready.txt: iso=<image>, version=<trimmed tools VERSION>
//   #module NAME       copy <tools>\modules\NAME to <work>\build\drovane_game.dll
//   #pid               append this process's id to <work>\pids.txt
//   #spawn             start a copy of this program that appends its id to
//                      <work>\pids.txt and then waits a minute
//   #exit N            end now with exit code N (0 to 4294967295)
//   #handles           write <work>\handles.txt: one line per file or folder this
//                      process holds open, "<volume serial>-<file index> <path>"
//                      (both in hex, as file_identity in test_tools.h forms them)
//   #args              write the nine arguments received (the program name
//                      first), one a line in UTF-8, to args.txt beside this program
// The end of the scenario ends the program with 0. A wrong command line or
// scenario ends it with 2, a directive that fails with 3.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static std::string utf8(const std::wstring& text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &bytes[0], length, nullptr, nullptr);
    return bytes;
}

static void write_all(DWORD which, const std::string& bytes)
{
    HANDLE out = GetStdHandle(which);
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        if (!WriteFile(out, bytes.data() + done, (DWORD)(bytes.size() - done), &wrote, nullptr))
            return;
        done += wrote;
    }
}

static std::string read_bytes(const std::wstring& path, bool& ok)
{
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    ok = file != nullptr;
    if (!file)
        return bytes;
    char piece[65536];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0)
        bytes.append(piece, got);
    fclose(file);
    return bytes;
}

static bool append_pid(const std::wstring& work)
{
    HANDLE file = CreateFileW((work + L"\\pids.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string line = std::to_string(GetCurrentProcessId()) + "\n";
    DWORD wrote = 0;
    BOOL ok = WriteFile(file, line.data(), (DWORD)line.size(), &wrote, nullptr);
    CloseHandle(file);
    return ok;
}

static std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return out;
}

static std::string trimmed(const std::string& text)
{
    const char* blanks = "\t\n\r \"";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

static int fail(int code, const std::string& message)
{
    write_all(STD_ERROR_HANDLE, "stand-in pipeline: " + message + "\n");
    return code;
}

static std::wstring own_path()
{
    wchar_t path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return std::wstring(path, length);
}

static std::wstring own_folder()
{
    std::wstring path = own_path();
    return path.substr(0, path.find_last_of(L'\\'));
}

static bool write_arguments(wchar_t** argv)
{
    FILE* file = _wfopen((own_folder() + L"\\args.txt").c_str(), L"wb");
    if (!file)
        return false;
    for (int i = 0; i < 9; ++i) {
        std::string line = utf8(argv[i]) + "\n";
        fwrite(line.data(), 1, line.size(), file);
    }
    return fclose(file) == 0;
}

// The handle values of a young process are small multiples of 4.
static bool write_handles(const std::wstring& work)
{
    std::string lines;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags;
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetHandleInformation(handle, &flags) || GetFileType(handle) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(handle, &info))
            continue;
        char identity[32];
        snprintf(identity, sizeof identity, "%08lx-%08lx%08lx", info.dwVolumeSerialNumber, info.nFileIndexHigh,
                 info.nFileIndexLow);
        wchar_t path[MAX_PATH * 4];
        DWORD length = GetFinalPathNameByHandleW(handle, path, MAX_PATH * 4, 0);
        lines += std::string(identity) + " " + utf8(std::wstring(path, length < MAX_PATH * 4 ? length : 0)) + "\n";
    }
    CreateDirectoryW(work.c_str(), nullptr);
    FILE* file = _wfopen((work + L"\\handles.txt").c_str(), L"wb");
    if (!file)
        return false;
    fwrite(lines.data(), 1, lines.size(), file);
    return fclose(file) == 0;
}

static int run_child(const std::wstring& work)
{
    append_pid(work);
    Sleep(60000);
    return 0;
}

static bool spawn_child(const std::wstring& work)
{
    std::wstring command = L"\"" + own_path() + L"\" --child \"" + work + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Runs one directive; false when it failed.
static bool run_directive(const std::string& word, const std::string& argument, wchar_t** argv,
                          bool& exit_now, unsigned long& exit_code)
{
    const std::wstring iso = argv[4], work = argv[6], tools = argv[8];
    if (word == "wait") {
        Sleep(strtoul(argument.c_str(), nullptr, 10));
    } else if (word == "await") {
        std::wstring path(argument.begin(), argument.end());
        if (path.find(L':') == std::wstring::npos && path.compare(0, 1, L"\\") != 0)
            path = work + L"\\" + path;
        for (int waited = 0; GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 10) {
            if (waited >= 600000)
                return false;
            Sleep(10);
        }
    } else if (word == "raw") {
        write_all(STD_OUTPUT_HANDLE, unescape(argument));
    } else if (word == "repeat") {
        size_t space = argument.find(' ');
        unsigned long count = strtoul(argument.c_str(), nullptr, 10);
        std::string text = space == std::string::npos ? std::string() : unescape(argument.substr(space + 1));
        std::string block;
        for (unsigned long i = 0; i < count; ++i) {
            block += text;
            if (block.size() >= 65536) {
                write_all(STD_OUTPUT_HANDLE, block);
                block.clear();
            }
        }
        write_all(STD_OUTPUT_HANDLE, block);
    } else if (word == "err") {
        write_all(STD_ERROR_HANDLE, argument + "\n");
    } else if (word == "ready") {
        bool ok;
        std::string version = trimmed(read_bytes(tools + L"\\VERSION", ok));
        CreateDirectoryW(work.c_str(), nullptr);
        FILE* marker = _wfopen((work + L"\\ready.txt").c_str(), L"wb");
        if (!marker)
            return false;
        std::string text = "iso=" + utf8(iso) + "\nversion=" + version + "\n";
        fwrite(text.data(), 1, text.size(), marker);
        fclose(marker);
    } else if (word == "module") {
        CreateDirectoryW(work.c_str(), nullptr);
        CreateDirectoryW((work + L"\\build").c_str(), nullptr);
        std::wstring name(argument.begin(), argument.end());
        return CopyFileW((tools + L"\\modules\\" + name).c_str(), (work + L"\\build\\drovane_game.dll").c_str(),
                         FALSE);
    } else if (word == "pid") {
        CreateDirectoryW(work.c_str(), nullptr);
        return append_pid(work);
    } else if (word == "spawn") {
        CreateDirectoryW(work.c_str(), nullptr);
        return spawn_child(work);
    } else if (word == "handles") {
        return write_handles(work);
    } else if (word == "args") {
        return write_arguments(argv);
    } else if (word == "exit") {
        exit_now = true;
        exit_code = strtoul(argument.c_str(), nullptr, 10);
    } else {
        return false;
    }
    return true;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"--child")
        return run_child(argv[2]);

    if (argc != 9 || std::wstring(argv[1]) != L"-u" || std::wstring(argv[3]) != L"--iso" ||
        std::wstring(argv[5]) != L"--work" || std::wstring(argv[7]) != L"--bundle")
        return fail(2, "expected -u <script> --iso <image> --work <work> --bundle <tools>, got: " +
                           utf8(GetCommandLineW()));

    bool ok;
    std::string scenario = read_bytes(argv[2], ok);
    const std::string marker = "# drovane stand-in scenario";
    if (!ok || scenario.compare(0, marker.size(), marker) != 0)
        return fail(2, "the script is not a stand-in scenario: " + utf8(argv[2]));

    size_t position = scenario.find('\n');
    while (position != std::string::npos && position + 1 < scenario.size()) {
        size_t start = position + 1;
        position = scenario.find('\n', start);
        std::string line = scenario.substr(start, position == std::string::npos ? std::string::npos : position - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        if (line.empty() || line[0] != '#') {
            write_all(STD_OUTPUT_HANDLE, line + "\n");
            continue;
        }
        if (line.size() == 1 || line[1] == ' ')
            continue;
        size_t space = line.find(' ');
        std::string word = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
        std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
        bool exit_now = false;
        unsigned long exit_code = 0;
        if (!run_directive(word, argument, argv, exit_now, exit_code))
            return fail(3, "directive failed: " + line);
        if (exit_now)
            ExitProcess(exit_code);
    }
    return 0;
}
