# Helpers of the disc-image and build screen tests, on top of lib.sh: disc
# images and tools, clicks and keys, and the text and colours read back from
# shots of the render area (at scale 1).

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# How the launcher draws the text these tests read, as "R G B".
white='242 242 245'
grey='163 166 179'
orange='255 140 15'
error_red='255 107 97'

# make_disc_image FILE: a sparse file with the Xbox disc magic where the volume
# descriptor of an image of the game partition alone lies.
make_disc_image() {
  mkdir -p "$(dirname "$1")"
  truncate -s 1M "$1"
  printf 'MICROSOFT*XBOX*MEDIA' | dd of="$1" bs=1 seek=$((0x10000)) conv=notrunc status=none
}

# make_tools SCENARIO: the stand-in pipeline in the test's tools folder, playing
# tests/stand_ins/scenarios/SCENARIO.txt, with the good stand-in game module.
make_tools() {
  DROVANE_BUILD=$DROVANE_BUILD "$e2e_source_root/scripts/make-test-tools" "$E2E_TOOLS" \
    "$e2e_source_root/tests/stand_ins/scenarios/$1.txt" \
    "game.dll=$DROVANE_BUILD/tests/stand_ins/standin_game.dll" || fail "make-test-tools $1"
}

# click X Y: a left click on the point (X,Y) of the render area, which fills the
# frame's client area below the title bar and inside the side borders.
click() {
  local frame fw fh rw rh border top
  frame=$(frame_window)
  [ -n "$frame" ] || fail "no frame window to click in"
  IFS=x read -r fw fh < <(window_geometry "$frame" | cut -d+ -f1)
  IFS=x read -r rw rh < <(render_size)
  border=$(((fw - rw) / 2))
  top=$((fh - rh - border))
  # The pointer then leaves the widget: a lit button is harder to read.
  xdotool mousemove --window "$frame" $(($1 + border)) $(($2 + top)) click 1 \
    mousemove --window "$frame" $((border + 2)) $((top + 2))
  # The frame after the click has to be drawn before a shot can show it.
  sleep 0.3
}

# type_text TEXT: keys typed into the focused widget of the launcher.
type_text() {
  xdotool windowfocus --sync "$(frame_window)" type --delay 20 "$1"
  sleep 0.3
}

# readable SHOT: the shot prepared for tesseract, light text on dark made dark
# on light and enlarged; prints the new file's name.
readable() {
  local out=${1%.png}-readable.png
  convert "$1" -colorspace gray -negate -scale 200% "$out"
  echo "$out"
}

# words SHOT: tesseract's words in a shot, one a line with its box (its tsv
# output, boxes in the enlarged image); read once for each version of the shot.
words() {
  local tsv=${1%.png}-words.tsv
  [ "$tsv" -nt "$1" ] || tesseract "$(readable "$1")" - tsv >"$tsv" 2>/dev/null
  cat "$tsv"
}

# screen_text SHOT: all the text tesseract reads in a shot, line by line.
screen_text() {
  words "$1" | awk -F'\t' '$1 == 5 && $12 !~ /^ *$/ {
      key = $3 "." $4 "." $5
      if (key != last) { if (line != "") print line; line = $12; last = key } else line = line " " $12 }
    END { if (line != "") print line }'
}

# text_below SHOT WORD: what tesseract reads below the line that holds WORD.
text_below() { screen_text "$1" | sed -n "/$2/,\$p" | tail -n +2; }

# word_box SHOT WORD: "W H X Y", the box in the render area of the first word
# tesseract reads as WORD; empty when there is none.
word_box() {
  words "$1" | awk -F'\t' -v word="$2" '$1 == 5 && $12 == word {
    printf "%d %d %d %d\n", $9 / 2, $10 / 2, $7 / 2, $8 / 2; exit }'
}

# word_centre SHOT WORD: "X Y", the centre of that box.
word_centre() {
  local w h x y
  read -r w h x y < <(word_box "$1" "$2") || return 0
  echo "$((x + w / 2)) $((y + h / 2))"
}

# click_word WORD: shoots the render area and clicks the middle of WORD on it.
click_word() {
  local shot=$E2E_DIR/find-$1.png position
  shoot_render "$shot"
  position=$(word_centre "$shot" "$1")
  [ -n "$position" ] || fail "no '$1' on the screen; tesseract read: $(screen_text "$shot")"
  # shellcheck disable=SC2086
  click $position
}

