#include "build_rows.h"

#include "output_limits.h"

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

static bool is_continuation_byte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::string cut_error_entry(const std::string& entry)
{
    if (entry.size() <= error_entry_shown_bytes)
        return entry;
    // The first byte left out may lie inside a character, whose first byte is
    // at most three bytes back; bytes that are no UTF-8 are cut where they fall.
    size_t cut = error_entry_shown_bytes;
    size_t start = cut;
    while (start > cut - 3 && is_continuation_byte(entry[start]))
        --start;
    if (!is_continuation_byte(entry[start]))
        cut = start;
    return entry.substr(0, cut) + "...";
}

std::string left_out_note(uint64_t lines)
{
    if (lines == 0)
        return {};
    if (lines == 1)
        return "1 more error line is in the full log.";
    return std::to_string(lines) + " more error lines are in the full log.";
}
