#!/usr/bin/env bash
# The progress bar: a negative progress shows Dear ImGui's moving,
# indeterminate bar under a readable caption; 42 fills 42 % of the bar and 150
# fills it wholly. The stand-in pipeline holds each value until the test has
# seen it and creates the file that lets it go on.
source "$(dirname "$0")/screens_lib.sh"
e2e_setup
make_tools progress_steps
make_disc_image "$E2E_DIR/images/disc.iso"
write_settings "iso=$(win_path "$E2E_DIR/images/disc.iso")"
shot=$E2E_DIR/progress.png
bar=$E2E_DIR/bar.png

# shows_detail TEXT: a fresh shot of the render area shows TEXT on the detail
# line; the bar just above that line is cut out into $bar.
shows_detail() {
  shoot_render "$shot"
  local y
  read -r _ y < <(word_centre "$shot" "$1") || return 1
  convert "$shot" -crop "960x50+0+$((y - 56))" +repage "$bar"
}

# The width in pixels of the bar's orange fill, 0 when there is none.
fill_width() {
  only_color "$bar" "rgb(${orange// /,})" 5 - | convert - -trim -format '%w' info: 2>/dev/null || echo 0
}

caption_readable() {
  shows_detail Waiting &&
    grep -qF "Recompilethegamecode" <<<"$(tesseract "$(readable "$bar")" - --psm 7 2>/dev/null | squeeze)"
}

# Two shots of the bar a moment apart whose orange differs: the bar moves.
bar_moves() {
  shows_detail Waiting || return 1
  only_color "$bar" "rgb(${orange// /,})" 5 "$E2E_DIR/fill-a.png"
  shows_detail Waiting || return 1
  only_color "$bar" "rgb(${orange// /,})" 5 "$E2E_DIR/fill-b.png"
  local differ
  differ=$(compare -metric AE "$E2E_DIR/fill-a.png" "$E2E_DIR/fill-b.png" null: 2>&1) || true
  ((${differ%% *} > 50))
}

# fill_between LOW HIGH DETAIL: the bar under DETAIL is filled LOW to HIGH pixels wide.
fill_between() {
  shows_detail "$3" || return 1
  local fill
  fill=$(fill_width)
  ((fill >= $1 && fill <= $2))
}

start_launcher
wait_for_launcher_window

note "PROGRESS -5"
wait_until 60 "the detail line of the negative progress" shows_detail Waiting
wait_until 30 "the stage's caption on the indeterminate bar" caption_readable
wait_until 30 "the indeterminate bar moving between two shots" bar_moves
cp "$E2E_DIR/fill-a.png" "$E2E_DIR/indeterminate-a.png"
cp "$E2E_DIR/fill-b.png" "$E2E_DIR/indeterminate-b.png"

note "PROGRESS 42"
mkdir -p "$E2E_DATA/work" && touch "$E2E_DATA/work/step-42"
# 618 pixels of fill inside the bar's border at scale 1: 42 % is 260.
wait_until 60 "a bar filled 42 %" fill_between 250 270 Translating
expect_text_ignoring_blanks "$(tesseract "$(readable "$bar")" - --psm 7 2>/dev/null)" "Recompile the game code" "caption at 42 %"

note "PROGRESS 150"
touch "$E2E_DATA/work/step-150"
wait_until 60 "a full bar" fill_between 610 620 last

close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
