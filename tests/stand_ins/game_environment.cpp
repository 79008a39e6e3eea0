// A child process that writes the game's five variables, as its system block
// holds them, to the file named by its argument (UTF-8 key=value lines).
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    FILE* out = _wfopen(argv[1], L"wb");
    if (!out)
        return 1;
    for (const wchar_t* name : {L"VENDRALITH_BRIGHTNESS", L"VENDRALITH_RES_SCALE", L"VENDRALITH_PFIFO_ASYNC",
                                L"VENDRALITH_PFIFO_MAX_PENDING_PUTS", L"VENDRALITH_SAVE_DIR"}) {
        wchar_t value[8192];
        DWORD length = GetEnvironmentVariableW(name, value, 8192);
        std::wstring line = std::wstring(name) + L"=" +
                            (length == 0 || length >= 8192 ? L"(unset)" : std::wstring(value, length)) + L"\n";
        char bytes[3 * 8300];
        int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), (int)line.size(), bytes, sizeof bytes, nullptr, nullptr);
        fwrite(bytes, 1, size, out);
    }
    fclose(out);
    return 0;
}
