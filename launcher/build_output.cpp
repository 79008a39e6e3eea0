#include "build_job.h"

#include "build_rows.h"
#include "line_splitter.h"
#include "log.h"
#include "output_limits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A marker is compared byte for byte, its trailing space included.
static bool starts_with(std::string_view line, std::string_view marker)
{
    return line.substr(0, marker.size()) == marker;
}

// Adds a stage key the first time it comes, within stage_keys_kept, or when
// it is one of the screen's rows.
static void note_stage_started(std::vector<std::string>& started, std::string_view key)
{
    if (std::find(started.begin(), started.end(), key) != started.end())
        return;
    bool listed = std::any_of(std::begin(build_stages), std::end(build_stages),
                              [&](const BuildStage& stage) { return key == stage.key; });
    if (started.size() < stage_keys_kept || listed)
        started.emplace_back(key);
}

void BuildJob::handle_line(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::string_view text = line;

    if (starts_with(text, "STAGE ")) {
        std::string_view rest = text.substr(6);
        size_t space = rest.find(' ');
        std::string_view key = rest.substr(0, space);
        stage_key.assign(key);
        stage_caption.assign(space == std::string_view::npos ? key : rest.substr(space + 1));
        note_stage_started(stages_started, key);
        progress = 0.0f;
        progress_detail.clear();
    } else if (starts_with(text, "PROGRESS ")) {
        std::string_view rest = text.substr(9);
        size_t space = rest.find(' ');
        std::string word(rest.substr(0, space));
        progress = static_cast<float>(atof(word.c_str())) / 100.0f;
        progress_detail.assign(space == std::string_view::npos ? std::string_view() : rest.substr(space + 1));
    } else if (starts_with(text, "DONE ")) {
        done = true;
    } else if (starts_with(text, "ERROR ")) {
        failed = true;
        if (errors.size() < error_entries_kept)
            errors.emplace_back(text.substr(6));
        else
            ++error_lines_left_out;
    } else if (starts_with(text, "  ") && failed) {
        if (error_lines_left_out > 0) {
            // Once one error was left out, so is every later one: this line
            // continues an error that is not shown.
            ++error_lines_left_out;
        } else {
            errors.emplace_back(text.substr(2));
            // Keeps the first entry and the newest continuation lines.
            if (errors.size() >= 15)
                errors.erase(errors.begin() + 1);
        }
    }
}

void BuildJob::pump_output(HANDLE read_end, HANDLE process)
{
    // A name that could not be made this build's own may be another run's log.
    FILE* build_log = log_reserved ? _wfopen(log_path.c_str(), L"wb") : nullptr;
    LineSplitter lines;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        // Flushed per read, so the log is complete even if the launcher ends now.
        if (build_log) {
            fwrite(buffer, 1, got, build_log);
            fflush(build_log);
        }
        lines.feed(buffer, got, [this](const std::string& line) { handle_line(line); });
    }
    CloseHandle(read_end);

    WaitForSingleObject(process, INFINITE);
    DWORD exit_code = 1;
    if (!GetExitCodeProcess(process, &exit_code))
        exit_code = 1;
    CloseHandle(process);
    if (build_log)
        fclose(build_log);

    std::lock_guard<std::mutex> lock(mutex);
    const char* outcome = "done";
    if (!done) {
        outcome = "failed";
        if (!failed) {
            failed = true;
            errors.push_back("The build stopped unexpectedly (exit " + std::to_string(exit_code) + ").");
        }
    }
    log_line("build finished: exit %lu, %s", static_cast<unsigned long>(exit_code), outcome);
}
