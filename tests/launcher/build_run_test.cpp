// Builds started for real: the stand-in pipeline as the interpreter, its output
// through the pipe and the reader thread into the job, the build log and the
// launcher log.
#include "build_job.h"
#include "child_process.h"
#include "log.h"
#include "output_limits.h"
#include "paths.h"
#include "screen.h"
#include "settings.h"
#include "temp_folder.h"
#include "test_tools.h"
#include "text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Expected twice: as the job's only error entry and, after "build: ", as a line of the launcher
// log.
const char tools_missing[] = "The build tools are missing from the tools folder next to Drovane.exe.";

// One launcher log for the whole program, as in the launcher; each test reads
// only what was appended after it began.
class LauncherLogFolder : public ::testing::Environment {
public:
    // GoogleTest calls this once before the first test, so the log is open before any fixture
    // measures its size.
    void SetUp() override
    {
        folder = std::make_unique<TempFolder>();
        file = *folder / L"launcher.log";
        open_launcher_log(file);
    }
    // The launcher never closes its log; closing every stream lets the folder go.
    void TearDown() override
    {
        // The standard streams stay open after _fcloseall, so the test report can still be
        // printed.
        _fcloseall();
        folder.reset();
    }

    std::unique_ptr<TempFolder> folder;
    std::wstring file;
};

// GoogleTest owns and deletes the environment; this pointer only gives access to the log's path.
// Registering during static initialisation puts it in place before the tests are run.
LauncherLogFolder* const launcher_log =
    static_cast<LauncherLogFolder*>(::testing::AddGlobalTestEnvironment(new LauncherLogFolder));

// The path is empty until the environment's SetUp has run, so call this only from fixtures and
// tests.
const std::wstring& launcher_log_file()
{
    return launcher_log->file;
}

// Waits, with a generous limit, until only the caller still holds the job:
// then its reader thread has returned.
bool wait_for_reader(const std::shared_ptr<BuildJob>& job)
{
    // The caller must have let go of current_build first. Otherwise the count stays at two or
    // more, the full minute passes and the result is false.
    for (int waited = 0; waited < 60000 && job.use_count() > 1; waited += 10)
        Sleep(10);
    return job.use_count() == 1;
}

// The condition runs on the calling thread and must take the job's mutex itself when it reads
// fields the reader thread may change. It is tried once more after the last sleep.
template <class Condition>
bool wait_until(Condition condition)
{
    for (int waited = 0; waited < 60000; waited += 10) {
        if (condition())
            return true;
        Sleep(10);
    }
    return condition();
}

// The launcher's build start in a process of its own (start_build_and_exit),
// created suspended, with the environment of this moment; null when it could
// not be created. `until` is what it waits for before it ends.
HANDLE start_launcher_copy(const std::wstring& iso, const std::wstring& until, HANDLE& thread)
{
    // Only the first two arguments are quoted, so `until` must not contain blanks. The caller has
    // to resume the returned thread and close both handles.
    return start_process(L"\"" + program_beside(L"start_build_and_exit.exe") + L"\" \"" + iso + L"\" " + until,
                         CREATE_SUSPENDED, &thread);
}

// Each test gets a new fixture and so a new root folder, but the launcher's paths, settings,
// current build and job object are globals that carry over. SetUp therefore points the paths and
// the disc image at the new root every time.
class BuildRun : public ::testing::Test {
protected:
    void SetUp() override { use_folders(root / L"tools", root / L"data"); }

    void use_folders(const std::wstring& tools, const std::wstring& data)
    {
        // The variables have to be set before the paths are initialised from them, and the paths
        // before the folders are created. This also puts the disc image back to its default, so a
        // test that wants another one must set it after this call.
        SetEnvironmentVariableW(L"DROVANE_TOOLS", tools.c_str());
        SetEnvironmentVariableW(L"DROVANE_DATA", data.c_str());
        init_launcher_paths();
        create_launcher_folders();
        launcher_settings.iso = root / L"disc.iso";
        // Measured last, so that whatever the setup itself logged is not taken for output of the
        // test.
        log_start = read_file(launcher_log_file()).size();
    }

