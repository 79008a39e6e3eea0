/*
 * Checks that the launcher log appends to what an earlier run wrote, keeps lines from many threads
 * whole, lets a second stream append to the same file, and drops lines quietly when it could not
 * be opened. The log is one shared stream: open_launcher_log closes the one before, which is also
 * how the first test ends its logging before it reads the file.
 */
#include "log.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

TEST(LauncherLog, LinesFromManyThreadsStayWhole)
{
    TempFolder temp;
    std::wstring path = temp / L"launcher.log";
    write_file(path, "earlier run\n");
    open_launcher_log(path);

    const int threads = 8, lines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            // Thread t repeats its own letter 100 + 37t times, so thread 7 writes 359 times 'h'. A
            // torn or mixed line then fails the pattern or the length check below.
            for (int i = 0; i < lines; ++i)
                log_line("thread %d line %d %s", t, i, std::string(100 + t * 37, 'a' + t).c_str());
        });
    for (std::thread& w : writers)
        w.join();
    log_line("%s", "last");

    // Another process may append while the log is open: open it a second time.
    FILE* other = _wfsopen(path.c_str(), L"ab", 0x40 /* _SH_DENYNO */);
    ASSERT_NE(other, nullptr);
    fputs("other process\n", other);
    fclose(other);
    open_launcher_log(temp / L"missing\\launcher.log");  // closes the test's stream

    std::istringstream text(read_file(path));
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line, "earlier run");
    const std::regex whole("\\d\\d:\\d\\d:\\d\\d thread (\\d) line \\d+ ([a-h]+)");
    int count = 0;
    // The loop stops with line still holding the "last" entry, which is checked after it.
    while (std::getline(text, line) && line.find("last") == std::string::npos) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        int t = std::stoi(match[1]);
        EXPECT_EQ(match[2].length(), size_t(100 + t * 37)) << line;
        ++count;
    }
    EXPECT_EQ(count, threads * lines);
    EXPECT_TRUE(std::regex_match(line, std::regex("\\d\\d:\\d\\d:\\d\\d last")));
    std::getline(text, line);
    EXPECT_EQ(line, "other process");
}

TEST(LauncherLog, NothingIsWrittenWithoutALog)
{
    TempFolder temp;
    open_launcher_log(temp / L"no logs folder\\launcher.log");
    log_line("lost %d", 1);
    EXPECT_EQ(GetFileAttributesW((temp / L"no logs folder").c_str()), INVALID_FILE_ATTRIBUTES);
}
