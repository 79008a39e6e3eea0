// How the launcher process ends or replaces itself.
#pragma once

#define DROVANE_VERSION "0.1.0"

// Starts a new copy of the launcher executable (no arguments, no wait).
void restart_launcher();
// Tears down what is still alive, logs "launcher exiting" and ends with status 0.
[[noreturn]] void exit_launcher();
