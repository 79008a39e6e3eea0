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

# New files only: the prefix's own fonts are hard links into the build's prefix.
head -c 400000 /dev/urandom >"$fonts/segoeuib.ttf"
shoot_logo random-segoeuib
# tahomabd.ttf, the next candidate, draws the title at 96 pixels.
height=$(title_red_height "$E2E_DIR/random-segoeuib.png")
((height > 40)) || fail "random segoeuib.ttf: the logo is $height px high; expected tahomabd.ttf's 96-pixel title"
expect_logo "$E2E_DIR/random-segoeuib.png" "random segoeuib.ttf"

rm -f "$fonts/segoeuib.ttf"
: >"$fonts/ariblk.ttf"
shoot_logo empty-ariblk
height=$(title_red_height "$E2E_DIR/empty-ariblk.png")
((height > 0 && height < 20)) || fail "empty ariblk.ttf: the logo is $height px high; expected the 13-pixel built-in font"
expect_logo "$E2E_DIR/empty-ariblk.png" "empty ariblk.ttf"
note "passed"
