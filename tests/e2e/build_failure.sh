#!/usr/bin/env bash
# A build that fails with an error and continuation lines: the failure view,
# "Try again" with a new build, and "Choose a different disc image" back to the
# disc-image screen with the field kept and the saved image cleared.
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
grep -qx 'iso=' "$E2E_DATA/settings.ini" || fail "iso not cleared in settings.ini: $(cat "$E2E_DATA/settings.ini")"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