    // Starts a build of the current tools and waits until its reader is done.
    std::shared_ptr<BuildJob> run_build()
    {
        // The job is moved out of the global into a local pointer, leaving the reader thread as
        // the only other holder. When wait_for_reader succeeds, the caller can read the job's
        // fields without locking, because no other thread touches them any more.
        begin_build();
        std::shared_ptr<BuildJob> job = current_build;
        current_build.reset();
        EXPECT_TRUE(wait_for_reader(job)) << "the reader thread never finished";
        return job;
    }

    // The log only grows during the run, so the size remembered earlier is the offset where this
    // test's text begins.
    std::string new_log() const { return read_file(launcher_log_file()).substr(log_start); }

    // A whole line of the new log, after its "hh:mm:ss " time.
    bool log_has_line(const std::string& text) const
    {
        // Nine characters are skipped: eight for the time and one blank. The comparison covers the
        // rest of the line up to its line break, so a text that is only the beginning of a line
        // does not match. A last line without a line break is not looked at.
        std::string log = new_log();
        for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            if (log.compare(start + 9, end - start - 9, text) == 0)
                return true;
        }
        return false;
    }

    TempFolder root;
    // Size in bytes of the launcher log when the test, or the current case of a table, began.
    size_t log_start = 0;
};

TEST_F(BuildRun, OutcomeFollowsTheProtocolNotTheExitCode)
{
    struct Case {
        const char* scenario;
        bool done;
        Lines errors;
        const char* finished;
    } cases[] = {
        {"STAGE extract Extract\nDONE ok\n#exit 5\n", true, {}, "build finished: exit 5, done"},
        {"STAGE extract Extract\n#exit 0\n", false, {"The build stopped unexpectedly (exit 0)."},
         "build finished: exit 0, failed"},
        {"#exit 4294967295\n", false, {"The build stopped unexpectedly (exit 4294967295)."},
         "build finished: exit 4294967295, failed"},
        {"ERROR broke\n  at step 2\n#exit 1\n", false, {"broke", "at step 2"}, "build finished: exit 1, failed"},
        {"#raw DONE \n", false, {"The build stopped unexpectedly (exit 0)."}, "build finished: exit 0, failed"},
        {"ERROR broke\nDONE ok\n#exit 3\n", true, {"broke"}, "build finished: exit 3, done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Moved forward for each case, so a matching line from an earlier case cannot satisfy this
        // one.
        log_start = read_file(launcher_log_file()).size();
        make_test_tools(launcher_paths.tools_folder, c.scenario);
        // Starting from another screen makes the later check prove that begin_build switched to
        // the build screen.
        current_screen = Screen::Disc;
        std::shared_ptr<BuildJob> job = run_build();
        EXPECT_EQ(current_screen, Screen::Build);
        EXPECT_EQ(job->done, c.done);
        // A job counts as failed exactly when it holds an error entry, also when it is done at the
        // same time.
        EXPECT_EQ(job->failed, !c.errors.empty());
        EXPECT_EQ(job->errors, c.errors);
        EXPECT_TRUE(log_has_line(c.finished)) << new_log();
        EXPECT_NE(build_job_object, nullptr);
    }
}

// "DONE " restarts the launcher only when the results are where the restarted
// copy looks for them; otherwise the build fails with one entry saying what is
// missing, which the launcher log gets as the build's line.
TEST_F(BuildRun, DoneCountsOnlyWithTheResultsInPlace)
{
    // The references stay valid for all cases because the loop never initialises the paths again.
    const std::wstring& marker = launcher_paths.ready_marker_file;
    const std::wstring& module = launcher_paths.game_module_file;
    // The marker is looked for first: with neither result present, the entry names only the
    // marker. The module is named once the marker exists.
    struct Case {
        const char* scenario;
        Lines errors_before;  // from the output
        std::string missing;  // empty when the results are in place
    } cases[] = {
        {"#ready\n#module game.dll\nDONE ok\n", {}, ""},
        {"ERROR warned\n#ready\n#module game.dll\nDONE ok\n", {"warned"}, ""},
        {"STAGE ready Ready\nDONE ok\n", {}, "There is no ready marker at " + wide_to_utf8(marker) + "."},
        {"ERROR broke\n  at step 2\nDONE ok\n", {"broke", "at step 2"},
         "There is no ready marker at " + wide_to_utf8(marker) + "."},
        {"#ready\nDONE ok\n", {}, "There is no game module at " + wide_to_utf8(module) + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        log_start = read_file(launcher_log_file()).size();
        // Results left by the previous case would make a case that expects them missing pass for
        // ready.
        DeleteFileW(marker.c_str());
        DeleteFileW(module.c_str());
        make_test_tools(launcher_paths.tools_folder, c.scenario);
        CreateDirectoryW(join_path(launcher_paths.tools_folder, L"modules").c_str(), nullptr);
        // Every case has this file in the tools folder, yet the last one still lacks its module:
        // only the "#module" instruction puts it where the launcher looks.
        write_file(join_path(launcher_paths.tools_folder, L"modules\\game.dll"), "MZ stand-in module");
        std::shared_ptr<BuildJob> job = run_build();
        // The DONE line alone sets this, so it holds even in the cases where results are missing.
        ASSERT_TRUE(job->done);

        Lines errors = c.errors_before;
        const std::string entry = "The build said it was done, but the game is not ready. " + c.missing;
        if (!c.missing.empty())
            errors.push_back(entry);
        // This call has to come before the checks below. A build that ends with DONE has no entry
        // about missing results when its reader returns; the call looks for them, then adds the
        // entry, marks the job failed and logs the line. Errors from the output do not affect its
        // answer, as the "warned" case shows.
        EXPECT_EQ(build_results_in_place(*job), c.missing.empty());
        EXPECT_EQ(job->failed, !errors.empty());
        EXPECT_EQ(job->errors, errors);
        EXPECT_EQ(log_has_line("build: " + entry), !c.missing.empty()) << new_log();
    }
}

TEST_F(BuildRun, BuildLogHoldsExactlyThePipelinesBytes)
{
    // "#raw" and "#repeat" expand escapes such as \r\n and add no line break of their own, while a
    // plain line is printed as written, backslashes included. "#err" goes to standard error, which
    // ends up in the same log in order.
    make_test_tools(launcher_paths.tools_folder,
                    "plain line\n"
                    "#raw STAGE lift Recompile\\r\\n\n"
                    "#err ERROR from standard error\n"
                    "\n"
                    "\xC3\xA9t\xC3\xA9 \x01\\x\n"
                    "#repeat 2000 PROGRESS 50 a detail that makes this line long enough\\r\\r\\n\n"
                    "#raw unfinished DONE \n");
    std::shared_ptr<BuildJob> job = run_build();

    std::string expected = "plain line\nSTAGE lift Recompile\r\nERROR from standard error\n\n\xC3\xA9t\xC3\xA9 \x01\\x\n";
    for (int i = 0; i < 2000; ++i)
        expected += "PROGRESS 50 a detail that makes this line long enough\r\r\n";
    expected += "unfinished DONE ";
    // Compared as a plain condition because a mismatch in EXPECT_EQ would print both texts, each
    // over 100,000 bytes long.
    EXPECT_TRUE(read_file(job->log_path) == expected) << "the build log differs from the pipeline's output";

    EXPECT_EQ(job->stages_started, Lines{"lift"});
    // The line ended in \r\r\n. Only one carriage return belongs to the line ending, so the other
    // stays in the detail.
    EXPECT_EQ(job->progress_detail, "a detail that makes this line long enough\r");
    EXPECT_FALSE(job->done);
    EXPECT_EQ(job->errors, (Lines{"from standard error"}));
}

TEST_F(BuildRun, PathsWithBlanksAndNonAsciiReachThePipelineWhole)
{
    const std::wstring tools = root / L"tools \u00fc \u65e5\u672c";
    use_folders(tools, root / L"data \u00e9 \u00df");
    // Set after use_folders, which would otherwise replace it with the default image.
    launcher_settings.iso = root / L"my disc \u00f8.iso";
    // The third argument is the version text of the tools; its surrounding blanks and line ending
    // must be gone when it reaches the marker.
    make_test_tools(tools, "#ready\nDONE ok\n", "  v 1.2 \r\n");
    std::shared_ptr<BuildJob> job = run_build();

    const LauncherPaths& p = launcher_paths;
    // None of these paths holds a quote or ends in a backslash, so plain quotes around each one
    // give the exact command line.
    std::wstring command = L"\"" + p.interpreter_file + L"\" -u \"" + p.build_script_file + L"\" --iso \"" +
                           launcher_settings.iso + L"\" --work \"" + p.work_folder + L"\" --bundle \"" + tools + L"\"";
    EXPECT_TRUE(log_has_line("build started: " + wide_to_utf8(command))) << new_log();

    EXPECT_TRUE(job->done);
    KeyValues ready = read_key_values(p.ready_marker_file);
    EXPECT_EQ(ready[L"iso"], launcher_settings.iso);
    EXPECT_EQ(ready[L"version"], L"v 1.2");
}

TEST_F(BuildRun, PipelineReceivesEveryPathAsTheLauncherHoldsIt)
{
    // Folders that Wine cannot create (a quote, a share that is not there) still
    // reach the pipeline as the work folder; only the tools folder must exist.
    struct Case {
        const char* name;
        std::wstring tools;
        std::wstring data;
        std::wstring iso;
    } cases[] = {
        {"plain", root / L"tools", root / L"data", root / L"disc.iso"},
        {"blanks and non-ASCII", root / L"tools \u00fc \u65e5\u672c", root / L"data \u00e9 \u00df",
         root / L"my disc \u00f8.iso"},
        {"trailing backslashes", root / L"tools\\", root / L"data\\", root / L"images\\\\"},
        {"drive root", root / L"tools", root / L"data", L"D:\\"},
        {"UNC paths", root / L"tools", L"\\\\server\\share\\drovane data", L"\\\\server\\share\\disc.iso"},
        {"quotes", root / L"tools", root / L"da\"ta \\\"x\\\"", root / L"say \"hi\" \\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_folders(c.tools, c.data);
        launcher_settings.iso = c.iso;
        make_test_tools(c.tools, "#args\nDONE ok\n");
        std::wstring received = join_path(launcher_paths.tools_folder, L"python\\args.txt");
        // Several cases share one tools folder, so an older list has to go before it can be
        // mistaken for this run's.
        DeleteFileW(received.c_str());
        std::shared_ptr<BuildJob> job = run_build();
        EXPECT_TRUE(job->done) << (job->errors.empty() ? "" : job->errors[0]);

        const LauncherPaths& p = launcher_paths;
        // The launcher keeps the folder as it was given, trailing backslash included, and hands
        // over the same text.
        EXPECT_EQ(p.tools_folder, c.tools);
        std::string expected;
        for (const std::wstring& argument : {p.interpreter_file, std::wstring(L"-u"), p.build_script_file,
                                              std::wstring(L"--iso"), c.iso, std::wstring(L"--work"), p.work_folder,
                                              std::wstring(L"--bundle"), p.tools_folder})
            expected += wide_to_utf8(argument) + "\n";
        EXPECT_EQ(read_file(received), expected);
    }
}

TEST_F(BuildRun, MissingToolsFailWithoutStartingAnything)
{
    struct Case {
        const char* name;
        const wchar_t* file;
        bool folder_in_its_place;
    } cases[] = {
        {"no interpreter", L"python\\python.exe", false},
        {"folder as interpreter", L"python\\python.exe", true},
        {"no build script", L"project\\tools\\build_from_iso.py", false},
        {"folder as build script", L"project\\tools\\build_from_iso.py", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_start = read_file(launcher_log_file()).size();
        // Puts back the file the previous case deleted, so that exactly one thing is wrong in each
        // case.
        make_test_tools(launcher_paths.tools_folder, "DONE ok\n");
        std::wstring file = join_path(launcher_paths.tools_folder, c.file);
        // A folder of the same name is tried as well, because a check for mere existence would
        // accept it.
        DeleteFileW(file.c_str());
        if (c.folder_in_its_place)
            CreateDirectoryW(file.c_str(), nullptr);

        current_screen = Screen::Disc;
        begin_build();
        // Watches the job without keeping it alive, to show below that no reader thread holds it.
        std::weak_ptr<BuildJob> weak = current_build;
        std::shared_ptr<BuildJob> job = current_build;
        EXPECT_EQ(current_screen, Screen::Build);
        EXPECT_TRUE(job->failed);
        EXPECT_FALSE(job->done);
        EXPECT_EQ(job->errors, Lines{tools_missing});
        // No STAGE line ever arrived, so the caption is still the one a new job begins with.
        EXPECT_EQ(job->stage_caption, "Starting");

        std::wstring logs = launcher_paths.logs_folder + L"\\";
        // Must stop the test on a mismatch, because the next check cuts the folder's length off
        // the path.
        ASSERT_EQ(job->log_path.compare(0, logs.size(), logs), 0);
        EXPECT_TRUE(std::regex_match(wide_to_utf8(job->log_path.substr(logs.size())),
                                     std::regex(R"(build-\d{8}-\d{6}\.log)")));
        // The job has a name for its log, but a build that never started leaves no file under it.
        EXPECT_EQ(GetFileAttributesW(job->log_path.c_str()), INVALID_FILE_ATTRIBUTES);

        EXPECT_TRUE(log_has_line(std::string("build: ") + tools_missing)) << new_log();
        EXPECT_EQ(new_log().find("build started"), std::string::npos);

        // Without a reader, replacing the job destroys it at once.
        job.reset();
        current_build.reset();
        EXPECT_TRUE(weak.expired());
        // A folder left here would keep the next case from writing the tool file of that name.
        // When the case made no folder, the call fails without effect.
        RemoveDirectoryW(file.c_str());
    }
}

TEST_F(BuildRun, InterpreterThatCannotRunGivesTheErrorCode)
{
    make_test_tools(launcher_paths.tools_folder, "DONE ok\n");
    // The file exists, so the check for missing tools passes and it is Windows that refuses to run
    // it. Error 193 is ERROR_BAD_EXE_FORMAT.
    write_file(launcher_paths.interpreter_file, "not a program");
    begin_build();
    std::shared_ptr<BuildJob> job = current_build;
    current_build.reset();
    EXPECT_TRUE(job->failed);
    EXPECT_EQ(job->errors, Lines{"Could not start the build (error 193)."});
    EXPECT_EQ(GetFileAttributesW(job->log_path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(log_has_line("build: Could not start the build (error 193).")) << new_log();
    EXPECT_EQ(new_log().find("build started"), std::string::npos);
    // The test's pointer is the only one left, so no reader thread was started for the failed
    // build.
    EXPECT_EQ(job.use_count(), 1);
}

TEST_F(BuildRun, TryAgainLeavesTheOlderBuildToFinishOnItsOwn)
{
    // The error arrives at once, but the process lives on for 1.5 seconds, which leaves time to
    // start the second build while the first is still running.
    make_test_tools(launcher_paths.tools_folder, "ERROR first failed\n#wait 1500\n#exit 7\n");
    begin_build();
    // A strong pointer here would keep the job alive by itself and make the later checks on its
    // lifetime meaningless.
    std::weak_ptr<BuildJob> older = current_build;
    std::wstring older_log = current_build->log_path;
    ASSERT_TRUE(wait_until([&] {
        // The reader thread sets the flag while the build runs, so it may only be read under the
        // job's mutex.
        std::lock_guard<std::mutex> lock(current_build->mutex);
        return current_build->failed;
    }));
    HANDLE job_object = build_job_object;

    // The older pipeline has read its scenario by now; the new one gets another.
    make_test_tools(launcher_paths.tools_folder, "#wait 200\nDONE ok\n");
    begin_build();
    EXPECT_FALSE(older.expired()) << "the older job must live until its reader ends";
    // Both builds belong to one job object; the second start must reuse it instead of making
    // another.
    EXPECT_EQ(build_job_object, job_object);

    std::shared_ptr<BuildJob> newer = current_build;
    current_build.reset();
    ASSERT_TRUE(wait_for_reader(newer));
    EXPECT_TRUE(newer->done);
    EXPECT_TRUE(newer->errors.empty());
    // The older job goes away once its reader returns, and its exit code 7 is still logged
    // although another build has taken its place.
    EXPECT_TRUE(wait_until([&] { return older.expired(); }));
    EXPECT_TRUE(log_has_line("build finished: exit 7, failed")) << new_log();
    EXPECT_TRUE(log_has_line("build finished: exit 0, done")) << new_log();

    // Started in the same second or not, each keeps a log of its own.
    EXPECT_NE(newer->log_path, older_log);
    // Each log holds only its own pipeline's output. The "#" instructions are never printed.
    EXPECT_EQ(read_file(older_log), "ERROR first failed\n");
    EXPECT_EQ(read_file(newer->log_path), "DONE ok\n");
}

TEST_F(BuildRun, TwoLaunchersOnOneDataFolderKeepTheirOwnLogs)
{
    // Each launcher has tools of its own, whose pipeline writes its own lines.
    std::string output[2];
    HANDLE launchers[2], threads[2];
    for (int i = 0; i < 2; ++i) {
        std::wstring tools = root / (L"tools " + std::to_wstring(i + 1));
        std::string line = "PROGRESS 50 launcher " + std::to_string(i + 1) + " writes this line";
        make_test_tools(tools, "#repeat 4000 " + line + "\\n\n");
        for (int n = 0; n < 4000; ++n)
            output[i] += line + "\n";
        // A process copies the environment when it is created, so the variable can be changed for
        // the second launcher while the first is still suspended.
        SetEnvironmentVariableW(L"DROVANE_TOOLS", tools.c_str());
        // "read" makes the copy wait until its build's output has been read to the end, so both
        // logs are complete when the copies exit.
        launchers[i] = start_launcher_copy(launcher_settings.iso, L"read", threads[i]);
        ASSERT_NE(launchers[i], nullptr);
    }
    // Let both go together at the start of a second, as two launchers opened
    // at once: their build logs would get the same time in their names.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Waiting for the second to change leaves nearly a whole second for both launchers to choose
    // their log names.
    for (WORD second = now.wSecond; now.wSecond == second; GetLocalTime(&now))
        Sleep(1);
    for (int i = 0; i < 2; ++i) {
        ResumeThread(threads[i]);
        // Closing the handle does not end the thread; it only gives up this program's hold on it.
        CloseHandle(threads[i]);
    }
    for (HANDLE launcher : launchers)
        EXPECT_EQ(wait_for_exit(launcher), 0u) << "a build was never read to its end";

    Lines logs;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(join_path(launcher_paths.logs_folder, L"build-*.log").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already delivered the first match, so it is read before the next one is
    // asked for.
    do
        logs.push_back(read_file(join_path(launcher_paths.logs_folder, found.cFileName)));
    while (FindNextFileW(search, &found));
    FindClose(search);
    // The file names do not tell which launcher wrote which log. Sorting by content puts "launcher
    // 1" before "launcher 2", the order of output. A lost, mixed or additional log makes the lists
    // differ.
    std::sort(logs.begin(), logs.end());
    EXPECT_TRUE(logs == (Lines{output[0], output[1]})) << logs.size() << " build logs, not each build's own output";
}

TEST_F(BuildRun, PipelineHoldsNoFileOfTheLauncher)
{
    // An older build still being read: its reader holds its build log open.
    make_test_tools(launcher_paths.tools_folder, "STAGE extract Extract\n#pid\n#wait 60000\n");
    begin_build();
    std::shared_ptr<BuildJob> older = current_build;
    // Once the stage has arrived, the older reader is at work, and the 60-second wait keeps it
    // there while the second build runs.
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> lock(older->mutex);
        return !older->stages_started.empty();
    }));

    make_test_tools(launcher_paths.tools_folder, "#handles\nDONE ok\n");
    std::shared_ptr<BuildJob> newer = run_build();
    EXPECT_TRUE(newer->done);
    std::string held = read_file(join_path(launcher_paths.work_folder, L"handles.txt"));
    // The pipeline holds its current folder, the launcher's: so the listing works.
    std::string current_folder = file_identity(L".");
    ASSERT_FALSE(current_folder.empty());
    EXPECT_NE(held.find(current_folder), std::string::npos) << held;
    for (const std::wstring& file : {launcher_log_file(), older->log_path}) {
        std::string identity = file_identity(file);
        // An empty identity would be found in any text, so the test stops here with a clear
        // message.
        ASSERT_FALSE(identity.empty()) << wide_to_utf8(file);
        EXPECT_EQ(held.find(identity), std::string::npos) << wide_to_utf8(file) << " reached the pipeline:\n" << held;
    }

    // Only the older scenario has "#pid", so the file begins with the id of the pipeline that is
    // still waiting.
    DWORD pid = std::stoul(read_file(join_path(launcher_paths.work_folder, L"pids.txt")));
    HANDLE pipeline = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    ASSERT_NE(pipeline, nullptr);
    // Ending the process closes its end of the pipe. The older reader then sees the end of the
    // output and returns, without the rest of the 60 seconds.
    TerminateProcess(pipeline, 1);
    CloseHandle(pipeline);
    current_build.reset();
    EXPECT_TRUE(wait_for_reader(older));
}

TEST_F(BuildRun, LinesWaitWhileTheScreenHoldsTheJob)
{
    // Far more output than the pipe holds, so the pipeline blocks while the
    // job is held, and lines are cut across many reads.
    const int count = 4000;
    make_test_tools(launcher_paths.tools_folder, "#repeat 4000 ERROR k x\\nPROGRESS 10 some detail text\\n\nDONE ok\n");
    begin_build();
    std::shared_ptr<BuildJob> job = current_build;
    current_build.reset();
    // Every "ERROR " line is either kept or counted.
    auto applied = [&] { return job->errors.size() + job->error_lines_left_out; };
    for (int hold = 0; hold < 5; ++hold) {
        std::lock_guard<std::mutex> lock(job->mutex);
        size_t seen = applied();
        Sleep(200);
        // The reader may still collect bytes during the 200 ms, but it must not change the job
        // while this thread holds the mutex.
        EXPECT_EQ(applied(), seen);
    }
    ASSERT_TRUE(wait_for_reader(job));
    // The 4000 PROGRESS lines in between are not counted, so kept and left-out errors add up to
    // the number of repeats.
    EXPECT_EQ(applied(), static_cast<size_t>(count));
    EXPECT_TRUE(job->done);
}

TEST_F(BuildRun, FloodOfOutputKeepsTheJobSmallAndTheLogWhole)
{
    // An 8 MiB error line, then far more error lines than are kept.
    make_test_tools(launcher_paths.tools_folder, "#raw ERROR \n#repeat 131072 " + std::string(64, 'x') +
                                                     "\n#raw \\n\n#repeat 100000 ERROR e\\n\n#exit 1\n");
    std::shared_ptr<BuildJob> job = run_build();

    EXPECT_TRUE(job->failed);
    // Has to stop the test on a mismatch, since the checks below read the first and last entries.
    ASSERT_EQ(job->errors.size(), error_entries_kept);
    // The limit applies to the whole line, including the six bytes of "ERROR ", so the entry is
    // that much shorter.
    EXPECT_EQ(job->errors[0], std::string(line_kept_bytes - 6, 'x'));
    EXPECT_EQ(job->errors.back(), "e");
    // The long line takes one of the kept places, so one place fewer is left for the 100000 short
    // lines.
    EXPECT_EQ(job->error_lines_left_out, 100000 - (error_entries_kept - 1));
    // The log is not shortened: 6 + 8388608 + 1 bytes for the long line and 8 for each short one
    // make 9188615.
    EXPECT_EQ(read_file(job->log_path).size(), 6 + (8u << 20) + 1 + 100000 * 8);
}

TEST_F(BuildRun, WalkthroughScenarioLeavesAPlayableBuild)
{
    make_test_tools(launcher_paths.tools_folder, standin_scenario(L"walkthrough.txt"));
    // The module has to lie in the tools folder before the build runs, because the scenario puts
    // it in place from there.
    CreateDirectoryW(join_path(launcher_paths.tools_folder, L"modules").c_str(), nullptr);
    write_file(join_path(launcher_paths.tools_folder, L"modules\\game.dll"), "MZ stand-in module");
    std::shared_ptr<BuildJob> job = run_build();

    EXPECT_TRUE(job->done);
    EXPECT_FALSE(job->failed) << (job->errors.empty() ? "" : job->errors[0]);
    EXPECT_EQ(job->stages_started, (Lines{"extract", "stage", "lift", "fix", "compile", "ready"}));
    EXPECT_EQ(job->stage_caption, "Ready");
    // Equal content shows that the module was taken over whole, not merely that a file exists.
    EXPECT_EQ(read_file(launcher_paths.game_module_file), "MZ stand-in module");
    EXPECT_TRUE(is_build_ready());
}

TEST_F(BuildRun, BuildStillRunningEndsWithTheLauncher)
{
    // "#pid" and "#spawn" give two processes to watch, the pipeline and a child of its own, so the
    // test also covers what the pipeline starts.
    make_test_tools(launcher_paths.tools_folder, "STAGE extract Extract\n#pid\n#spawn\n#wait 60000\nDONE ok\n");
    HANDLE thread = nullptr;
    // "2" makes the copy wait for two ids in pids.txt. It then exits while both processes still
    // have most of their 60 seconds ahead.
    HANDLE launcher = start_launcher_copy(launcher_settings.iso, L"2", thread);
    ASSERT_NE(launcher, nullptr);
    ResumeThread(thread);
    CloseHandle(thread);
    ASSERT_EQ(wait_for_exit(launcher), 0u) << "the pipeline and its child never wrote their ids";

    std::string pids = read_file(join_path(launcher_paths.work_folder, L"pids.txt"));
    size_t start = 0;
    for (size_t end; (end = pids.find('\n', start)) != std::string::npos; start = end + 1) {
        DWORD pid = std::stoul(pids.substr(start, end - start));
        HANDLE pipeline = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        // An id that can no longer be opened belongs to a process that has already gone, which is
        // the wanted result.
        if (!pipeline)
            continue;
        // Ten seconds is well below the 60 the pipeline waits, so a process that outlived the
        // launcher cannot pass by finishing on its own.
        bool ended = WaitForSingleObject(pipeline, 10000) == WAIT_OBJECT_0;
        EXPECT_TRUE(ended) << "process " << pid << " outlived the launcher";
        // Clears away a survivor so that it does not run on after the failed test.
        if (!ended)
            TerminateProcess(pipeline, 1);
        CloseHandle(pipeline);
    }
}

}  // namespace

TEST_F(BuildRun, ReaderWritesNoBuildLogThatWasNotMadeForItsBuild)
{
    // When the logs folder takes no new file for a build, its log name may be
    // another run's log: the build goes on without a log of its own.
    const std::wstring other = join_path(launcher_paths.logs_folder, L"build-20260102-030405.log");
    write_file(other, "another run");
    // Made by hand instead of by begin_build, so nothing has created a log for this job although
    // log_path names an existing file.
    auto job = std::make_shared<BuildJob>();
    job->log_path = other;

    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    DWORD wrote = 0;
    // Eight bytes fit into the pipe's buffer, so the write returns although nobody is reading yet.
    ASSERT_TRUE(WriteFile(write_end, "DONE ok\n", 8, &wrote, nullptr));
    // The reader sees the end of the output only when every write end is closed; with this one
    // open, pump_output would wait forever.
    CloseHandle(write_end);
    // Any short-lived process stands in for the build: the stand-in ends at once without its arguments.
    make_test_tools(launcher_paths.tools_folder, "");
    HANDLE process = start_process(L"\"" + launcher_paths.interpreter_file + L"\"", CREATE_NO_WINDOW);
    ASSERT_NE(process, nullptr);

    // Called directly on this thread, so the job is complete when it returns and needs no waiting
    // or locking.
    job->pump_output(read_end, process);
    EXPECT_TRUE(job->done);
    // The output was still read and applied, but the other run's file must be neither overwritten
    // nor appended to.
    EXPECT_EQ(read_file(other), "another run");
}
