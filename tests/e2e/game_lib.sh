# shellcheck shell=bash
# Helpers of the game-host tests, which start the launcher on a build that is
# already done. Sourced after lib.sh.

standin_folder=$DROVANE_BUILD/tests/stand_ins

# game_setup MODULE: e2e_setup, then a disc image, the settings naming it, a
# tools folder with its VERSION, and a work folder whose ready marker matches
# both and whose game module is the stand-in MODULE (a file in the build's stand-ins).
game_setup() {
  e2e_setup

  local module=$standin_folder/$1
  [ -f "$module" ] || fail "missing stand-in game module $module; build first"
  local disc=$E2E_DIR/disc.iso version="stand-in 1"
  printf 'MICROSOFT*XBOX*MEDIA' | dd of="$disc" bs=1 seek=$((0x10000)) conv=notrunc status=none
  truncate -s 1M "$disc"
  write_settings "iso=$(win_path "$disc")"
  printf '%s\n' "$version" >"$E2E_TOOLS/VERSION"
  mkdir -p "$E2E_DATA/work/build"
  printf 'iso=%s\nversion=%s\n' "$(win_path "$disc")" "$version" >"$E2E_DATA/work/ready.txt"
  cp "$module" "$E2E_DATA/work/build/drovane_game.dll"
}

# What the stand-in module recorded: "<game log>.record.txt" in the logs folder.
game_record() { cat "$E2E_DATA"/logs/game-*.log.record.txt 2>/dev/null | tr -d '\r'; }

record_has() { game_record | grep -qxF "$1"; }

# record_value KEY: the last value recorded under KEY.
record_value() { game_record | sed -n "s/^$1=//p" | tail -n1; }

wait_for_record() { wait_until "${2:-60}" "'$1' in the game module's record" record_has "$1"; }

# The first start of Wine in a fresh prefix copy can take long on a busy machine.
wait_for_launcher_start() { wait_for_log 'Drovane launcher' 180; }

log_count() { grep -cE "$1" "$E2E_LOG" || true; }

# ocr_white IMAGE: the text drawn in the interface's white, such as the button captions.
ocr_white() {
  local white=${1%.png}-white.png
  only_color "$1" 'rgb(242,242,245)' 10 "$white"
  ocr "$white"
}

# The speed lines move in every frame, so each capture that differs from all
# before it shows that the launcher presented another frame.
another_frame_seen() {
  local hash
  hash=$(capture_render | md5sum | cut -d' ' -f1) || return 1
  grep -qxF "$hash" "$E2E_DIR/frames" || echo "$hash" >>"$E2E_DIR/frames"
  [ "$(wc -l <"$E2E_DIR/frames")" -ge "$frames_wanted" ]
}

# wait_for_frames N: N different frames seen from now on.
wait_for_frames() {
  frames_wanted=$1
  : >"$E2E_DIR/frames"
  wait_until 30 "$1 different frames presented" another_frame_seen
}

settings_full_screen() { grep -qx 'fullscreen=1' "$E2E_DATA/settings.ini"; }

# ocr_small IMAGE: all text of a screenshot, enlarged so that the small type reads too.
ocr_small() {
  local enlarged=${1%.png}-enlarged.png
  convert "$1" -colorspace gray -negate -scale 300% "$enlarged"
  ocr "$enlarged"
}
