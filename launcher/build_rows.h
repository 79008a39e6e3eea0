// What the build screen shows of a build: its six stage rows and the detail line.
#pragma once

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

// The detail line: whole up to 90 bytes, else its first 90 bytes and "...".
std::string cut_detail(const std::string& detail);
