# Helpers of the menu's end-to-end tests, on top of lib.sh (source that first).
# Every test starts from a finished build, so the launcher opens on the menu.
# Points are given in the 960x720 render area of a 96-DPI window.

e2e_stand_ins=$DROVANE_BUILD/tests/stand_ins

# make_disc_image PATH: a sparse image that carries the Xbox disc magic at 0x10000.
make_disc_image() {
  truncate -s 1M "$1"
  printf 'MICROSOFT*XBOX*MEDIA' | dd of="$1" bs=1 seek=$((0x10000)) conv=notrunc status=none
}

# lay_out_finished_build MODULE: a tools folder with its VERSION, a disc
# image, the settings that point at it, and a work folder as a finished build
# of that image leaves it, with MODULE (from the stand-ins) as the game.
# Sets E2E_WORK.
lay_out_finished_build() {
  mkdir -p "$E2E_TOOLS"
  printf 'stand-in 1\n' >"$E2E_TOOLS/VERSION"
  make_disc_image "$E2E_DIR/game.iso"
  local iso
  iso=$(win_path "$E2E_DIR/game.iso")
  E2E_WORK=$E2E_DATA/work
  mkdir -p "$E2E_WORK/build" "$E2E_WORK/stamps"
  printf 'iso=%s\nversion=stand-in 1\n' "$iso" >"$E2E_WORK/ready.txt"
  printf '{}\n' >"$E2E_WORK/stamps/build.json"
  cp "$e2e_stand_ins/$1" "$E2E_WORK/build/drovane_game.dll"
  write_settings "iso=$iso"
}

settings_has() { grep -qx "$1" "$E2E_DATA/settings.ini"; }

# wait_for_setting LINE: the settings file holds LINE.
wait_for_setting() { wait_until 20 "settings.ini line '$1'" settings_has "$1"; }

# click_window WINDOW X Y: a left click at a point of an X window. The
# pointer rests there for a moment, then moves by one pixel right before the
# press: Dear ImGui forgets where the pointer is whenever the window loses the
# keyboard focus, which focus changes on a busy machine can cause meanwhile.
click_window() {
  xdotool mousemove --window "$1" "$2" "$3"
  settle
  xdotool mousemove --window "$1" "$2" $(($3 + 1)) click 1
}

# click_frame X Y: a click at a point of the frame window's client area,
# which lies inside a 4-pixel border and a 23-pixel title bar while windowed.
click_frame() {
  local frame
  frame=$(frame_window)
  xdotool windowfocus --sync "$frame"
  click_window "$frame" $(($1 + 4)) $(($2 + 23))
}

# wheel_down X Y COUNT: mouse wheel turns over a point of the client area.
wheel_down() {
  local frame
  frame=$(frame_window)
  xdotool mousemove --window "$frame" $(($1 + 4)) $(($2 + 23)) click --repeat "$3" 5
}

# A short settle after input, so the next presented frame shows its effect.
settle() { sleep 0.3; }

# Keeps the pointer off the launcher, so no button shows as hovered.
park_pointer() { xdotool mousemove 1279 959; }

# read_render SHOT: what tesseract reads in a fresh screenshot of the render
# area: once negated for the small grey text on the dark background, once
# cut at a threshold for the labels on the grey buttons.
read_render() {
  shoot_render "$1"
  ocr_dark "$1"
  local cut=${1%.png}-cut.png
  convert "$1" -colorspace gray -threshold 60% -negate "$cut"
  ocr "$cut"
}

# ocr_region IMAGE X Y W H: the one line of light text in the rectangle, enlarged.
ocr_region() {
  local part=${1%.png}-part.png
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 60% -negate -scale 300% "$part"
  tesseract "$part" - --psm 7 2>/dev/null
}

e2e_seen_text=
render_reads() {
  e2e_seen_text=$(read_render "$E2E_DIR/poll.png" 2>/dev/null)
  grep -qE "$1" <<<"$e2e_seen_text"
}

# wait_for_text REGEX [LIMIT]: a presented frame shows text matching REGEX.
wait_for_text() {
  local limit=${2:-30} deadline
  deadline=$((SECONDS + limit))
  until render_reads "$1"; do
    ((SECONDS < deadline)) || fail "text '$1' not on screen within ${limit}s; tesseract read: $e2e_seen_text"
    sleep 0.2
  done
}

# expect_text TEXT REGEX...: each REGEX matches somewhere in TEXT.
expect_text() {
  local text=$1 regex
  shift
  for regex in "$@"; do
    grep -qE "$regex" <<<"$text" || fail "'$regex' not read; tesseract read: $text"
  done
}

# The main page is up once its last button is drawn.
wait_for_main_page() { wait_for_text 'Exit' 60; }

# Starts the launcher on a laid-out finished build and waits for the main page.
start_on_menu() {
  start_launcher
  wait_for_launcher_window
  park_pointer
  wait_for_main_page
}

# Main-page buttons, by the centre of each (320 x 58) at 96 DPI.
play_button_y=296
options_button_y=370
about_button_y=444
exit_button_y=518
button_x=478

# orange_pixels IMAGE X Y W H: how many pixels of the rectangle show the
# orange (1.0, 0.55, 0.06) of the navigation frame.
orange_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz 8% -fill black -opaque 'rgb(255,140,15)' \
    -fuzz 0 -fill white +opaque black -format '%[fx:round((1-mean)*w*h)]' info:
}

# nav_frame_pixels IMAGE CENTRE_Y: the orange in the band around the main
# page's button centred on CENTRE_Y, where the navigation frame is drawn.
nav_frame_pixels() { orange_pixels "$1" $((button_x - 168)) $(($2 - 35)) 336 70; }

# expect_nav_frame IMAGE WHAT CENTRE_Y [OTHER_CENTRE_Y...]: the frame is
# around the first button and around none of the others.
expect_nav_frame() {
  local image=$1 what=$2 focused=$3 pixels
  shift 3
  pixels=$(nav_frame_pixels "$image" "$focused")
  ((pixels > 400)) || fail "$what: no navigation frame around the button at y $focused ($pixels orange pixels)"
  for other in "$@"; do
    pixels=$(nav_frame_pixels "$image" "$other")
    ((pixels < 40)) || fail "$what: a navigation frame around the button at y $other too ($pixels orange pixels)"
  done
}
