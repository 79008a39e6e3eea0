#!/usr/bin/env bash
# The harness's own waits end at once, with their cause, where what they wait
# for can no longer come, instead of waiting out their limits: a desktop
# keeper that ended without its answer or never started, and a launcher that
# has ended (without a display it ends with status 1 before any window).
source "$(dirname "$0")/lib.sh"
e2e_setup --no-display

# expect_failure MESSAGE COMMAND [ARG...]: COMMAND, run as a test would run
# it, fails with MESSAGE.
expect_failure() {
  local said
  said=$( ("${@:2}") 2>&1) && fail "${*:2}: did not fail"
  grep -qF "FAIL: $1" <<<"$said" || fail "${*:2}: expected 'FAIL: $1'; said: $said"
}

session_with_keeper() {
  e2e_desktop_keeper=$1
  start_wine_session
}

# Given its answer file alone, the exit status runner ends with its usage.
expect_failure "Wine's desktop: the desktop keeper ended without saying whether Wine's desktop can make windows (exit status 2)" \
  session_with_keeper "$DROVANE_EXIT_RUNNER"
expect_failure "Wine's desktop: the desktop keeper ended without saying whether Wine's desktop can make windows (exit status" \
  session_with_keeper "$E2E_DIR/missing.exe"

start_launcher
expect_failure "the launcher's frame window: the launcher has ended without it" wait_for_launcher_window
expect_failure "launcher log line matching 'launcher exiting': the launcher has ended without it" wait_for_log 'launcher exiting'
expect_eq "$(exit_status)" 1 "exit status without a display"
note "passed"
