// The per-run logs in the logs folder: one file of its own for every build and
// every game run, also when several start in the same second.
#pragma once

#include <windows.h>

#include <string>

// "<kind>-YYYYMMDD-hhmmss" for the given local time, e.g. "build-20260102-030405".
std::wstring timed_log_stem(const wchar_t* kind, const SYSTEMTIME& time);

// The first of "<stem>.log", "<stem>-2.log", "<stem>-3.log", ... in the folder
// that no file has, without creating it: the game writes its own log.
std::wstring unused_log_name(const std::wstring& folder, const std::wstring& stem);

struct ReservedLog {
    std::wstring path;
    bool created = false;  // false: no file was made, and path must not be written
};

// Takes the first free name of "<stem>.log", "<stem>-2.log", ... in the folder
// by creating that file, empty. Creating fails for a name that exists, so no
// two runs, in this launcher or in another one on the same data folder, ever
// get the same file. When the folder takes no new file for any other reason,
// path is the first name, not created.
ReservedLog reserve_log_file(const std::wstring& folder, const std::wstring& stem);
