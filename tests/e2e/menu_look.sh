#!/usr/bin/env bash
# The main page at 96 and 144 DPI and in a narrowed window: the streaks move
# behind the buttons, the logo, the buttons and the footer keep their order
# (while the window is tall enough), and the footer keeps its place above the
# bottom edge. Run with DROVANE_E2E_KEEP=1 to look at the screenshots.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

# color_rows IMAGE COLOR FUZZ X WIDTH [SHARE]: the rows, top to bottom, in
# which more than SHARE (a fraction; default none) of the pixels of columns X
# to X+WIDTH-1 show COLOR.
color_rows() {
  local height
  height=$(identify -format %h "$1")
  convert "$1" -crop "${5}x${height}+$4+0" +repage -fuzz "$3%" -fill black -opaque "$2" \
    -fuzz 0 -fill white +opaque black -colorspace gray -scale "1x$height!" -depth 8 txt:- |
    awk -F'[,:() ]+' -v share="${6:-0}" 'NR > 1 && $4 < 255 * (1 - share) {print $2}'
}

# differing_pixels A B X Y WIDTH HEIGHT: how many pixels of the rectangle differ.
differing_pixels() {
  local area="${5}x${6}+$3+$4"
  convert "$1" -crop "$area" +repage "$E2E_DIR/part-a.png"
  convert "$2" -crop "$area" +repage "$E2E_DIR/part-b.png"
  # compare reports the count on standard error, and fails when images differ.
  compare -metric AE -fuzz 1% "$E2E_DIR/part-a.png" "$E2E_DIR/part-b.png" null: 2>&1 || true
}

# streaks_moved SHOT FIRST LEFT HEIGHT: over 100 pixels of the LEFT x HEIGHT
# rectangle in the top left corner differ between SHOT and FIRST.
streaks_moved() {
  local moved
  moved=$(differing_pixels "$2" "$1" 0 0 "$3" "$4")
  e2e_seen="$moved pixels changed"
  ((moved > 100))
}

# check_main_page NAME SCALE ORDERED: two shots of the main page as presented
# now, SCALE being the interface scale; ORDERED says whether the buttons must
# stay clear of the footer.
check_main_page() {
  local name=$1 s=$2 ordered=$3 size width height
  size=$(render_size)
  width=${size%x*} height=${size#*x}
  local first=$E2E_DIR/$name-1.png second=$E2E_DIR/$name-2.png
  shoot_render "$first"

  # Left of the buttons the streaks move; the buttons themselves hide them.
  local left=$(awk -v w="$width" -v s="$s" 'BEGIN { printf "%d", w / 2 - 200 * s }')
  shoot_until 30 "$name: streaks moving (over 100 pixels changed left of the buttons)" "$second" \
    streaks_moved "$first" "$left" "$height"

  local column=$(awk -v w="$width" -v s="$s" 'BEGIN { printf "%d %d", w / 2 - 150 * s, 20 * s }')
  local button_rows=$(color_rows "$first" 'rgb(54,56,64)' 2 $column 0.5)
  [ -n "$button_rows" ] || fail "$name: no buttons found"
  local buttons_top=$(head -n1 <<<"$button_rows") buttons_bottom=$(tail -n1 <<<"$button_rows")
  local inside=$(differing_pixels "$first" "$second" ${column% *} "$buttons_top" ${column#* } 40)
  expect_eq "$inside" 0 "$name: pixels changing inside the first button"

  local title_bottom=$(color_rows "$first" "$title_red" 10 0 "$width" | tail -n1)
  # The footer's first characters stand left of the buttons, in the last 100 s rows.
  local footer_column=$(awk -v w="$width" -v s="$s" 'BEGIN { printf "%d %d", w / 2 - 195 * s, 30 * s }')
  local footer_top=$(color_rows "$first" 'rgb(163,166,179)' 6 $footer_column |
    awk -v from="$(awk -v h="$height" -v s="$s" 'BEGIN { print h - 100 * s }')" '$1 >= from' | head -n1)
  [ -n "$footer_top" ] || fail "$name: no footer found"
  note "$name: ${width}x$height, title down to row $title_bottom, buttons rows $buttons_top-$buttons_bottom, footer from row $footer_top"

  ((title_bottom < buttons_top)) || fail "$name: the title reaches into the buttons"
  if [ "$ordered" = ordered ]; then
    ((buttons_bottom < footer_top)) || fail "$name: the buttons reach into the footer"
  fi
  # The footer's line starts 70 s above the bottom, below a gap of 18 s and the item spacing of 4 s.
  local offset=$(awk -v f="$footer_top" -v h="$height" -v s="$s" 'BEGIN { printf "%d", f - (h - 48 * s) }')
  ((offset >= 0 && offset <= 6)) || fail "$name: the footer starts $offset pixels off its place"
}

start_on_menu
check_main_page scale-1 1 ordered

# Narrower by dragging the frame's right edge: the render area stays 4:3, so shorter too.
frame=$(frame_window)
eval "$(xdotool getwindowgeometry --shell "$frame" | grep -E '^(WIDTH|X|Y)=')"
edge=$((X + WIDTH - 2))
frame_width_is() { [ "$(window_geometry "$frame" | cut -dx -f1)" = "$1" ]; }
# While the edge is held the launcher draws nothing; the frame follows the pointer.
xdotool mousemove "$edge" $((Y + 300)) mousedown 1 mousemove $((edge - 180)) $((Y + 300))
wait_until 20 "the frame following the dragged edge" frame_width_is $((WIDTH - 180))
xdotool mousemove $((edge - 366)) $((Y + 300))
wait_until 20 "the frame following the dragged edge further" frame_width_is $((WIDTH - 366))
xdotool mouseup 1
wait_until 20 "a narrower render area" render_size_is 594x445
park_pointer
wait_for_input_handled 1
check_main_page narrow 1 overlapping
close_launcher
expect_eq "$(exit_status)" 0 "exit status"

wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f
start_on_menu
check_main_page scale-1.5 1.5 ordered
close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
