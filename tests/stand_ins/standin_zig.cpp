// Stand-in for the Zig toolchain driver. It records how it was started so a
// test can compare: raw command line, current folder and the value of
// STANDIN_ZIG_MARK, written as UTF-16 and each ended by a NUL, to the file
// named by STANDIN_ZIG_REPORT. When STANDIN_ZIG_HANDLE holds the number of a
// file handle it should have inherited, it writes "inherited" through it. It
// says one line on standard error and ends with the exit code given in
// STANDIN_ZIG_EXIT (any 32-bit value; default 0).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

static void write_field(FILE* file, const wchar_t* text)
{
    fwrite(text, sizeof(wchar_t), wcslen(text) + 1, file);
}

int wmain()
{
    static wchar_t value[32768];

    if (GetEnvironmentVariableW(L"STANDIN_ZIG_REPORT", value, 32768)) {
        FILE* report = _wfopen(value, L"wb");
        if (report) {
            write_field(report, GetCommandLineW());
            GetCurrentDirectoryW(32768, value);
            write_field(report, value);
            value[0] = L'\0';
            GetEnvironmentVariableW(L"STANDIN_ZIG_MARK", value, 32768);
            write_field(report, value);
            fclose(report);
        }
    }

    if (GetEnvironmentVariableW(L"STANDIN_ZIG_HANDLE", value, 32768)) {
        HANDLE inherited = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(wcstoull(value, nullptr, 10)));
        DWORD written;
        WriteFile(inherited, "inherited", 9, &written, nullptr);
    }

    fputs("standin zig: ranlib ran\n", stderr);
    fflush(stderr);

    unsigned long exit_code = 0;
    if (GetEnvironmentVariableW(L"STANDIN_ZIG_EXIT", value, 32768))
        exit_code = wcstoul(value, nullptr, 0);
    ExitProcess(static_cast<UINT>(exit_code));
}
