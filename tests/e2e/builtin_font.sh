#!/usr/bin/env bash
# Without any of the fonts it looks for, the launcher draws with Dear ImGui's
# built-in font, and the logo is still there to read.
source "$(dirname "$0")/lib.sh"
e2e_setup

rm -f "$WINEPREFIX/drive_c/windows/Fonts/"*
start_launcher
wait_for_launcher_window
shoot_render "$E2E_DIR/builtin-font.png"
close_launcher
expect_eq "$(exit_status)" 0 "exit status"

# The built-in font is 13 pixels high: far below the 96 of the title font.
height=$(title_red_height "$E2E_DIR/builtin-font.png")
((height > 0 && height < 20)) || fail "the logo is $height px high; expected the 13-pixel built-in font"
expect_logo "$E2E_DIR/builtin-font.png" "the built-in font"
note "passed"
