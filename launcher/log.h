// The launcher log: one UTF-8 file shared by every launcher process and thread.
#pragma once

#include <string>

// Opens the log for appending, shared with other processes. The launcher calls
// it once at start-up, before any other thread exists; a failed open leaves no
// log. A second call (tests do that) closes the previous stream first.
void open_launcher_log(const std::wstring& path);

// Appends "hh:mm:ss " + the formatted message + LF as one whole line and
// flushes it. Safe from any thread, also while holding a build job's mutex:
// the log's own lock is always taken last. Does nothing without a log.
void log_line(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
