#!/usr/bin/env bash
# A game that fails to prepare: the main page shows why and offers "Rebuild
# the game" (focused) instead of "Play Game"; pressing it deletes the ready
# marker and the build stamp and restarts the launcher into a new build.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup
lay_out_finished_build standin_game_prepare_fails.dll
# The stand-in pipeline with a build that never ends, so nothing lays the ready marker down again.
printf '# drovane stand-in scenario\nSTAGE extract Extract the game from your disc\n#wait 600000\n' \
  >"$E2E_DIR/endless.txt"
"$e2e_source_root/scripts/make-test-tools" "$E2E_TOOLS" "$E2E_DIR/endless.txt"

start_launcher
wait_for_launcher_window
park_pointer
# Polled: a streak in a flash may cross the error's small type for a moment.
# The path after it reads unreliably; the log holds the text exactly.
wait_for_text 'The game could not start\. Details: ' 60
log_has 'prepare failed: The game could not start\. Details: .*\\game-[0-9]{8}-[0-9]{6}\.log$' ||
  fail "no 'prepare failed' line with the game log's path"
expect_each_match "$e2e_seen" 'Rebuild the game' 'Options' 'About' 'Exit'
grep -q 'Play Game' <<<"$e2e_seen" && fail "'Play Game' shows beside 'Rebuild the game'"

# The error line pushes the buttons down by one line of small type and a gap.
press Up
wait_for_nav_frame "$E2E_DIR/rebuild-focus.png" "first key on the main page" 330 404 478 552

press Return
wait_for_log 'restarting'
expect_eq "$(exit_status)" 0 "exit status of the launcher that restarted"
[ ! -e "$E2E_WORK/ready.txt" ] || fail "ready.txt is still there"
[ ! -e "$E2E_WORK/stamps/build.json" ] || fail "stamps\\build.json is still there"
wait_until 60 "a second 'Drovane launcher' line" log_line_count_is 2 ' Drovane launcher '
wait_for_log 'build started: '
wait_for_text 'Extract the game from your disc' 60
note "passed"
