#!/usr/bin/env bash
# A build that floods the launcher with errors: a 4 MiB error line, then a
# thousand more. The failure view shows the long message cut short, so the
# next one is in sight, and below the entries it keeps, the count of the lines
# that only the build log holds, above the log's path.
source "$(dirname "$0")/screens_lib.sh"
e2e_setup
make_disc_image "$E2E_DIR/disc.iso"
write_settings "iso=$(win_path "$E2E_DIR/disc.iso")"
{
  echo '# drovane stand-in scenario'
  echo 'STAGE lift Recompile the game code'
  echo '#raw ERROR '
  echo '#repeat 65536 The listing goes on and on and on and on and on and on and on and on. '
  echo '#raw \n'
  echo '#repeat 1000 ERROR Function 4096 could not be recompiled\n'
  echo '#exit 1'
} >"$E2E_DIR/scenario.txt"
"$e2e_source_root/scripts/make-test-tools" "$E2E_TOOLS" "$E2E_DIR/scenario.txt" || fail "make-test-tools"

start_launcher
wait_for_launcher_window
wait_for_log 'build finished: exit 1, failed'
shoot_showing "$E2E_DIR/failed.png" "The build did not finish" "title"
text=$(screen_text "$E2E_DIR/failed.png")
expect_text_ignoring_blanks "$text" "The listing goes on" "the long message"
expect_text_ignoring_blanks "$text" "Function 4096 could not be recompiled" "the message after the long one"

# The kept entries reach below the window: the wheel scrolls to the end of the view.
read -r x y < <(render_point 400 400)
xdotool mousemove --window "$(frame_window)" "$x" "$y" click --repeat 60 --delay 10 5
shoot_showing "$E2E_DIR/end.png" "971 more error lines are in the full log." "the count of the lines left out"
build_log=$(cd "$E2E_DATA/logs" && ls build-*.log)
expect_log_path "$E2E_DIR/end.png" "$(regex_literal "$build_log")" "log path"
expect_eq "$(grep -c '^ERROR Function 4096' "$E2E_DATA/logs/$build_log")" 1000 "error lines in the build log"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
