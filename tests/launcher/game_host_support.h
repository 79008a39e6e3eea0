// Helpers shared by the game host's tests.
#pragma once

#include "text.h"

#include <windows.h>

#include <string>
#include <vector>

// The variable as the system's environment block holds it, or "(unset)".
std::wstring system_env(const wchar_t* name);

// A stand-in program or module copied beside the test program, by file name.
std::wstring stand_in(const std::wstring& name);

// The launcher log's lines without their "hh:mm:ss " prefix; a line without
// that prefix is kept whole so that the comparison shows it.
std::vector<std::string> log_messages(const std::wstring& log_file);
