// What the build screen shows of a build: its six stage rows, the detail line
// and the failure view's error lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BuildStage {
    const char* key;
    const char* caption;
};

// The stages the build pipeline announces, in display order.
extern const BuildStage build_stages[6];

enum class StageRowState { Current, Finished, Pending };

StageRowState stage_row_state(const std::string& key, const std::string& stage_key,
                              const std::vector<std::string>& stages_started, bool done, bool failed);

// The fraction the progress bar is given: 1 once done, else the progress as
// it came, except that a negative progress becomes a value that keeps moving
// with the time in seconds, since Dear ImGui animates its indeterminate bar
// only from a negative fraction that changes from frame to frame.
float bar_fraction(float progress, bool done, double time);

// The detail line: whole up to 90 bytes, else its first 90 bytes and "...".
std::string cut_detail(const std::string& detail);

// An error entry as the failure view shows it: whole up to error_entry_shown_bytes,
// else cut before the first character that does not fit, followed by "...".
std::string cut_error_entry(const std::string& entry);

// The line under the error entries that counts the lines not kept; empty when none were left out.
std::string left_out_note(uint64_t lines);
