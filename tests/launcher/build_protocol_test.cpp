// The build output's line protocol, line cutting, and the command line the build runner forms.
#include "build_job.h"
#include "line_splitter.h"
#include "text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A snapshot of a BuildJob's public state, held as plain values so that two can be compared and
// printed. The defaults are what a job must hold before its first line, so an expected state names
// only what differs from them. A new field also has to go into the comparison, the printer and
// state_after.
struct JobState {
    std::string stage_key;
    std::string stage_caption = "Starting";
    std::string progress_detail;
    float progress = 0.0f;
    Lines errors;
    Lines stages_started;
    bool done = false;
    bool failed = false;
    // Lines that belong to errors but found no room in the list, continuation lines included.
    uint64_t error_lines_left_out = 0;

    // Progress is compared as an exact float, without a tolerance: the parsed and scaled value has
    // to round to the same float as the literal, such as 0.075f for "+7.5".
    bool operator==(const JobState& o) const
    {
        return stage_key == o.stage_key && stage_caption == o.stage_caption &&
               progress_detail == o.progress_detail && progress == o.progress && errors == o.errors &&
               stages_started == o.stages_started && done == o.done && failed == o.failed &&
               error_lines_left_out == o.error_lines_left_out;
    }
};

// Stays above the JobState printer, which uses it for its two lists. The quotes make empty entries
// and leading spaces visible in a failure message.
std::ostream& operator<<(std::ostream& out, const Lines& lines)
{
    out << "{";
    for (const std::string& line : lines)
        out << " \"" << line << "\"";
    return out << " }";
}

// GoogleTest finds this through JobState's own namespace and prints both states with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const JobState& s)
{
    return out << "key \"" << s.stage_key << "\" caption \"" << s.stage_caption << "\" detail \""
               << s.progress_detail << "\" progress " << s.progress << " errors " << s.errors << " stages "
               << s.stages_started << " done " << s.done << " failed " << s.failed << " left out "
               << s.error_lines_left_out;
}

// Starts a new job each time, so no case sees what another left behind.
JobState state_after(const Lines& lines)
{
    BuildJob job;
    for (const std::string& line : lines)
        job.handle_line(line);
    // The values are matched to JobState's fields by position, so this order must follow the
    // declaration. Neighbours of one type, such as done and failed, would swap without a compile
    // error.
    return {job.stage_key, job.stage_caption, job.progress_detail, job.progress,
            job.errors,    job.stages_started, job.done,          job.failed,
            job.error_lines_left_out};
}

// Progress and its detail stay at their defaults, which is how the cases check that a new stage
// clears what the last one reported.
JobState stage(std::string key, std::string caption, Lines started)
{
    JobState s;
    s.stage_key = key;
    s.stage_caption = caption;
    s.stages_started = started;
    return s;
}

// The value is the fraction, not the percentage in the line: "PROGRESS 50" gives 0.5. The caption
// stays "Starting", since progress alone names no stage.
JobState progress(float value, std::string detail)
{
    JobState s;
    s.progress = value;
    s.progress_detail = detail;
    return s;
}

// An error sets failed but not done. The two are separate flags, and a DONE line after an error
// leaves both set.
JobState errors(Lines list, bool done = false, uint64_t left_out = 0)
{
    JobState s;
    s.errors = list;
    s.failed = true;
    s.done = done;
    s.error_lines_left_out = left_out;
    return s;
}

