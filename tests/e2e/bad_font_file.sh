#!/usr/bin/env bash
# A font file that does not hold a usable font is passed over, never a crash,
# never minutes of work or gigabytes: a damaged or hostile first candidate
# gives way to the next one, with the first frame as soon as usual, and a
# damaged title font spoils every candidate, so the built-in font draws the
# logo.
source "$(dirname "$0")/lib.sh"
e2e_setup
fonts=$WINEPREFIX/drive_c/windows/Fonts
# Made by the main build, natively, with the font check's fuzz test.
craft=$DROVANE_BUILD/native/craft_font
[ -x "$craft" ] || fail "missing $craft; build first"

# The fonts atlas is built before the first frame: a launcher that fails
# there ends before any frame is seen.
drawn_or_ended() { test -s "$E2E_DIR/status" || render_pixel_is_clear_color; }

# The most memory the running launcher has held (its Linux process's peak
# resident set), in kB.
launcher_peak_kb() {
  local pid
  # The launcher's own command line starts with its path; the exit status
  # runner's names it further on.
  for pid in $(processes_with "WINEPREFIX=$WINEPREFIX" '^"?[A-Z]:[^ ]*\\Drovane\.exe'); do
    awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null && return
  done
  echo 0
}

# shoot_logo CASE: starts the launcher, takes its first screen to CASE.png and
# closes it. Leaves in first_frame the seconds from the start to the first
# frame, and in peak_kb the launcher's peak memory by then.
shoot_logo() {
  local started
  started=$(date +%s.%N)
  start_launcher
  wait_until 120 "$1: a frame or the launcher's end" drawn_or_ended
  first_frame=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  [ -s "$E2E_DIR/status" ] && fail "$1: the launcher ended before its first frame, status $(exit_status)"
  peak_kb=$(launcher_peak_kb)
  shoot_render "$E2E_DIR/$1.png"
  close_launcher
  expect_eq "$(exit_status)" 0 "$1: exit status"
}

# The size of the logo's title as drawn: the same size means the same font.
title_size() { only_color "$1" "$title_red" 15 - | convert - -trim -format '%wx%h' info:; }

# The two pictures a damaged file may lead to: tahomabd.ttf, the first
# candidate in the prefix, draws the title at 96 pixels; with no usable font
# at all the built-in one draws it at 13.
shoot_logo tahomabd
tahomabd_title=$(title_size "$E2E_DIR/tahomabd.png")
usual_title=$tahomabd_title
usual_frame=$first_frame
usual_kb=$peak_kb
height=$(title_red_height "$E2E_DIR/tahomabd.png")
((height > 40)) || fail "tahomabd.ttf: the logo is $height px high; expected a 96-pixel title"

# New files only: the prefix's own fonts are hard links into the build's prefix.
: >"$fonts/ariblk.ttf"
shoot_logo empty-ariblk
builtin_title=$(title_size "$E2E_DIR/empty-ariblk.png")
height=$(title_red_height "$E2E_DIR/empty-ariblk.png")
((height > 0 && height < 20)) || fail "empty ariblk.ttf: the logo is $height px high; expected the 13-pixel built-in font"
expect_logo "$E2E_DIR/empty-ariblk.png" "empty ariblk.ttf"
rm -f "$fonts/ariblk.ttf"

# expect_title CASE EXPECTED WHAT: CASE.png's title is drawn as in EXPECTED's picture.
expect_title() {
  expect_eq "$(title_size "$E2E_DIR/$1.png")" "$2" "$1: the title's size, as $3 draws it"
  expect_logo "$E2E_DIR/$1.png" "$1"
}

head -c 400000 /dev/urandom >"$fonts/segoeuib.ttf"
shoot_logo random-segoeuib
expect_title random-segoeuib "$tahomabd_title" tahomabd.ttf

# Copies of tahoma.ttf damaged inside their tables, each first as the first
# candidate, then as the title font.
for kind in outline-tag table-at-zero cmap-counts; do
  "$craft" "$kind" "$fonts/tahoma.ttf" "$fonts/segoeuib.ttf"
  shoot_logo "$kind-segoeuib"
  expect_title "$kind-segoeuib" "$tahomabd_title" tahomabd.ttf
  mv "$fonts/segoeuib.ttf" "$fonts/ariblk.ttf"
  shoot_logo "$kind-ariblk"
  expect_title "$kind-ariblk" "$builtin_title" "the built-in font"
  rm -f "$fonts/ariblk.ttf"
done

# Hostile outlines and character maps, each made from tahoma.ttf in the shape
# that kept the atlas build busy for minutes or took gigabytes (or, for the
# character map's search, twelve times the slowest real font), two at a time
# as the first two candidates, at 96 and at 192 DPI: the next candidate draws
# the title, the first frame comes about as soon as with the prefix's fonts,
# and the memory stays near it.
for dpi in 96 192; do
  if [ "$dpi" != 96 ]; then
    wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
    shoot_logo "usual-$dpi"
    usual_title=$(title_size "$E2E_DIR/usual-$dpi.png")
    usual_frame=$first_frame
    usual_kb=$peak_kb
  fi
  note "$dpi DPI, the prefix's fonts: first frame after $usual_frame s, peak memory $((usual_kb / 1024)) MiB"
  for pair in outside-box,long-curves many-parts,many-contours large-boxes,short-cut cmap-search,edge-order; do
    "$craft" "${pair%,*}" "$fonts/tahoma.ttf" "$fonts/segoeuib.ttf"
    "$craft" "${pair#*,}" "$fonts/tahoma.ttf" "$fonts/arialbd.ttf"
    shoot_logo "$pair-$dpi"
    note "$dpi DPI, $pair: first frame after $first_frame s, peak memory $((peak_kb / 1024)) MiB"
    expect_title "$pair-$dpi" "$usual_title" tahomabd.ttf
    # Twice as long and then some, to stay steady on a busy machine; the
    # hostile files used to take minutes.
    awk -v t="$first_frame" -v u="$usual_frame" 'BEGIN { exit !(t <= 2 * u + 5) }' ||
      fail "$pair at $dpi DPI: the first frame came after $first_frame s, against $usual_frame s with the prefix's fonts"
    ((peak_kb <= usual_kb + 64 * 1024)) ||
      fail "$pair at $dpi DPI: peak memory $((peak_kb / 1024)) MiB, against $((usual_kb / 1024)) MiB with the prefix's fonts"
    rm -f "$fonts/segoeuib.ttf" "$fonts/arialbd.ttf"
  done
done
note "passed"
