// A stand-in for the built game module. It records what the launcher hands it
// in "<game log path>.record.txt" (UTF-8 key=value lines) so tests can check it:
//   attach.<variable>   the variable's value in the system block when the module was mapped
//   system.<variable>   GetEnvironmentVariableW at prepare
//   runtime.<variable>  _wgetenv at prepare
//   narrow.<variable>   getenv at prepare, decoded from the ANSI code page
//   work, log           the two prepare arguments
//   window, client      at run: "live" or "dead", and the client size as WxH
//   run.<variable>      GetEnvironmentVariableW at run
//   ucrt.<variable>     at run, through the getenv of ucrtbase.dll, which the
//                       module loads at prepare as one built against the
//                       Universal CRT has it loaded
//   run.thread=ended    once the thread that called run has ended
// At prepare it creates the game log as a new file holding "stand-in game
// prepared"; a file already at that path stays as it is.
// STANDIN_GAME_RUN=wait keeps run from returning; otherwise it returns at once.
// Compile-time variants: STANDIN_GAME_API_VERSION, STANDIN_GAME_PREPARE_RESULT,
// STANDIN_GAME_WITHOUT_RUN, STANDIN_GAME_USES_DEPENDENCY.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef STANDIN_GAME_API_VERSION
#define STANDIN_GAME_API_VERSION 1
#endif
#ifndef STANDIN_GAME_PREPARE_RESULT
#define STANDIN_GAME_PREPARE_RESULT 0
#endif

#ifdef STANDIN_GAME_USES_DEPENDENCY
extern "C" __declspec(dllimport) int standin_game_dependency_value();
#endif

namespace {

const wchar_t* const variables[] = {
    L"VENDRALITH_BRIGHTNESS",
    L"VENDRALITH_RES_SCALE",
    L"VENDRALITH_PFIFO_ASYNC",
    L"VENDRALITH_PFIFO_MAX_PENDING_PUTS",
    L"VENDRALITH_SAVE_DIR",
};

std::wstring at_attach;
std::wstring record_path;
HMODULE universal_crt = nullptr;
int api_calls = 0;
std::atomic<DWORD> run_thread{0};

std::string utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3, '\0');
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &bytes[0], (int)bytes.size(),
                                     nullptr, nullptr);
    bytes.resize(length > 0 ? length : 0);
    return bytes;
}

std::wstring system_value(const wchar_t* name)
{
    wchar_t value[8192];
    DWORD length = GetEnvironmentVariableW(name, value, 8192);
    if (length == 0 || length >= 8192)
        return L"(unset)";
    return std::wstring(value, length);
}

// A narrow runtime's answer, decoded from the ANSI code page.
std::wstring from_ansi(const char* value)
{
    if (!value)
        return L"(unset)";
    wchar_t wide[8192];
    int length = MultiByteToWideChar(CP_ACP, 0, value, -1, wide, 8192);
    return length > 0 ? std::wstring(wide, length - 1) : L"(undecodable)";
}

std::wstring narrow_value(const wchar_t* name)
{
    return from_ansi(getenv(utf8(name).c_str()));
}

#ifndef STANDIN_GAME_WITHOUT_RUN
std::wstring universal_crt_value(const wchar_t* name)
{
    using Getter = const char* (*)(const char*);
    FARPROC found = universal_crt ? GetProcAddress(universal_crt, "getenv") : nullptr;
    if (!found)
        return L"(no ucrtbase)";
    return from_ansi(reinterpret_cast<Getter>(reinterpret_cast<void*>(found))(utf8(name).c_str()));
}
#endif

// Writes a file that must not exist yet; writes nothing when it does.
void create_new(const std::wstring& path, const std::wstring& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string bytes = utf8(text);
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &wrote, nullptr);
    CloseHandle(file);
}

void append(const std::wstring& path, const std::wstring& text)
{
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (!file)
        return;
    std::string bytes = utf8(text);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH)
        for (const wchar_t* name : variables)
            at_attach += std::wstring(L"attach.") + name + L"=" + system_value(name) + L"\n";
    // Tells a test that the launcher outlived the thread it ran the game on.
    if (reason == DLL_THREAD_DETACH && run_thread && GetCurrentThreadId() == run_thread)
        append(record_path, L"run.thread=ended\n");
    return TRUE;
}

extern "C" __declspec(dllexport) int drovane_game_api()
{
    ++api_calls;
    return STANDIN_GAME_API_VERSION;
}

extern "C" __declspec(dllexport) int drovane_game_prepare(const wchar_t* work_folder, const wchar_t* game_log_path)
{
    record_path = std::wstring(game_log_path) + L".record.txt";
    universal_crt = LoadLibraryW(L"ucrtbase.dll");
    std::wstring record = at_attach;
    for (const wchar_t* name : variables) {
        const wchar_t* runtime = _wgetenv(name);
        record += std::wstring(L"system.") + name + L"=" + system_value(name) + L"\n";
        record += std::wstring(L"runtime.") + name + L"=" + (runtime ? runtime : L"(unset)") + L"\n";
        record += std::wstring(L"narrow.") + name + L"=" + narrow_value(name) + L"\n";
    }
    record += std::wstring(L"work=") + work_folder + L"\n";
    record += std::wstring(L"log=") + game_log_path + L"\n";
#ifdef STANDIN_GAME_USES_DEPENDENCY
    record += L"dependency=" + std::to_wstring(standin_game_dependency_value()) + L"\n";
#endif
    append(record_path, record);
    // As a new file, as a game may well open it: a file already there is not this run's log.
    create_new(game_log_path, L"stand-in game prepared\n");
    return STANDIN_GAME_PREPARE_RESULT;
}

#ifndef STANDIN_GAME_WITHOUT_RUN
extern "C" __declspec(dllexport) void drovane_game_run(HWND window)
{
    run_thread = GetCurrentThreadId();
    RECT client = {};
    bool live = IsWindow(window);
    if (live)
        GetClientRect(window, &client);
    std::wstring record;
    for (const wchar_t* name : variables) {
        record += std::wstring(L"run.") + name + L"=" + system_value(name) + L"\n";
        record += std::wstring(L"ucrt.") + name + L"=" + universal_crt_value(name) + L"\n";
    }
    record += std::wstring(L"window=") + (live ? L"live" : L"dead") + L"\nclient=" + std::to_wstring(client.right) +
              L"x" + std::to_wstring(client.bottom) + L"\n";
    append(record_path, record);
    if (system_value(L"STANDIN_GAME_RUN") == L"wait")
        Sleep(INFINITE);
}
#endif

// How often the launcher asked for the interface version.
extern "C" __declspec(dllexport) int standin_game_api_calls()
{
    return api_calls;
}
