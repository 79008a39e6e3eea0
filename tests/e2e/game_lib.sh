# shellcheck shell=bash
# Helpers of the game-host tests, which start the launcher on a build that is
# already done (lay_out_finished_build). Sourced after lib.sh.

# What the stand-in module recorded: "<game log>.record.txt" in the logs folder.
game_record() { cat "$E2E_DATA"/logs/game-*.log.record.txt 2>/dev/null | tr -d '\r'; }

record_has() { game_record | grep -qxF "$1"; }

# record_value KEY: the last value recorded under KEY.
record_value() { game_record | sed -n "s/^$1=//p" | tail -n1; }

wait_for_record() { wait_until "${2:-60}" "'$1' in the game module's record" record_has "$1"; }

# The first start of Wine in a fresh prefix copy can take long on a busy machine.
wait_for_launcher_start() { wait_for_log 'Drovane launcher' 180; }

# ocr_white IMAGE: the text drawn in the interface's white, such as the button captions.
ocr_white() {
  local white=${1%.png}-white.png
  only_color "$1" 'rgb(242,242,245)' 10 "$white"
  ocr "$white"
}

# ocr_small IMAGE: all text of a screenshot, enlarged so that the small type reads too.
ocr_small() {
  local enlarged=${1%.png}-enlarged.png
  convert "$1" -colorspace gray -negate -scale 300% "$enlarged"
  ocr "$enlarged"
}
