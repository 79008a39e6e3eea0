#!/usr/bin/env bash
# What a person sees on a real X server (Xorg with the dummy video driver and
# Mesa's software renderer), read from the root window rather than from the
# offscreen window Wine draws the render window into: the disc screen, the
# menu, a click where the screen shows "About", and full screen on a wide
# screen with the picture at its letterboxed place between black bars.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup --no-display

start_dummy_xorg "$E2E_DIR"

# The frame window's place on the screen: sets X, Y, WIDTH and HEIGHT.
frame_place() {
  local frame
  frame=$(frame_window)
  [ -n "$frame" ] || return 1
  eval "$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ {print "Y=" $4}
    /Width:/ {print "WIDTH=" $2} /Height:/ {print "HEIGHT=" $2}')"
}

# pixel_seen IMAGE X Y: "R G B" of one pixel.
pixel_seen() { convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)] %[fx:int(255*p{'"$2,$3"'}.g)] %[fx:int(255*p{'"$2,$3"'}.b)]' info:; }

# shoot_render reads the root window: what the screen shows at the render
# window's place, not Wine's offscreen copy.
start_launcher
wait_for_launcher_window
wait_for_text 'To begin, choose your Drovane' 60
expect_each_match "$e2e_seen" 'The game is rebuilt from your own disc'
expect_logo "$E2E_DIR/poll.png" "disc screen on the screen"
close_launcher
expect_eq "$(exit_status)" 0 "exit status of the disc screen's launcher"

# The menu on a wider screen, so that full screen has bars at both sides.
wine_reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f
lay_out_finished_build standin_game.dll
start_launcher
wait_for_launcher_window
park_pointer
wait_for_text 'Exit' 60
expect_each_match "$e2e_seen" 'Play Game' 'Options' 'About'
expect_logo "$E2E_DIR/poll.png" "menu on the screen"

# A click where the screen shows "About" opens the About page.
click $button_x $about_button_y
wait_for_text 'About Recompilation' 60

# Full screen on 1280 x 800: the 4:3 picture, 1066 wide from x = 107 and as
# high as the screen, between black bars.
press F11
wait_for_setting fullscreen=1
black='0 0 0'
picture_in_place() {
  local shot=$E2E_DIR/full-seen.png X Y WIDTH HEIGHT
  frame_place || return 1
  capture_window "$(xwininfo -root | awk '/Window id:/ {print $4}')" |
    convert xwd:- -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$shot" || return 1
  [ "$(pixel_seen "$shot" 106 400)" = "$black" ] && [ "$(pixel_seen "$shot" 107 400)" != "$black" ] &&
    [ "$(pixel_seen "$shot" 1172 400)" != "$black" ] && [ "$(pixel_seen "$shot" 1173 400)" = "$black" ] &&
    [ "$(pixel_seen "$shot" 640 0)" != "$black" ] && [ "$(pixel_seen "$shot" 640 799)" != "$black" ]
}
wait_until 60 "the picture from x 107 to 1172 between black bars in full screen" picture_in_place
close_launcher
expect_eq "$(exit_status)" 0 "exit status of the menu's launcher"
note "passed"
