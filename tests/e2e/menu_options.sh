#!/usr/bin/env bash
# Options: the brightness slider (by mouse, by keyboard and typed past its
# range into its text field, which stops at its end), the resolution combo and
# the graphics-thread box each write the settings file at once;
# Escape lets go of a held slider without leaving the page, then leads back
# to the main page with "Play Game" focused; playing hands the new values to
# the game.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
source "$(dirname "$0")/game_lib.sh"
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

# Ctrl+click makes the slider a text field; 1000 typed there is saved as +50.
read -r slider_x slider_y < <(render_point 478 128)
xdotool windowfocus --sync "$frame" mousemove --window "$frame" "$slider_x" "$slider_y"
wait_for_input_handled 1
xdotool keydown ctrl mousemove --window "$frame" "$slider_x" $((slider_y + 1)) click 1 keyup ctrl
wait_for_input_handled 2
type_text 1000
press Return
wait_for_setting 'picture=50'
wait_for_input_handled 1
shoot_render "$E2E_DIR/options-typed.png"
slider=$(ocr_region "$E2E_DIR/options-typed.png" 159 108 640 40)
grep -q '+50' <<<"$slider" || fail "the slider shows '$slider' after 1000 was typed, not +50"

click 478 268
wait_for_text '3x +\(1920 x 1440\)'
shoot_render "$E2E_DIR/options-combo.png"
click 245 354
wait_for_setting 'scale=3'
wait_for_text '^3x +\(1920 x 1440\)'

# Escape with the list open only closes the list; the page stays.
click 478 268
wait_for_text '1x +\(640 x 480'
press Escape
wait_for_input_handled 1
list_closed_on_options_page() { on_options_page && ! grep -q '1x +(640' <<<"$e2e_seen"; }
wait_until 60 "the list closed by Escape, the Options page still shown" list_closed_on_options_page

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
grep ' options: ' "$E2E_LOG" | tail -n1 | grep -q 'options: brightness 50 (runtime 100), resolution 3x, GPU thread off, ' ||
  fail "options at play: $(grep ' options: ' "$E2E_LOG" | tail -n1)"
# "game started" comes just before run, which writes its part of the record.
wait_for_record 'window=live'
record=$(game_record)
expect_each_match "$record" '^window=live' '^client=960x720'
expect_eq "$(record_value 'run\.VENDRALITH_BRIGHTNESS')" 100 "VENDRALITH_BRIGHTNESS at run"
# A game built against the Universal CRT reads ucrtbase's own copy of the
# environment: it must hold what "Play Game" wrote, not the start-up values.
for name in BRIGHTNESS RES_SCALE PFIFO_ASYNC PFIFO_MAX_PENDING_PUTS SAVE_DIR; do
  expect_eq "$(record_value "ucrt\.VENDRALITH_$name")" "$(record_value "run\.VENDRALITH_$name")" \
    "VENDRALITH_$name through ucrtbase's getenv at run"
done

close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the running game"
note "passed"
