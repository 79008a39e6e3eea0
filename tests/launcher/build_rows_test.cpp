/*
 * Checks the functions that turn a build's state into what is displayed: one state per stage row,
 * a shortened detail line, a bar fraction, a shortened error entry and a note about left-out
 * lines. The tests call them directly with literal inputs, so no build runs and no state is shared
 * between tests. The rows helper joins the states of all stages into one string, which lets a
 * single expectation compare the whole list.
 */
#include "build_rows.h"
#include "output_limits.h"

#include <gtest/gtest.h>

namespace {

// The six rows as marks: '>' current, '+' finished, '-' pending.
std::string rows(const std::string& stage_key, const std::vector<std::string>& started, bool done, bool failed)
{
    // A state outside these three would add no mark, so the string would come out short and the
    // comparison would fail.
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
    // A stage the output skipped stays pending although a later one runs: extract, then lift gives
    // "+->---". A key that is not in build_stages makes no row current. On failure the row that
    // was current turns finished, as in "+++---", and done outranks failed.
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
    // The limit counts bytes: 90 stay as they are, while 91 become the first 90 plus three dots,
    // 93 in all.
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
    // Once done, the bar is full whatever progress was last reported, negative or not.
    EXPECT_EQ(bar_fraction(-0.05f, true, 7.0), 1.0f);
    EXPECT_EQ(bar_fraction(0.3f, true, 7.0), 1.0f);
    // Indeterminate: negative on the first frame already, and different a moment later.
    EXPECT_LT(bar_fraction(-0.05f, false, 0.0), 0.0f);
    EXPECT_LT(bar_fraction(-0.05f, false, 0.25), 0.0f);
    EXPECT_NE(bar_fraction(-0.05f, false, 0.0), bar_fraction(-0.05f, false, 0.25));
}

TEST(ErrorEntry, CutBeforeTheFirstCharacterThatDoesNotFit)
{
    const size_t n = error_entry_shown_bytes;
    // The inputs are sized from the limit itself, so they still meet the cut exactly if the limit
    // changes.
    const std::string a(n, 'a');
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", smile = "\xf0\x9f\x98\x80";
    struct Case { const char* name; std::string entry; std::string shown; };
    // A character is kept whole or dropped. With n - 1 letters before a two-byte character, its
    // second byte would be byte n + 1, so only the n - 1 letters remain before the dots.
    const Case cases[] = {
        {"empty", "", ""},
        {"exactly the shown length", a, a},
        {"one byte more", a + "b", a + "..."},
        {"a 4 MiB entry", std::string(4 << 20, 'x'), std::string(n, 'x') + "..."},
        {"two-byte character ends at the cut", a.substr(2) + e_acute + "tail", a.substr(2) + e_acute + "..."},
        {"two-byte character across the cut", a.substr(1) + e_acute + "tail", a.substr(1) + "..."},
        {"three-byte character ends at the cut", a.substr(3) + euro + "x", a.substr(3) + euro + "..."},
        {"three-byte character across the cut", a.substr(2) + euro + "x", a.substr(2) + "..."},
        {"four-byte character across the cut", a.substr(3) + smile + "x", a.substr(3) + "..."},
        {"continuation bytes without a start are cut anywhere", std::string(n + 1, '\x80'),
         std::string(n, '\x80') + "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut_error_entry(c.entry), c.shown) << c.name;
}

TEST(LeftOutNote, CountsTheLinesOnlyTheLogHolds)
{
    EXPECT_EQ(left_out_note(0), "");
    EXPECT_EQ(left_out_note(1), "1 more error line is in the full log.");
    EXPECT_EQ(left_out_note(9999970), "9999970 more error lines are in the full log.");
    // The largest 64-bit count shows that the number is not narrowed or printed as signed.
    EXPECT_EQ(left_out_note(UINT64_MAX), "18446744073709551615 more error lines are in the full log.");
}
