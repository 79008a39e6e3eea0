#!/usr/bin/env bash
# A font file that does not hold a usable font is passed over, never a crash:
# a damaged first candidate gives way to the next one, and a damaged title
# font spoils every candidate, so the built-in font draws the logo.
source "$(dirname "$0")/lib.sh"
e2e_setup
fonts=$WINEPREFIX/drive_c/windows/Fonts

# The fonts atlas is built with the first frame: a launcher that fails there
# ends before any frame is seen.
drawn_or_ended() { test -s "$E2E_DIR/status" || render_pixel_is_clear_color; }

# shoot_logo CASE: starts the launcher, takes its first screen to CASE.png and closes it.
shoot_logo() {
  start_launcher
  wait_until 120 "$1: a frame or the launcher's end" drawn_or_ended
  [ -s "$E2E_DIR/status" ] && fail "$1: the launcher ended before its first frame, status $(exit_status)"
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
  python3 "$e2e_lib_folder/crafted_font.py" "$kind" "$fonts/tahoma.ttf" "$fonts/segoeuib.ttf"
  shoot_logo "$kind-segoeuib"
  expect_title "$kind-segoeuib" "$tahomabd_title" tahomabd.ttf
  mv "$fonts/segoeuib.ttf" "$fonts/ariblk.ttf"
  shoot_logo "$kind-ariblk"
  expect_title "$kind-ariblk" "$builtin_title" "the built-in font"
  rm -f "$fonts/ariblk.ttf"
done

# A font whose pictures fill an atlas taller than a texture can be, at 144 DPI:
# the launcher goes on with the built-in font.
python3 "$e2e_lib_folder/crafted_font.py" huge-boxes "$fonts/tahoma.ttf" "$fonts/segoeuib.ttf"
wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f
shoot_logo huge-boxes-segoeuib
height=$(title_red_height "$E2E_DIR/huge-boxes-segoeuib.png")
# The built-in font at 13 x 1.5 pixels (too small and too tightly haloed at
# this size for tesseract to read the logo every time).
((height > 0 && height < 20)) || fail "huge-boxes segoeuib.ttf: the logo is $height px high; expected the built-in font"
note "passed"
