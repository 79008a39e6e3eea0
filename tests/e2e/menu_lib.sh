# Helpers of the menu's end-to-end tests, on top of lib.sh (source that first).
# Every test starts from a finished build (lay_out_finished_build), so the
# launcher opens on the menu. Points are given in the 960x720 render area of a
# 96-DPI window.

# wheel_down X Y COUNT: mouse wheel turns over a point of the render area.
wheel_down() {
  local frame
  frame=$(frame_window)
  # shellcheck disable=SC2046
  xdotool mousemove --window "$frame" $(render_point "$1" "$2") click --repeat "$3" 5
}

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

# render_reads REGEX: a fresh screenshot shows text matching REGEX; what
# tesseract read is left in e2e_seen.
render_reads() {
  e2e_seen=$(read_render "$E2E_DIR/poll.png" 2>/dev/null)
  grep -qE "$1" <<<"$e2e_seen"
}

# wait_for_text REGEX [LIMIT]: a presented frame shows text matching REGEX.
wait_for_text() { wait_until "${2:-60}" "text '$1' on screen" render_reads "$1"; }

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

nav_frame_around() {
  local pixels
  pixels=$(nav_frame_pixels "$1" "$2")
  e2e_seen="$pixels orange pixels"
  [ -n "$pixels" ] && ((pixels > 400))
}

# wait_for_nav_frame SHOT WHAT CENTRE_Y [OTHER_CENTRE_Y...]: shoots the render
# area into SHOT until the navigation frame is around the button centred on
# CENTRE_Y; it must then be around none of the others.
wait_for_nav_frame() {
  local shot=$1 what=$2 focused=$3 other pixels
  shift 3
  shoot_until 30 "$what: a navigation frame around the button at y $focused" "$shot" nav_frame_around "$focused"
  for other in "$@"; do
    pixels=$(nav_frame_pixels "$shot" "$other")
    ((pixels < 40)) || fail "$what: a navigation frame around the button at y $other too ($pixels orange pixels)"
  done
}
