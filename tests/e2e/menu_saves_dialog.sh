#!/usr/bin/env bash
# "Choose folder..." opens the folder browser with its title; cancelling it
# leaves the setting, the settings file and the log as they were.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

browser_window() { window_named 'Browse for Folder'; }
has_browser() { [ -n "$(browser_window)" ]; }

# browser_shows TEXT: the folder browser, shot on its own, shows TEXT.
browser_shows() {
  capture_window "$(browser_window)" | convert xwd:- "$E2E_DIR/browser.png" || return 1
  e2e_seen=$(ocr "$E2E_DIR/browser.png")
  grep -qE "$1" <<<"$e2e_seen"
}

start_on_menu
click $button_x $options_button_y
wait_for_text 'Choose folder'
cp "$E2E_DATA/settings.ini" "$E2E_DIR/settings-before.ini"

click 237 634
wait_until 30 "the folder browser" has_browser
browser=$(browser_window)
wait_until 60 "the folder browser's title line" browser_shows 'Choose the folder for your Drovane saved games'
shoot_screen "$E2E_DIR/browser-root.png"

# Cancel sits 54 by 24 pixels in from the dialog's lower right corner.
eval "$(xdotool getwindowgeometry --shell "$browser" | grep -E '^(WIDTH|HEIGHT)=')"
click_window "$browser" $((WIDTH - 54)) $((HEIGHT - 24))
wait_until 30 "the folder browser closing" eval '! has_browser'
# Frames after the browser: the launcher has taken its answer.
wait_for_frames 5
wait_for_text 'saves +\(default\)'
cmp -s "$E2E_DATA/settings.ini" "$E2E_DIR/settings-before.ini" || fail "settings.ini changed: $(cat "$E2E_DATA/settings.ini")"
log_has 'save folder chosen' && fail "a cancelled choice was logged"

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
