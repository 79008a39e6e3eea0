// Programs that tests start: the helpers built beside the test programs.
#pragma once

#include <windows.h>

#include <string>

// The path of a program in the folder of the running test program.
std::wstring program_beside(const std::wstring& name);

// Starts a whole command line with the creation flags; the process's handle,
// or null when it could not be started. With thread, the handle of its first
// thread goes there (to resume a process started suspended); otherwise it is
// closed.
HANDLE start_process(std::wstring command_line, DWORD flags = 0, HANDLE* thread = nullptr);

// The process's exit code once it has ended (99 when it did not end within a
// minute); closes the handle.
DWORD wait_for_exit(HANDLE process);
