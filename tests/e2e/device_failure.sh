#!/usr/bin/env bash
# Without a usable Direct3D 11 device the launcher logs the failure, says so
# in a message box and, once that is closed, ends with status 1.
source "$(dirname "$0")/lib.sh"
e2e_setup

# Wine's Direct3D without its OpenGL renderer creates no Direct3D 11 device.
wine_reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d no3d /f

message_box() { xdotool search --name '^Drovane$' 2>/dev/null | head -n1 || true; }
has_message_box() { [ -n "$(message_box)" ]; }

start_launcher
wait_for_log 'D3D11 device creation failed'
expect_eq "$(last_log_line | cut -d' ' -f2-)" "D3D11 device creation failed: 0x80004005" "the device failure's log line"
wait_until 30 "the message box" has_message_box
shoot_screen "$E2E_DIR/message-box.png"
convert "$E2E_DIR/message-box.png" -resize 300% "$E2E_DIR/message-box-large.png"
text=$(ocr "$E2E_DIR/message-box-large.png" | tr '\n' ' ')
grep -q 'Drovane could not open its window (Direct3D 11 is required).' <<<"$text" ||
  fail "message box text; tesseract read: $text"
[ ! -s "$E2E_DIR/status" ] || fail "the launcher ended before its message box was closed"

# The box blocks the launcher until the user answers it.
xdotool windowfocus --sync "$(message_box)" key Return
expect_eq "$(exit_status)" 1 "exit status"
log_has 'launcher exiting' && fail "a start-up failure logged 'launcher exiting'"
note "passed"
