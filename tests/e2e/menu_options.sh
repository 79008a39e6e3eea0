#!/usr/bin/env bash
# Options: the brightness slider (by mouse and by keyboard), the resolution
# combo and the graphics-thread box each write the settings file at once;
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
click_frame $button_x $options_button_y
wait_for_text 'Brightness'
shoot_render "$E2E_DIR/options.png"
expect_text "$(ocr_dark "$E2E_DIR/options.png")" 'Original' '2x +\(1280 x 960\)'

on_options_page() { render_reads 'Brightness' && ! grep -q 'Play Game' <<<"$e2e_seen_text"; }

# Dragged past its right end the slider stops at +50; Escape while the
# button is still down lets go of the slider but stays on the page.
frame=$(frame_window)
xdotool mousemove --window "$frame" $((478 + 4)) $((128 + 23))
settle
xdotool mousedown 1 mousemove --window "$frame" $((900 + 4)) $((128 + 23))
wait_for_setting 'picture=50'
press Escape
settle
xdotool mouseup 1
settle
on_options_page || fail "Escape during a drag of the slider left the page; tesseract read: $e2e_seen_text"

# A click at the right end keeps +50 and focuses the slider; the first arrow
# shows the focus, Space takes hold of it, and Escape again only lets go.
click_frame 796 128
for key in Right space Left Left Left; do
  press $key
  settle
done
wait_for_setting 'picture=47'
press Escape
settle
on_options_page || fail "Escape while the slider was held left the page; tesseract read: $e2e_seen_text"
shoot_render "$E2E_DIR/options-slider.png"
slider=$(ocr_region "$E2E_DIR/options-slider.png" 159 108 640 40)
grep -q '+47' <<<"$slider" || fail "the slider shows '$slider', not +47"

click_frame 478 268
wait_for_text '3x +\(1920 x 1440\)'
shoot_render "$E2E_DIR/options-combo.png"
click_frame 245 354
wait_for_setting 'scale=3'
wait_for_text '^3x +\(1920 x 1440\)'

# Escape with the list open only closes the list; the page stays.
click_frame 478 268
wait_for_text '1x +\(640 x 480'
press Escape
list_closed_on_options_page() { on_options_page && ! grep -q '1x +(640' <<<"$e2e_seen_text"; }
wait_until 20 "the list closed by Escape, the Options page still shown" list_closed_on_options_page

click_frame 177 364
wait_for_setting 'async=0'
expect_eq "$(grep -c . "$E2E_DATA/settings.ini")" 6 "lines in settings.ini"

press Escape
wait_for_main_page
press Up
settle
shoot_render "$E2E_DIR/back-on-main.png"
expect_nav_frame "$E2E_DIR/back-on-main.png" "back on the main page" \
  $play_button_y $options_button_y $about_button_y $exit_button_y

press Return
wait_for_log 'game started'
grep -c ' options: ' "$E2E_LOG" | grep -qx 2 || fail "not two options lines: $(grep ' options: ' "$E2E_LOG")"
grep ' options: ' "$E2E_LOG" | tail -n1 | grep -q 'options: brightness 47 (runtime 92), resolution 3x, GPU thread off, ' ||
  fail "options at play: $(grep ' options: ' "$E2E_LOG" | tail -n1)"
# "game started" comes just before run, which writes its part of the record.
wait_for_record 'window=live'
record=$(game_record)
expect_text "$record" '^window=live' '^client=960x720'
# A game built against the Universal CRT reads ucrtbase's own copy of the
# environment: it must hold what "Play Game" wrote, not the start-up values.
for name in BRIGHTNESS RES_SCALE PFIFO_ASYNC PFIFO_MAX_PENDING_PUTS SAVE_DIR; do
  expect_eq "$(record_value "ucrt\.VENDRALITH_$name")" "$(record_value "run\.VENDRALITH_$name")" \
    "VENDRALITH_$name through ucrtbase's getenv at run"
done

close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the running game"
note "passed"
