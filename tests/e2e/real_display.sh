#!/usr/bin/env bash
# What a person sees on a real X server (Xorg with the dummy video driver and
# Mesa's software renderer), read from the root window rather than from the
# offscreen window Wine draws the render window into: the disc screen, the menu, a click where the screen shows
# "About", and full screen on a wide screen with the picture at its letterboxed
# place between black bars.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup --no-display

# Xorg wants an absolute configuration path and may be slow to go away, so it
# gets its own folder and is ended by e2e_cleanup like the usual X server.
cat >"$E2E_DIR/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x960" 101.25 1280 1360 1488 1696 960 963 967 996 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x960"
  EndSubSection
EndSection
EOF
Xorg -displayfd 3 3>"$E2E_DIR/display" -config "$E2E_DIR/xorg.conf" -noreset -nolisten tcp \
  -logfile "$E2E_DIR/xorg.log" >"$E2E_DIR/xorg.out" 2>&1 &
e2e_xvfb_pid=$!
wait_until 30 "Xorg telling its display number" test -s "$E2E_DIR/display"
export DISPLAY=:$(head -n1 "$E2E_DIR/display")

# The frame window's place on the screen: sets X, Y, WIDTH and HEIGHT.
frame_place() {
  local frame
  frame=$(frame_window)
  [ -n "$frame" ] || return 1
  eval "$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
    /Width:/ {print "WIDTH=" $2} /Height:/ {print "HEIGHT=" $2}')"
}

# shoot_seen OUT [BORDER TITLE]: the frame's client area as the root window
# shows it, inside the border and title bar that Wine's virtual desktop draws
# around a windowed frame; the same area that shoot_render takes from the
# offscreen window.
shoot_seen() {
  local X Y WIDTH HEIGHT border=${2:-4} title=${3:-23}
  frame_place || return 1
  capture_window "$(xwininfo -root | awk '/Window id:/ {print $4}')" |
    convert xwd:- -crop "$((WIDTH - 2 * border))x$((HEIGHT - border - title))+$((X + border))+$((Y + title))" \
      +repage "$1"
}

# pixel_seen IMAGE X Y: "R G B" of one pixel.
pixel_seen() { convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)] %[fx:int(255*p{'"$2,$3"'}.g)] %[fx:int(255*p{'"$2,$3"'}.b)]' info:; }

clear_seen() {
  shoot_seen "$E2E_DIR/seen-poll.png" 2>/dev/null || return 1
  local h
  h=$(identify -format %h "$E2E_DIR/seen-poll.png")
  [ "$(pixel_seen "$E2E_DIR/seen-poll.png" 480 $((h - 10)))" = "15 15 20" ]
}

# As read_render reads the offscreen window: negated for the grey text, cut at
# a threshold for the labels on the grey buttons.
seen_reads() {
  local shot=$E2E_DIR/seen-poll.png cut=$E2E_DIR/seen-poll-cut.png
  shoot_seen "$shot" 2>/dev/null || return 1
  convert "$shot" -colorspace gray -threshold 60% -negate "$cut"
  e2e_seen_text=$(ocr_dark "$shot"; ocr "$cut")
  grep -qE "$1" <<<"$e2e_seen_text"
}

# wait_until_seen REGEX: the screen shows text matching REGEX in the frame.
wait_until_seen() {
  local deadline=$((SECONDS + 60))
  until seen_reads "$1"; do
    ((SECONDS < deadline)) || fail "'$1' not seen on the screen within 60s; tesseract read: $e2e_seen_text"
    sleep 0.2
  done
}

start_launcher
wait_for_launcher_window
wait_until 60 "the launcher's colours on the screen" clear_seen
wait_until_seen 'To begin, choose your Drovane'
expect_text "$e2e_seen_text" 'The game is rebuilt from your own disc'
expect_logo "$E2E_DIR/seen-poll.png" "disc screen on the screen"
close_launcher
expect_eq "$(exit_status)" 0 "exit status of the disc screen's launcher"

# The menu on a wider screen, so that full screen has bars at both sides.
wine_reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f
lay_out_finished_build standin_game.dll
start_launcher
wait_for_launcher_window
park_pointer
wait_until_seen 'Exit'
expect_text "$e2e_seen_text" 'Play Game' 'Options' 'About'
expect_logo "$E2E_DIR/seen-poll.png" "menu on the screen"

# A click where the screen shows "About" opens the About page.
frame_place
xdotool windowfocus --sync "$(frame_window)"
xdotool mousemove $((X + 4 + button_x)) $((Y + 23 + about_button_y))
settle
xdotool mousemove $((X + 4 + button_x)) $((Y + 24 + about_button_y)) click 1
wait_until_seen 'About Recompilation'

# Full screen on 1280 x 800: the 4:3 picture, 1066 wide from x = 107 and as
# high as the screen, between black bars.
press F11
wait_for_setting fullscreen=1
black='0 0 0'
picture_in_place() {
  local shot=$E2E_DIR/full-seen.png
  shoot_seen "$shot" 0 0 || return 1
  [ "$(pixel_seen "$shot" 106 400)" = "$black" ] && [ "$(pixel_seen "$shot" 107 400)" != "$black" ] &&
    [ "$(pixel_seen "$shot" 1172 400)" != "$black" ] && [ "$(pixel_seen "$shot" 1173 400)" = "$black" ] &&
    [ "$(pixel_seen "$shot" 640 0)" != "$black" ] && [ "$(pixel_seen "$shot" 640 799)" != "$black" ]
}
wait_until 60 "the picture from x 107 to 1172 between black bars in full screen" picture_in_place
close_launcher
expect_eq "$(exit_status)" 0 "exit status of the menu's launcher"
note "passed"
