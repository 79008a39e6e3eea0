#!/usr/bin/env bash
# A build that fails with an error and continuation lines: the failure view,
# "Try again" with a new build, and "Choose a different disc image" back to the
# disc-image screen with the field kept and the saved image cleared. Then a
# build that says "DONE " without its results: no restart but the failure
# view, which says what is missing, in a launcher that still answers; both
# buttons again, and a good build that restarts into the menu.
source "$(dirname "$0")/screens_lib.sh"
e2e_setup
make_tools fails_in_lift
make_disc_image "$E2E_DIR/images/disc.iso"

start_launcher
wait_for_launcher_window
click_path_field
type_text 'images\disc.iso'
click_word Continue
wait_for_log 'build finished: exit 1, failed'

shoot_showing "$E2E_DIR/failed.png" "The build did not finish" "title"
text=$(screen_text "$E2E_DIR/failed.png")
expect_word_color "$E2E_DIR/failed.png" finish "$error_red" "title"
# The stages announced before the error are finished, the rest pending.
expect_text_ignoring_blanks "$text" "+ Extract the game from your disc" "row 1"
expect_text_ignoring_blanks "$text" "+ Recompile the game code" "row 3"
expect_word_color "$E2E_DIR/failed.png" Recompile "$white" "row 3"
expect_text_ignoring_blanks "$text" "- Apply fixes" "row 4"
expect_word_color "$E2E_DIR/failed.png" Apply "$grey" "row 4"
expect_text_ignoring_blanks "$text" "Function 4096 could not be recompiled
unknown instruction at address 2048
see the build log for the whole listing" "error lines"
expect_word_color "$E2E_DIR/failed.png" unknown "$error_red" "continuation line"
expect_no_text_ignoring_blanks "$text" "functions" "detail line of the failed build"
build_log=$(cd "$E2E_DATA/logs" && ls build-*.log)
grep -q '^ERROR Function 4096' "$E2E_DATA/logs/$build_log" || fail "the build log lacks the error: $build_log"
expect_log_path "$E2E_DIR/failed.png" "$(regex_literal "$build_log")" "log path"

click_word Try
wait_until 30 "a second build" log_line_count_is 2 'build started: '
wait_until 30 "the second build's end" log_line_count_is 2 'build finished: '
expect_eq "$(grep -o -- '--iso "[^"]*"' "$E2E_LOG" | sort -u | wc -l)" 1 "disc images of the two builds"
shoot_showing "$E2E_DIR/failed-again.png" "The build did not finish" "title after Try again"

click_word Choose
shoot_showing "$E2E_DIR/back.png" "To begin, choose your Drovane (USA) Xbox disc image (.iso)." "disc-image screen"
expect_text_ignoring_blanks "$(field_text "$E2E_DIR/back.png")" 'images\disc.iso' "the field after coming back"
expect_eq "$(text_below "$E2E_DIR/back.png" Browse | tr -d ' |\n')" "Continue" "text under the path row after coming back"
wait_for_setting 'iso='

make_tools done_without_results
click_word Continue
missing="build: The build said it was done, but the game is not ready. There is no ready marker at $(win_path "$E2E_DATA")\\work\\ready.txt."
wait_for_log "$(regex_literal "$missing")"
shoot_showing "$E2E_DIR/no-results.png" "The build did not finish" "title after DONE without results"
expect_text_ignoring_blanks "$(screen_text "$E2E_DIR/no-results.png")" \
  "The build said it was done, but the game is not ready. There is no ready marker at" "entry after DONE without results"
expect_word_color "$E2E_DIR/no-results.png" marker "$error_red" "entry after DONE without results"
# The launcher goes on drawing, neither restarts nor builds again, and says it once.
wait_for_frames 30
expect_eq "$(count_log_lines 'build started: ')" 3 "builds after DONE without results"
expect_eq "$(count_log_lines 'restarting')" 0 "restarts after DONE without results"
expect_eq "$(count_log_lines 'build: The build said it was done')" 1 "log lines saying what is missing"

click_word Try
wait_until 30 "the second build without results told" log_line_count_is 2 'build: The build said it was done'
shoot_showing "$E2E_DIR/no-results-again.png" "There is no ready marker at" "entry after Try again"
click_word Choose
shoot_showing "$E2E_DIR/back-again.png" "To begin, choose your Drovane (USA) Xbox disc image (.iso)." "disc-image screen again"
wait_for_setting 'iso='

make_tools walkthrough
click_word Continue
wait_for_log 'restarting'
expect_eq "$(exit_status)" 0 "exit status of the copy that restarted"
wait_for_log 'game prepared'
expect_eq "$(count_log_lines 'build started: ')" 5 "builds in all"

close_launcher
wait_until 60 "the restarted copy's end" log_line_count_is 2 'launcher exiting'
note "passed"
