#include "build_rows.h"

#include <gtest/gtest.h>

namespace {

// The six rows as marks: '>' current, '+' finished, '-' pending.
std::string rows(const std::string& stage_key, const std::vector<std::string>& started, bool done, bool failed)
{
    std::string marks;
    for (const BuildStage& stage : build_stages) {
        switch (stage_row_state(stage.key, stage_key, started, done, failed)) {
        case StageRowState::Current: marks += '>'; break;
        case StageRowState::Finished: marks += '+'; break;
        case StageRowState::Pending: marks += '-'; break;
        }
    }
    return marks;
}

}  // namespace

TEST(StageRows, FollowTheJob)
{
    struct Case { const char* name; std::string key; std::vector<std::string> started; bool done; bool failed; const char* marks; };
    const Case cases[] = {
        {"new job", "", {}, false, false, "------"},
        {"first stage", "extract", {"extract"}, false, false, ">-----"},
        {"third stage", "lift", {"extract", "stage", "lift"}, false, false, "++>---"},
        {"out of order", "lift", {"extract", "lift"}, false, false, "+->---"},
        {"unknown key", "polish", {"extract", "stage", "polish"}, false, false, "++----"},
        {"repeated key", "stage", {"extract", "stage", "stage"}, false, false, "+>----"},
        {"done", "ready", {"extract", "ready"}, true, false, "++++++"},
        {"failed in lift", "lift", {"extract", "stage", "lift"}, false, true, "+++---"},
        {"failed at start", "", {}, false, true, "------"},
        {"done and failed", "fix", {"fix"}, true, true, "++++++"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.key, c.started, c.done, c.failed), c.marks) << c.name;
}

TEST(StageRows, CaptionsInDisplayOrder)
{
    EXPECT_STREQ(build_stages[0].key, "extract");
    EXPECT_STREQ(build_stages[2].caption, "Recompile the game code");
    EXPECT_STREQ(build_stages[5].key, "ready");
}

TEST(DetailLine, CutAfterNinetyBytes)
{
    const std::string ninety(90, 'd');
    EXPECT_EQ(cut_detail(""), "");
    EXPECT_EQ(cut_detail(ninety), ninety);
    EXPECT_EQ(cut_detail(ninety + "e"), ninety + "...");
    // 89 ASCII bytes then a two-byte character: the cut splits it.
    const std::string split = std::string(89, 'd') + "\xc3\xa9" + "tail";
    EXPECT_EQ(cut_detail(split), std::string(89, 'd') + "\xc3" + "...");
}

TEST(ProgressBar, NegativeProgressKeepsTheBarMoving)
{
    EXPECT_EQ(bar_fraction(0.42f, false, 7.0), 0.42f);
    EXPECT_EQ(bar_fraction(1.5f, false, 7.0), 1.5f);  // Dear ImGui fills the bar wholly
    EXPECT_EQ(bar_fraction(-0.05f, true, 7.0), 1.0f);
    EXPECT_EQ(bar_fraction(0.3f, true, 7.0), 1.0f);
    // Indeterminate: negative on the first frame already, and different a moment later.
    EXPECT_LT(bar_fraction(-0.05f, false, 0.0), 0.0f);
    EXPECT_LT(bar_fraction(-0.05f, false, 0.25), 0.0f);
    EXPECT_NE(bar_fraction(-0.05f, false, 0.0), bar_fraction(-0.05f, false, 0.25));
}
