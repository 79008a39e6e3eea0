#include "driver_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The carriage return is needed because the captured output is read back in binary mode.
const char driver_stderr[] = "standin zig: ranlib ran\r\n";

// Everything one start of the shim left behind.
struct ShimRun {
    DWORD status = 0;
    std::string stderr_bytes;
    // Judged by whether the report file exists, so it is independent of the exit status.
    bool driver_ran = false;
    std::wstring driver_command_line;
    std::wstring driver_folder;
    std::wstring driver_mark;
};

// What the driver should see for a given root and argument text.
std::wstring driver_line(const std::wstring& root, const std::wstring& tail)
{
    // With an empty tail the line still ends in the blank after ranlib, as the shim's format
    // string leaves it there.
    return L"\"" + root + L"\\zig\\zig.exe\" ranlib " + tail;
}

std::wstring utf16_text(const std::string& bytes)
{
    // The size is divided down to whole units, so an odd last byte is dropped.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// Starts the shim with a raw command line, as a Windows program would, with
// its standard error going to a file, and waits for it.
ShimRun run_shim(const TempFolder& temp, const std::wstring& shim, std::wstring command_line,
                 const wchar_t* driver_exit_code = L"0")
{
    const std::wstring report = temp / L"report.bin";
    const std::wstring stderr_file = temp / L"stderr.txt";
    const std::wstring folder = temp / L"work";
    CreateDirectoryW(folder.c_str(), nullptr);
    // Tests call this several times with one folder; a report left from the run before would make
    // driver_ran true for a driver that never started.
    DeleteFileW(report.c_str());
    // These are set in the test's own process. Both the test and the shim pass a null environment
    // to CreateProcessW, so they travel by inheritance through the shim to the driver.
    SetEnvironmentVariableW(L"STANDIN_ZIG_REPORT", report.c_str());
    SetEnvironmentVariableW(L"STANDIN_ZIG_EXIT", driver_exit_code);
    SetEnvironmentVariableW(L"STANDIN_ZIG_MARK", L"mark from the shim's caller");

    // The TRUE makes the handle inheritable; without it the shim could not write to the file.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE error_output = CreateFileW(stderr_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(error_output, INVALID_HANDLE_VALUE);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = error_output;
    PROCESS_INFORMATION process = {};
    ShimRun run;
    // The program path is given separately, so Windows need not find it in the command line, which
    // lets a case leave the opening quote unclosed. CreateProcessW may write to the command line
    // buffer, hence the parameter taken by value.
    if (!CreateProcessW(shim.c_str(), &command_line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        ADD_FAILURE() << "the shim did not start, error " << GetLastError();
        CloseHandle(error_output);
        return run;
    }
    // The child has its own inherited copy, so this one is no longer needed.
    CloseHandle(error_output);
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the shim did not end within a minute";
        TerminateProcess(process.hProcess, 1);
    }
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    run.stderr_bytes = read_file(stderr_file);
    run.driver_ran = GetFileAttributesW(report.c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::wstring fields = utf16_text(read_file(report));
    std::vector<std::wstring> parts;
    // Each field ends with a NUL, and text after the last NUL is ignored: a NUL b NUL c NUL gives
    // three parts. A missing report reads as empty and gives none.
    for (size_t start = 0, end; (end = fields.find(L'\0', start)) != std::wstring::npos; start = end + 1)
        parts.push_back(fields.substr(start, end - start));
    // With any other count the three fields stay empty, and a comparison with the expected text
    // then fails.
    if (parts.size() == 3) {
        run.driver_command_line = parts[0];
        run.driver_folder = parts[1];
        run.driver_mark = parts[2];
    }
    return run;
}

void copy_program(const wchar_t* from, const std::wstring& to)
{
    // A failed assertion here returns from this helper only; the calling test goes on. FALSE lets
    // the copy replace an existing file.
    ASSERT_TRUE(CopyFileW(from, to.c_str(), FALSE)) << "cannot copy to " << std::string(to.begin(), to.end());
}

// The layout the shim is shipped in: <kit>\bin\toolshim.exe beside <kit>\zig\zig.exe.
struct Kit {
    // Must stay the first member: root is built from temp and shim from root, in order of
    // declaration.
    TempFolder temp;
    std::wstring root = temp / L"kit";
    std::wstring shim = root + L"\\bin\\toolshim.exe";

    explicit Kit(bool with_driver = true)
    {
        CreateDirectoryW(root.c_str(), nullptr);
        CreateDirectoryW((root + L"\\bin").c_str(), nullptr);
        copy_program(BUILT_TOOLSHIM, shim);
        if (with_driver) {
            CreateDirectoryW((root + L"\\zig").c_str(), nullptr);
            copy_program(BUILT_STANDIN_ZIG, root + L"\\zig\\zig.exe");
        }
    }
};

// Cuts each unit down to a char, so only ASCII text comes through intact.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The function cuts at the last backslash twice. For D:\toolshim.exe the first cut leaves D: and
// the second finds nothing to cut; a bare toolshim.exe is not changed at all.
TEST(ToolRoot, IsTheFolderAboveTheShimsFolderCutOnlyAtBackslashes)
{
    const struct {
        const wchar_t* shim_path;
        const wchar_t* root;
    } cases[] = {
        {L"D:\\kit\\bin\\toolshim.exe", L"D:\\kit"},
        {L"D:\\toolshim.exe", L"D:"},
        {L"D:\\kit\\bin/tools\\toolshim.exe", L"D:\\kit"},
        {L"D:\\kit/bin/toolshim.exe", L"D:"},
        {L"toolshim.exe", L"toolshim.exe"},
    };
    for (const auto& c : cases) {
        wchar_t path[1040];
        wcscpy(path, c.shim_path);
        cut_to_tool_root(path);
        EXPECT_STREQ(path, c.root) << narrow(c.shim_path);
    }
}

TEST(ToolShim, PassesItsArgumentTextOnUnchanged)
{
    Kit kit;
    const std::wstring& shim = kit.shim;
    // The unquoted cases need a temporary path without blanks, since the program name ends at the
    // first one. A quote that never closes takes libx.a into the name and leaves an empty tail,
    // text right behind a closing quote is already the tail, and a vertical tab is no blank, so -s
    // counts as part of the name. Blanks at the end are kept.
    const struct {
        std::wstring command_line;
        std::wstring tail;
    } cases[] = {
        {L"\"" + shim + L"\"", L""},
        {shim, L""},
        {L"\"" + shim + L"\" libx.a", L"libx.a"},
        {shim + L" libx.a", L"libx.a"},
        {L"\"" + shim + L" libx.a", L""},
        {L"\"" + shim + L"\"libx.a", L"libx.a"},
        {shim + L" \t  \t libx.a\tliby.a", L"libx.a\tliby.a"},
        {L"\"" + shim + L"\" libx.a   ", L"libx.a   "},
        {L"\"" + shim + L"\" \"lib x.a\" C:\\out\\\\ \"a\\\"b\"", L"\"lib x.a\" C:\\out\\\\ \"a\\\"b\""},
        {shim + L"\v-s libx.a", L"libx.a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.command_line));
        ShimRun run = run_shim(kit.temp, shim, c.command_line);
        EXPECT_EQ(run.status, 0u);
        EXPECT_EQ(run.driver_command_line, driver_line(kit.root, c.tail));
        EXPECT_EQ(run.stderr_bytes, driver_stderr);
    }
}

// 0xC0000005 has its top bit set, so it shows that the code survives the shim's cast to int and is
// not cut to fewer bits.
TEST(ToolShim, EndsWithTheDriversFullExitCode)
{
    Kit kit;
    const struct {
        const wchar_t* driver_exit_code;
        DWORD status;
    } cases[] = {
        {L"0", 0},
        {L"3", 3},
        {L"0xC0000005", 0xC0000005},
    };
    for (const auto& c : cases) {
        ShimRun run = run_shim(kit.temp, kit.shim, L"\"" + kit.shim + L"\" libx.a", c.driver_exit_code);
        EXPECT_TRUE(run.driver_ran);
        EXPECT_EQ(run.status, c.status) << narrow(c.driver_exit_code);
    }
}

TEST(ToolShim, DriverGetsTheShimsFolderEnvironmentAndHandles)
{
    Kit kit;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    const std::wstring handle_file = kit.temp / L"inherited.txt";
    HANDLE handle = CreateFileW(handle_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // An inherited handle has the same value in the child, so the number can be passed as text. It
    // stays valid in the driver only because the shim, too, starts its child with handle
    // inheritance on.
    SetEnvironmentVariableW(L"STANDIN_ZIG_HANDLE",
                            std::to_wstring(reinterpret_cast<uintptr_t>(handle)).c_str());
    ShimRun run = run_shim(kit.temp, kit.shim, L"\"" + kit.shim + L"\"");
    // Cleared so that later runs in this process do not hand the driver a stale handle number.
    SetEnvironmentVariableW(L"STANDIN_ZIG_HANDLE", nullptr);
    CloseHandle(handle);

    // The shim passes no folder of its own, so the driver starts in the one run_shim chose.
    EXPECT_EQ(run.driver_folder, kit.temp / L"work");
    EXPECT_EQ(run.driver_mark, L"mark from the shim's caller");
    EXPECT_EQ(read_file(handle_file), "inherited");
}

TEST(ToolShim, NamesTheExpectedDriverWhenItIsMissing)
{
    // Without a driver the kit has no zig folder either.
    Kit kit(false);
    ShimRun run = run_shim(kit.temp, kit.shim, L"\"" + kit.shim + L"\" libx.a");
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.stderr_bytes, "zig shim: cannot start " + narrow(kit.root) + "\\zig\\zig.exe (error 2)\r\n");
}

// The driver's line with its NUL must fit in 32768 units. Windows itself
// takes at most 32766 units and a NUL; Wine drops the last unit of a longer
// line where Windows refuses the start, so only the shim's own answer is
// checked at 32767.
TEST(ToolShim, RefusesADriverLineThatDoesNotFit)
{
    Kit kit;
    // Length of everything but the tail, so that the padding below brings the driver's line to
    // exactly the wanted length.
    const size_t fixed_part = driver_line(kit.root, L"").size();
    const struct {
        size_t line_length;
        bool runs;
        bool arrives_whole;
    } cases[] = {
        {32766, true, true},
        {32767, true, false},
        {32768, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line_length);
        const std::wstring tail(c.line_length - fixed_part, L'a');
        // The shim's own line is two units shorter than the driver's: around the same root it adds
        // 20 units where the driver's adds 22. The 32768 case therefore starts the shim with 32766
        // units, which Windows still accepts.
        ShimRun run = run_shim(kit.temp, kit.shim, L"\"" + kit.shim + L"\" " + tail);
        EXPECT_EQ(run.driver_ran, c.runs);
        if (c.runs) {
            EXPECT_EQ(run.status, 0u);
            EXPECT_EQ(run.stderr_bytes, driver_stderr);
        } else {
            EXPECT_EQ(run.status, 1u);
            EXPECT_EQ(run.stderr_bytes, "zig shim: command line too long\r\n");
        }
        // Compared as a whole only, to keep a failure's report readable.
        if (c.arrives_whole) {
            EXPECT_TRUE(run.driver_command_line == driver_line(kit.root, tail));
        }
    }
}

// A shim at D:\toolshim.exe has the root D: and runs D:\zig\zig.exe. The
// drive letter is one that the test's fixture mapped to a folder of its own.
TEST(ToolShim, AtTheRootOfADriveLooksForZigOnThatDrive)
{
    const std::string letter = read_file(SPARE_DRIVE_LETTER_FILE);
    ASSERT_FALSE(letter.empty()) << "no spare drive letter is mapped; run this test through ctest";
    // Only the first byte of the file counts, so a line end behind the letter does no harm.
    const std::wstring drive = std::wstring(1, towupper(letter[0])) + L":";
    const std::wstring shim = drive + L"\\toolshim.exe";
    // The result is not checked, as the folder may exist from an earlier run; the copies below
    // replace existing files.
    CreateDirectoryW((drive + L"\\zig").c_str(), nullptr);
    copy_program(BUILT_TOOLSHIM, shim);
    copy_program(BUILT_STANDIN_ZIG, drive + L"\\zig\\zig.exe");

    // Holds only the report, the error output and the working folder; the programs are on the
    // mapped drive.
    TempFolder temp;
    ShimRun run = run_shim(temp, shim, shim + L" libx.a");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.driver_command_line, driver_line(drive, L"libx.a"));
}

}  // namespace
