// One run of the external build pipeline as the interface sees it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BuildJob {
public:
    // Guards every field but log_path and log_reserved, which are set before
    // the reader starts, and results_checked, which only the UI thread uses.
    std::mutex mutex;
    std::string stage_key;
    std::string stage_caption = "Starting";
    std::string progress_detail;
    float progress = 0.0f;  // fraction of the current stage, not clamped
    std::vector<std::string> errors;  // error_entries_kept at most
    // "ERROR " lines that came once errors was full, and their continuation lines.
    uint64_t error_lines_left_out = 0;
    std::vector<std::string> stages_started;  // each key once, stage_keys_kept at most beside the six rows
    bool done = false;
    bool failed = false;
    std::wstring log_path;
    // Whether log_path is a file made for this build; only then does the reader
    // write it. Set, like log_path, before the reader starts.
    bool log_reserved = false;
    // Whether the build screen has looked for the results that "DONE " announced.
    bool results_checked = false;

    // Records a failure that the build's output does not tell: a start that
    // failed, or results missing after "DONE ". Takes the mutex itself.
    void fail(const std::string& message);

    // The reader thread's body: owns and closes both handles.
    void pump_output(HANDLE read_end, HANDLE process);

    // Applies one protocol line; takes the mutex itself.
    void handle_line(const std::string& line);
};

// The job the build screen shows; its reader thread holds a second reference.
extern std::shared_ptr<BuildJob> current_build;

// The kill-on-close job object every build process joins; null until the first build runs.
extern HANDLE build_job_object;

// Replaces current_build with a new job, starts it and shows the build screen.
void begin_build();

// After the job's "DONE ": whether the build left what the restarted launcher
// looks for, checked as is_build_ready checks it. When it did not, the job
// fails with one entry that says what is missing, which the launcher log gets too.
bool build_results_in_place(BuildJob& job);

// Launches the pipeline for the job and hands its output to a reader thread.
void start_build(const std::shared_ptr<BuildJob>& job);

// One argument in double quotes, escaped so that the C runtime's argument
// parsing and CommandLineToArgvW read back exactly the given text.
std::wstring quote_argument(const std::wstring& argument);

// The pipeline's command line: the interpreter, "-u", the script and the three
// options, every path quoted so that the pipeline receives it unchanged.
std::wstring build_command_line(const std::wstring& interpreter, const std::wstring& script,
                                const std::wstring& iso, const std::wstring& work,
                                const std::wstring& tools);
