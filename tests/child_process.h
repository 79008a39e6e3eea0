// Programs that tests start: the helpers built beside the test programs.
#pragma once

#include <windows.h>

#include <string>

// The path of a program in the folder of the running test program.
std::wstring program_beside(const std::wstring& name);

// Starts a whole command line with the creation flags; the process's handle,
// or null when it could not be started.
HANDLE start_process(std::wstring command_line, DWORD flags = 0);
