#!/usr/bin/env bash
# The disc-image screen on a first start: its lines and hint, the refusals of
# "Continue", and a pasted path taken in, saved absolute and logged; with no
# tools next to the launcher, the build that follows fails at once.
source "$(dirname "$0")/screens_lib.sh"
e2e_setup
rmdir "$E2E_TOOLS"
make_disc_image "$E2E_DIR/images/good disc.iso"
truncate -s 1M "$E2E_DIR/images/plain.iso"

start_launcher
wait_for_launcher_window
shoot_showing "$E2E_DIR/first.png" "To begin, choose your Drovane (USA) Xbox disc image (.iso)." "first line"
text=$(screen_text "$E2E_DIR/first.png")
expect_word_color "$E2E_DIR/first.png" begin, "$white" "first line"
expect_text_ignoring_blanks "$text" "The game is rebuilt from your own disc on this computer. Nothing is downloaded." "second line"
expect_word_color "$E2E_DIR/first.png" rebuilt "$grey" "second line"
expect_text_ignoring_blanks "$(field_text "$E2E_DIR/first.png")" 'C:\path\to\Drovane (USA).iso' "hint of the empty field"
expect_eq "$(text_below "$E2E_DIR/first.png" Browse | tr -d ' |\n')" "Continue" "text under the path row on the first start"

click_word Continue
shoot_showing "$E2E_DIR/empty.png" "Choose a file." "Continue on an empty field"
expect_word_color "$E2E_DIR/empty.png" Choose "$error_red" "message"

click_path_field
type_text 'images\plain.iso'
shoot_render "$E2E_DIR/typing.png"
expect_text_ignoring_blanks "$(screen_text "$E2E_DIR/typing.png")" "Choose a file." "message while typing"

click_word Continue
shoot_showing "$E2E_DIR/plain.png" "That is not an Xbox disc image." "a file without the magic"
! log_has 'disc image chosen' || fail "a refused image was logged"
[ ! -e "$E2E_DATA/settings.ini" ] || fail "a refused image was saved: $(cat "$E2E_DATA/settings.ini")"

# Pasted with quotes and blanks around it, relative to the launcher's current folder.
click_path_field
press ctrl+a BackSpace
type_text '  "images\good disc.iso"  '
click_word Continue
chosen="$(win_path "$E2E_DIR")\\images\\good disc.iso"
wait_for_log 'disc image chosen'
expect_eq "$(grep -o 'disc image chosen: .*' "$E2E_LOG")" "disc image chosen: $chosen" "log line"
# Saved on a thread of its own, so the file may follow the log line.
wait_for_setting "iso=$chosen"

# Without tools the build screen opens on its failure view; its build log never existed.
wait_for_log 'build: '
shoot_showing "$E2E_DIR/no-tools.png" "The build did not finish" "title of the failure view"
text=$(screen_text "$E2E_DIR/no-tools.png")
expect_text_ignoring_blanks "$text" "The build tools are missing from the tools folder next to Drovane.exe." "missing tools"
expect_word_color "$E2E_DIR/no-tools.png" tools "$error_red" "missing tools"
# Read on its own line: among the whole screen, tesseract drops the dash.
expect_text_ignoring_blanks "$(line_text "$E2E_DIR/no-tools.png" Extract)" "- Extract the game from your disc" \
  "first row of a build that never started"
expect_word_color "$E2E_DIR/no-tools.png" Extract "$grey" "first row of a build that never started"
expect_text_ignoring_blanks "$text" "- Ready" "last row of a build that never started"
expect_log_path "$E2E_DIR/no-tools.png" 'build-[0-9]{8}-[0-9]{6}\.log' "log path"
[ -z "$(find "$E2E_DATA/logs" -name 'build-*')" ] || fail "a build log was written for a build that never started"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
