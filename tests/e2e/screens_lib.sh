# Helpers of the disc-image and build screen tests, on top of lib.sh: tools,
# and the text and colours read back from shots of the render area (at scale 1).

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# How the launcher draws the text these tests read, as "R G B".
white='242 242 245'
grey='163 166 179'
orange='255 140 15'
error_red='255 107 97'

# make_tools SCENARIO: the stand-in pipeline in the test's tools folder, playing
# tests/stand_ins/scenarios/SCENARIO.txt, with the good stand-in game module.
make_tools() {
  DROVANE_BUILD=$DROVANE_BUILD "$e2e_source_root/scripts/make-test-tools" "$E2E_TOOLS" \
    "$e2e_source_root/tests/stand_ins/scenarios/$1.txt" \
    "game.dll=$e2e_stand_ins/standin_game.dll" || fail "make-test-tools $1"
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

# screen_shows SHOT TEXT: TEXT is on the shot, blanks aside.
screen_shows() {
  e2e_seen=$(screen_text "$1")
  text_has_ignoring_blanks "$e2e_seen" "$2"
}

# shoot_showing SHOT TEXT WHAT: shoots the render area into SHOT until it shows TEXT.
shoot_showing() { shoot_until 60 "$3: '$2' on the screen" "$1" screen_shows "$2"; }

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

# shows_word SHOT WORD: tesseract reads WORD on the shot.
shows_word() {
  [ -n "$(word_box "$1" "$2")" ] && return
  e2e_seen=$(screen_text "$1")
  return 1
}

# click_word WORD: shoots the render area until it shows WORD and clicks the middle of it.
click_word() {
  local shot=$E2E_DIR/find-$1.png
  shoot_until 60 "'$1' to click" "$shot" shows_word "$1"
  # shellcheck disable=SC2046
  click $(word_centre "$shot" "$1")
}

# click_path_field: a click into the disc-image screen's path field, which lies
# left of "Browse..." on the same row. Sets browse_x and browse_y, the centre of "Browse...".
click_path_field() {
  local shot=$E2E_DIR/find-path-field.png
  shoot_until 60 "'Browse...' beside the path field" "$shot" shows_word Browse...
  read -r browse_x browse_y < <(word_centre "$shot" Browse...)
  click $((browse_x - 250)) "$browse_y"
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

# line_text SHOT WORD [PERCENT]: the line of small type that holds WORD, read
# on its own and enlarged smoothly (400 % unless given), as long paths in small
# type need it.
line_text() {
  local w h x y out=${1%.png}-line-$2.png
  read -r w h x y < <(word_box "$1" "$2") || fail "no '$2' on the screen; tesseract read: $(screen_text "$1")"
  convert "$1" -crop "$(identify -format %w "$1")x$((h + 10))+0+$((y - 5))" +repage \
    -colorspace gray -negate -resize "${3:-400}%" "$out"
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

regex_literal() { sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1"; }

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
# Tesseract now and then adds or drops a digit at one enlargement (a CI run
# read 122729 as 1227239), so the line is read at up to three.
expect_log_path() {
  local line folder percent
  folder=$(regex_literal "$(win_path "${E2E_DIR%.*}")")
  for percent in 400 300 500; do
    line=$(line_text "$1" Full "$percent" | squeeze)
    grep -qE -- "^Fulllog:$folder"'\.[^\\]+\\data\\logs\\'"$2\$" <<<"${line%|}" && return
  done
  fail "$3: no 'Full log: ' line naming $2; tesseract read: $line"
}
