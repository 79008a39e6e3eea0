#include "build_job.h"

#include "log.h"
#include "log_files.h"
#include "paths.h"
#include "screen.h"
#include "settings.h"
#include "text.h"

#include <system_error>
#include <thread>
#include <vector>

std::shared_ptr<BuildJob> current_build;
HANDLE build_job_object = nullptr;

void BuildJob::fail(const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    failed = true;
    errors.push_back(message);
    log_line("build: %s", message.c_str());
}

std::wstring quote_argument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes escape only when a quote follows: then each is doubled
        // and the quote gets one of its own. Elsewhere they stay as they are.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote is a quote like any other.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring build_command_line(const std::wstring& interpreter, const std::wstring& script,
                                const std::wstring& iso, const std::wstring& work,
                                const std::wstring& tools)
{
    // The program name is read up to the next quote, without escapes, by
    // CreateProcessW and by the C runtime alike, so it is quoted as it is. A
    // path holding a quote names no file, and the tools check refuses it first.
    return L"\"" + interpreter + L"\" -u " + quote_argument(script) + L" --iso " + quote_argument(iso) +
           L" --work " + quote_argument(work) + L" --bundle " + quote_argument(tools);
}

static bool is_missing(const std::wstring& file)
{
    // INVALID_FILE_ATTRIBUTES has the directory bit too, so one test covers
    // a missing file, an unreadable one and a folder in its place.
    return GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY;
}

// Ties the build process to the launcher's life: the system closes the job
// object when the launcher ends, and the limit then ends what runs in it.
static void join_build_job_object(HANDLE process)
{
    if (!build_job_object) {
        build_job_object = CreateJobObjectW(nullptr, nullptr);
        if (build_job_object) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(build_job_object, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
        }
    }
    if (build_job_object)
        AssignProcessToJobObject(build_job_object, process);
}

static bool is_inheritable(HANDLE handle)
{
    DWORD flags = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetHandleInformation(handle, &flags) &&
           (flags & HANDLE_FLAG_INHERIT);
}

// Creates the build process suspended and without a window, its standard
// output and standard error on the pipe's write end. On failure `error` is the
// code to report.
static bool create_build_process(std::wstring& command_line, HANDLE write_end, PROCESS_INFORMATION& process,
                                 DWORD& error)
{
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.StartupInfo.hStdOutput = write_end;
    startup.StartupInfo.hStdError = write_end;

    // Inheritance is on for the standard handles, but the child gets only the
    // handles listed here: any other inheritable handle of the launcher (its
    // own log, the log of an older build still being read) stays out of the
    // pipeline and of everything the pipeline starts.
    std::vector<HANDLE> inherited = {write_end};
    if (is_inheritable(startup.StartupInfo.hStdInput))
        inherited.push_back(startup.StartupInfo.hStdInput);
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size)) {
        error = GetLastError();
        return false;
    }
    bool created = UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                             inherited.data(), inherited.size() * sizeof(HANDLE), nullptr,
                                             nullptr) &&
                   CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                  nullptr, &startup.StartupInfo, &process);
    error = created ? 0 : GetLastError();
    DeleteProcThreadAttributeList(startup.lpAttributeList);
    return created;
}

void start_build(const std::shared_ptr<BuildJob>& job)
{
    const LauncherPaths& paths = launcher_paths;

    SYSTEMTIME now;
    GetLocalTime(&now);
    ReservedLog log = reserve_log_file(paths.logs_folder, timed_log_stem(L"build", now));
    job->log_path = log.path;
    job->log_reserved = log.created;
    // Only a build whose output is read has a log: a start that fails gives
    // its name back.
    auto fail_start = [&](const std::string& message) {
        if (log.created)
            DeleteFileW(log.path.c_str());
        job->log_reserved = false;
        job->fail(message);
    };

    if (is_missing(paths.interpreter_file) || is_missing(paths.build_script_file)) {
        fail_start("The build tools are missing from the tools folder next to Drovane.exe.");
        return;
    }

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) {
        fail_start("Could not start the build (pipe).");
        return;
    }
    // Only the write end goes to the child; a child holding the read end too
    // would keep the pipe open and the reader would never see the end.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    std::wstring command_line = build_command_line(paths.interpreter_file, paths.build_script_file,
                                                   launcher_settings.iso, paths.work_folder,
                                                   paths.tools_folder);

    // CreateProcessW may write into the command line it is given.
    std::wstring writable = command_line;
    PROCESS_INFORMATION process = {};
    DWORD create_error = 0;
    bool created = create_build_process(writable, write_end, process, create_error);
    CloseHandle(write_end);
    if (!created) {
        CloseHandle(read_end);
        fail_start("Could not start the build (error " + std::to_string(create_error) + ").");
        return;
    }

    // Joined while suspended, so not even the first instant runs outside the job.
    join_build_job_object(process.hProcess);
    ResumeThread(process.hThread);
    log_line("build started: %s", wide_to_utf8(command_line).c_str());
    CloseHandle(process.hThread);

    try {
        // The thread's own reference keeps the job alive until its reader is
        // done with it, even after a newer build has replaced it on screen.
        std::thread([job, read_end, hprocess = process.hProcess] { job->pump_output(read_end, hprocess); })
            .detach();
    } catch (const std::system_error&) {
        CloseHandle(read_end);
        CloseHandle(process.hProcess);
        fail_start("Could not follow the build (no reader thread).");
    }
}

void begin_build()
{
    current_build.reset();
    current_build = std::make_shared<BuildJob>();
    start_build(current_build);
    current_screen = Screen::Build;
}

bool build_results_in_place(BuildJob& job)
{
    std::string reason = build_not_ready_reason();
    if (reason.empty())
        return true;
    job.fail("The build said it was done, but the game is not ready. " + reason);
    return false;
}