// prefix + first, ..., prefix + last
Lines numbered(const std::string& prefix, int first, int last)
{
    Lines lines;
    for (int i = first; i <= last; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

// The left list is taken by value, so a named operand keeps its contents.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A marker counts only at the start of the line, in capitals and with its trailing space: "DONE "
// ends the job, while "DONE" and "done ok" change nothing.
TEST(BuildProtocol, AppliesEachLineByTheFirstMatchingMarker)
{
    JobState done;
    done.done = true;
    // DONE does not close the job to further input: a later stage and a later error are both still
    // applied.
    JobState after_done = stage("fix", "Apply fixes", {"fix"});
    after_done.done = true;
    after_done.failed = true;
    after_done.errors = {"late"};
    // A stage line does not end the error before it, so an indented line that follows is still
    // added to the list.
    JobState stage_after_error = stage("fix", "Apply fixes", {"fix"});
    stage_after_error.failed = true;
    stage_after_error.errors = {"broke", "still listed"};

    // How the error limits work out: with 14 or more entries, a continuation line pushes out the
    // second entry and the first stays. "boom" and c1 to c20 therefore leave "boom" and c8 to c20,
    // 14 in all. Error lines themselves are added up to 30 entries, so of 45 errors 15 are only
    // counted. After 31 errors, three continuation lines bring the count left out to 1 + 3 = 4.
    struct Case {
        const char* name;
        // Fed in order to one job. For the stage limit, k1 to k100 leave k1 to k64 in the list;
        // "fix" still gets in, while k101 becomes the current stage without being listed.
        Lines lines;
        JobState expected;
    } cases[] = {
        {"new job", {}, JobState()},
        {"stage with caption", {"STAGE lift Recompile the game code"},
         stage("lift", "Recompile the game code", {"lift"})},
        {"stage resets progress", {"PROGRESS 40 half", "STAGE fix Apply fixes"}, stage("fix", "Apply fixes", {"fix"})},
        {"stage without caption", {"STAGE extract"}, stage("extract", "extract", {"extract"})},
        {"stage with one space only", {"STAGE fix "}, stage("fix", "", {"fix"})},
        {"stage with empty key", {"STAGE  Nameless step"}, stage("", "Nameless step", {""})},
        {"stage alone", {"STAGE "}, stage("", "", {""})},
        {"repeated and unknown keys",
         {"STAGE lift A", "STAGE lift A", "STAGE bake Bake it"},
         stage("bake", "Bake it", {"lift", "bake"})},
        {"endless new stages keep the first keys and the rows' own",
         numbered("STAGE k", 1, 100) + Lines{"STAGE fix Apply fixes", "STAGE k101"},
         stage("k101", "k101", numbered("k", 1, 64) + Lines{"fix"})},
        {"progress without detail", {"PROGRESS 42 x", "PROGRESS 50"}, progress(0.5f, "")},
        {"progress above 100", {"PROGRESS 150 big"}, progress(1.5f, "big")},
        {"progress below 0", {"PROGRESS -5 back"}, progress(-0.05f, "back")},
        {"progress not a number", {"PROGRESS abc files"}, progress(0.0f, "files")},
        {"progress with percent sign", {"PROGRESS 50% half"}, progress(0.5f, "half")},
        {"progress with empty word", {"PROGRESS  a detail text"}, progress(0.0f, "a detail text")},
        {"progress alone", {"PROGRESS 40 x", "PROGRESS "}, progress(0.0f, "")},
        {"progress without its space", {"PROGRESS 40 x", "PROGRESS"}, progress(0.4f, "x")},
        {"progress exponent", {"PROGRESS 2.5e1 e"}, progress(0.25f, "e")},
        {"progress sign and point", {"PROGRESS +7.5"}, progress(0.075f, "")},
        {"progress leading tab", {"PROGRESS \t30 t"}, progress(0.3f, "t")},
        {"progress stops at a comma", {"PROGRESS 1,5"}, progress(0.01f, "")},
        {"progress trailing letters", {"PROGRESS 12abc"}, progress(0.12f, "")},
        {"done with text", {"DONE ok"}, done},
        {"done alone", {"DONE "}, done},
        {"done without its space, in lower case", {"DONE", "done ok"}, JobState()},
        {"error", {"ERROR disc unreadable"}, errors({"disc unreadable"})},
        {"error alone", {"ERROR "}, errors({""})},
        {"error without its space", {"ERROR"}, JobState()},
        {"continuation lines",
         {"  too early", "ERROR boom", "  at line 3", "   deeper", "\tno tab", " one space"},
         errors({"boom", "at line 3", " deeper"})},
        {"20 continuation lines keep 14 entries", Lines{"ERROR boom"} + numbered("  c", 1, 20),
         errors(Lines{"boom"} + numbered("c", 8, 20))},
        {"20 errors keep all", numbered("ERROR e", 1, 20), errors(numbered("e", 1, 20))},
        {"errors are not capped, continuation lines replace",
         Lines{"ERROR a"} + numbered("  c", 1, 20) + Lines{"ERROR b", "  tail"},
         errors(Lines{"a"} + numbered("c", 9, 20) + Lines{"b", "tail"})},
        {"errors beyond the kept ones are counted", numbered("ERROR e", 1, 45), errors(numbered("e", 1, 30), false, 15)},
        {"so are the continuation lines of an error left out",
         numbered("ERROR e", 1, 31) + Lines{"  c", "  d", "DONE ", "  e"}, errors(numbered("e", 1, 30), true, 4)},
        {"continuation lines of the last kept error replace as before", numbered("ERROR e", 1, 30) + Lines{"  c"},
         errors(Lines{"e1"} + numbered("e", 3, 30) + Lines{"c"})},
        {"stage after error", {"ERROR broke", "STAGE fix Apply fixes", "  still listed"}, stage_after_error},
        {"done after error", {"ERROR x", "DONE ok"}, errors({"x"}, true)},
        {"lines after done", {"DONE ", "STAGE fix Apply fixes", "ERROR late"}, after_done},
        {"ignored lines", {"", "free text", " STAGE lift", "stage lift", "\xC3\xA9t\xC3\xA9"}, JobState()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT, so one failing case does not hide those after it.
        EXPECT_EQ(state_after(c.lines), c.expected);
    }
}

// Only a line feed completes a line, and just one carriage return before it is removed. Text after
// the last line feed is held back: "b" and then "c\r" deliver nothing.
TEST(LineSplitter, CutsAtLineFeedsAcrossReads)
{
    // Each line comes with the number of the read that completed it.
    struct Case {
        const char* name;
        Lines reads;
        Lines expected;
    } cases[] = {
        {"CR LF", {"a\r\nb\r\n"}, {"0:a", "0:b"}},
        {"two CRs keep one", {"a\r\r\n"}, {"0:a\r"}},
        {"inner CR stays", {"a\rb\n"}, {"0:a\rb"}},
        {"CR and LF in different reads", {"a\r", "\n"}, {"1:a"}},
        {"line split across reads", {"STAGE li", "", "ft Recompile\nnext"}, {"2:STAGE lift Recompile"}},
        {"many lines in one read", {"x\ny\n\nz\n"}, {"0:x", "0:y", "0:", "0:z"}},
        {"empty line", {"\n"}, {"0:"}},
        {"last line without line feed", {"a\nb", "c\r"}, {"0:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One splitter takes all reads of a case, since it has to carry an unfinished line from
        // one read to the next.
        LineSplitter splitter;
        Lines got;
        for (size_t i = 0; i < c.reads.size(); ++i)
            splitter.feed(c.reads[i].data(), c.reads[i].size(),
                          [&](const std::string& line) { got.push_back(std::to_string(i) + ":" + line); });
        EXPECT_EQ(got, c.expected);
    }
}

// The limit applies to the text without its line ending, and a line over it is cut, not dropped or
// split into two.
TEST(LineSplitter, KeepsOnlyTheHeadOfALongLine)
{
    // Built from the constant, so the cases stay at the edge if the limit changes. "ERROR " in
    // front makes the line six bytes too long, hence the expected kept.substr(6). With
    // kept.substr(1), the carriage return is the last byte that fits, and it stays because more
    // text follows it.
    const std::string kept(line_kept_bytes, 'a');
    struct Case {
        const char* name;
        Lines reads;
        Lines expected;
    } cases[] = {
        {"exactly the kept length", {kept + "\n"}, {kept}},
        {"one byte more", {kept + "b\n"}, {kept}},
        {"kept length and CR LF", {kept + "\r\n"}, {kept}},
        {"kept length and two CRs", {kept + "\r\r\n"}, {kept}},
        {"CR inside a longer line stays", {kept.substr(1) + "\rbc\n"}, {kept.substr(1) + "\r"}},
        {"the rest dropped across reads, the next line whole",
         {"ERROR " + kept, std::string(100000, 'y'), "z\r", "\nnext\n"},
         {"ERROR " + kept.substr(6), "next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSplitter splitter;
        Lines got;
        for (const std::string& read : c.reads)
            splitter.feed(read.data(), read.size(), [&](const std::string& line) { got.push_back(line); });
        EXPECT_EQ(got, c.expected);
    }
}

// An empty path still has to appear as "", or the next option would be taken as the value of
// --work. The -u makes Python write its output unbuffered.
TEST(BuildStart, CommandLineQuotesEveryPath)
{
    // Ordinary paths: each simply between double quotes.
    EXPECT_EQ(build_command_line(L"C:\\t\\python\\python.exe", L"C:\\t\\project\\tools\\build_from_iso.py",
                                 L"D:\\games\\disc.iso", L"C:\\data\\work", L"C:\\t"),
              L"\"C:\\t\\python\\python.exe\" -u \"C:\\t\\project\\tools\\build_from_iso.py\" --iso "
              L"\"D:\\games\\disc.iso\" --work \"C:\\data\\work\" --bundle \"C:\\t\"");
    // A trailing backslash and a quote are escaped in every argument but the
    // program name, which is never read with escapes.
    EXPECT_EQ(build_command_line(L"C:\\my tools\\p.exe", L"s.py", L"C:\\\u00e9t\u00e9 \u65e5\"x.iso", L"",
                                 L"C:\\my tools\\"),
              L"\"C:\\my tools\\p.exe\" -u \"s.py\" --iso \"C:\\\u00e9t\u00e9 \u65e5\\\"x.iso\" --work \"\" --bundle "
              L"\"C:\\my tools\\\\\"");
}

TEST(BuildStart, QuotedArgumentReadsBackUnchanged)
{
    struct Case {
        const wchar_t* argument;
        const wchar_t* quoted;
    } cases[] = {
        {L"", L"\"\""},
        {L"C:\\games\\disc.iso", L"\"C:\\games\\disc.iso\""},
        {L"C:\\my disc \u00e9 \u65e5\u672c\tx.iso", L"\"C:\\my disc \u00e9 \u65e5\u672c\tx.iso\""},
        {L"C:\\Drovane\\tools\\", L"\"C:\\Drovane\\tools\\\\\""},
        {L"D:\\", L"\"D:\\\\\""},
        {L"\\\\server\\share\\disc.iso", L"\"\\\\server\\share\\disc.iso\""},
        {L"\\\\server\\share\\", L"\"\\\\server\\share\\\\\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"\"", L"\"\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"a\\\\b\\\\\"", L"\"a\\\\b\\\\\\\\\\\"\""},
        {L"say \"hi\" \\", L"\"say \\\"hi\\\" \\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wide_to_utf8(c.argument));
        std::wstring quoted = quote_argument(c.argument);
        EXPECT_EQ(quoted, c.quoted);

        // The argument stands second because Windows reads the program name by other rules. The
        // word after it shows that the quotes close in the right place: with "D:\" the last
        // backslash would escape the quote, and "next" would run into the path.
        std::wstring command_line = L"program.exe " + quoted + L" next";
        int count = 0;
        wchar_t** arguments = CommandLineToArgvW(command_line.c_str(), &count);
        ASSERT_NE(arguments, nullptr);
        // Ends the test before the indexing below could go past the array.
        ASSERT_EQ(count, 3);
        EXPECT_EQ(std::wstring(arguments[1]), c.argument);
        EXPECT_EQ(std::wstring(arguments[2]), L"next");
        // The array and its strings are one block, so a single LocalFree releases both, after the
        // last comparison has read them.
        LocalFree(arguments);
    }
}

}  // namespace
