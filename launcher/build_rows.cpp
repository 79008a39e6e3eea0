#include "build_rows.h"

#include <algorithm>

const BuildStage build_stages[6] = {
    {"extract", "Extract the game from your disc"},
    {"stage", "Prepare the recompiler"},
    {"lift", "Recompile the game code"},
    {"fix", "Apply fixes"},
    {"compile", "Compile"},
    {"ready", "Ready"},
};

StageRowState stage_row_state(const std::string& key, const std::string& stage_key,
                              const std::vector<std::string>& stages_started, bool done, bool failed)
{
    if (key == stage_key && !done && !failed)
        return StageRowState::Current;
    if (done || std::find(stages_started.begin(), stages_started.end(), key) != stages_started.end())
        return StageRowState::Finished;
    return StageRowState::Pending;
}

float bar_fraction(float progress, bool done, double time)
{
    if (done)
        return 1.0f;
    if (progress < 0.0f)
        return -1.0f - static_cast<float>(time);  // below zero from the very first frame
    return progress;
}

std::string cut_detail(const std::string& detail)
{
    // Counts bytes, so the cut may fall inside a multi-byte character.
    if (detail.size() <= 90)
        return detail;
    return detail.substr(0, 90) + "...";
}
