#!/usr/bin/env bash
# Options: the brightness slider (by mouse and by keyboard), the resolution
# combo and the graphics-thread box each write the settings file at once;
# Escape lets go of a held slider without leaving the page, then leads back
# to the main page with "Play Game" focused; playing hands the new values to
# the game.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll
# Keeps the stand-in game running until the launcher is closed.
export STANDIN_GAME_RUN=wait

start_on_menu
click $button_x $options_button_y
wait_for_text 'Brightness'
shoot_render "$E2E_DIR/options.png"
expect_each_match "$(ocr_dark "$E2E_DIR/options.png")" 'Original' '2x +\(1280 x 960\)'

# Read once the keys before were handled: a page left would never come back.
on_options_page() { render_reads 'Brightness' && ! grep -q 'Play Game' <<<"$e2e_seen"; }

# Dragged past its right end the slider stops at +50; Escape while the
# button is still down lets go of the slider but stays on the page.
frame=$(frame_window)
read -r slider_x slider_y < <(render_point 478 128)
xdotool mousemove --window "$frame" "$slider_x" "$slider_y"
wait_for_input_handled 1
xdotool mousedown 1 mousemove --window "$frame" $((slider_x + 900 - 478)) "$slider_y"
wait_for_setting 'picture=50'
press Escape
wait_for_input_handled 1
xdotool mouseup 1
wait_for_input_handled 1
wait_until 60 "the Options page after Escape during a drag of the slider" on_options_page

# A click at the right end keeps +50 and focuses the slider; the first arrow
# shows the focus, Space takes hold of it, and Escape again only lets go.
click 796 128
for key in Right space Left Left Left; do
  press $key
  wait_for_input_handled 1
done
wait_for_setting 'picture=47'
press Escape
wait_for_input_handled 1
wait_until 60 "the Options page after Escape while the slider was held" on_options_page
shoot_render "$E2E_DIR/options-slider.png"
slider=$(ocr_region "$E2E_DIR/options-slider.png" 159 108 640 40)
grep -q '+47' <<<"$slider" || fail "the slider shows '$slider', not +47"

click 478 268
wait_for_text '3x +\(1920 x 1440\)'
shoot_render "$E2E_DIR/options-combo.png"
click 245 354
wait_for_setting 'scale=3'
wait_for_text '^3x +\(1920 x 1440\)'

click 177 364
wait_for_setting 'async=0'
expect_eq "$(grep -c . "$E2E_DATA/settings.ini")" 6 "lines in settings.ini"

press Escape
wait_for_main_page
press Up
wait_for_nav_frame "$E2E_DIR/back-on-main.png" "back on the main page" \
  $play_button_y $options_button_y $about_button_y $exit_button_y

press Return
wait_for_log 'game started'
grep -c ' options: ' "$E2E_LOG" | grep -qx 2 || fail "not two options lines: $(grep ' options: ' "$E2E_LOG")"
grep ' options: ' "$E2E_LOG" | tail -n1 | grep -q 'options: brightness 47 (runtime 92), resolution 3x, GPU thread off, ' ||
  fail "options at play: $(grep ' options: ' "$E2E_LOG" | tail -n1)"
record=$(cat "$E2E_DATA"/logs/game-*.log.record.txt)
expect_each_match "$record" '^window=live' '^client=960x720'

close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the running game"
note "passed"
