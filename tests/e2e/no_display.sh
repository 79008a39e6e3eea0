#!/usr/bin/env bash
# Without any display Wine cannot create the window: the launcher ends with
# status 1 (its message box cannot show either) and logs only its first line.
source "$(dirname "$0")/lib.sh"
e2e_setup --no-display

start_launcher
expect_eq "$(exit_status)" 1 "exit status"
expect_eq "$(wc -l <"$E2E_LOG")" 1 "lines in the launcher log"
grep -q 'Drovane launcher 0.1.0' "$E2E_LOG" || fail "first log line missing"
note "passed"