# field_text SHOT: the text in the disc-image screen's path field, read inside
# the field's border (left of "Browse..."), where tesseract reads it more
# surely than among the rest of the screen.
field_text() {
  local x y out=${1%.png}-field.png
  read -r x y < <(word_centre "$1" Browse...) || fail "no Browse... on the screen; tesseract read: $(screen_text "$1")"
  convert "$1" -crop "500x30+$((x - 575))+$((y - 15))" +repage "$out"
  tesseract "$(readable "$out")" - --psm 7 2>/dev/null
}

# line_text SHOT WORD: the line of small type that holds WORD, read on its own
# and enlarged smoothly, as long paths in small type need it.
line_text() {
  local w h x y out=${1%.png}-line-$2.png
  read -r w h x y < <(word_box "$1" "$2") || fail "no '$2' on the screen; tesseract read: $(screen_text "$1")"
  convert "$1" -crop "$(identify -format %w "$1")x$((h + 10))+0+$((y - 5))" +repage \
    -colorspace gray -negate -resize 400% "$out"
  tesseract "$out" - --psm 7 2>/dev/null
}

# word_color SHOT WORD: "R G B", the brightest pixel in WORD's box, where a
# stroke covers the pixel wholly; empty when tesseract finds no such word.
word_color() {
  local w h x y
  read -r w h x y < <(word_box "$1" "$2") || return 0
  convert "$1" -crop "${w}x$h+$x+$y" +repage -depth 8 txt:- |
    awk 'NR > 1 { split($2, c, /[(),]/); sum = c[2] + c[3] + c[4]
        if (sum > best) { best = sum; color = c[2] " " c[3] " " c[4] } }
      END { print color }'
}

# Text as compared here: tesseract's spacing around backslashes and dots varies.
squeeze() { tr -d ' \n'; }

regex_literal() { sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1"; }

# expect_text TEXT EXPECTED WHAT: EXPECTED appears in TEXT, blanks aside.
expect_text() {
  grep -qF -- "$(squeeze <<<"$2")" <<<"$(squeeze <<<"$1")" || fail "$3: no '$2' in: $1"
}

# expect_no_text TEXT UNEXPECTED WHAT
expect_no_text() {
  ! grep -qF -- "$(squeeze <<<"$2")" <<<"$(squeeze <<<"$1")" || fail "$3: '$2' should not be in: $1"
}

# expect_word_color SHOT WORD COLOR WHAT: WORD is drawn in COLOR ("R G B").
# Small type may cover no pixel wholly, so the brightest pixel may lie part of
# the way from the background (15 15 20) to COLOR: at least 4/5 of the way,
# and on that line within 4 per channel.
expect_word_color() {
  local seen
  seen=$(word_color "$1" "$2")
  [ -n "$seen" ] || fail "$4: no '$2' on the screen; tesseract read: $(screen_text "$1")"
  awk -v a="$seen" -v b="$3" 'BEGIN { split(a, x, " "); split(b, e, " "); split("15 15 20", g, " ")
    for (i = 1; i <= 3; i++) if (e[i] - g[i] > e[k] - g[k]) k = i
    f = (x[k] - g[k]) / (e[k] - g[k])
    if (f < 0.8) exit 1
    for (i = 1; i <= 3; i++) { d = x[i] - (g[i] + f * (e[i] - g[i])); if (d > 4 || d < -4) exit 1 } }' ||
    fail "$4: '$2' is drawn in $seen, not $3"
}

# expect_log_path SHOT NAME WHAT: the failure view's "Full log: " line names the
# build log NAME (a regular expression) in the test's logs folder. The random
# part of the test folder's name is left out: tesseract mixes up l, I and 1 there.
expect_log_path() {
  local line folder
  folder=$(regex_literal "$(win_path "${E2E_DIR%.*}")")
  line=$(line_text "$1" Full | squeeze)
  grep -qE -- "^Fulllog:$folder"'\.[^\\]+\\data\\logs\\'"$2\$" <<<"${line%|}" ||
    fail "$3: no 'Full log: ' line naming $2; tesseract read: $line"
}

# log_count REGEX: how many launcher log lines match.
log_count() {
  local count
  count=$(grep -cE "$1" "$E2E_LOG" 2>/dev/null) || true
  echo "${count:-0}"
}

# log_count_is N REGEX: N launcher log lines match.
log_count_is() { [ "$(log_count "$2")" = "$1" ]; }
