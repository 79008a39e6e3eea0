#!/usr/bin/env bash
# Full-screen switches in a row, by F11 and Alt+Enter in turn: each must reach
# the frame window and the settings file before the next key goes out. A
# launcher that stops answering is counted, ended and started again, so that a
# long run (scripts/stress-fullscreen) tells how many switches were lost.
#   DROVANE_SWITCHES       how many switches (default 30)
#   DROVANE_SWITCH_LIMIT   seconds within which a switch must show (default 20)
source "$(dirname "$0")/lib.sh"
e2e_setup

switches=${DROVANE_SWITCHES:-30}
limit=${DROVANE_SWITCH_LIMIT:-20}
full_screen=1280x960+0+0

fullscreen_setting() { grep -E '^fullscreen=' "$E2E_DATA/settings.ini" 2>/dev/null | tr -d '\r' || true; }

# shows_mode ON: ON (0 or 1) is saved and the frame has the form of that mode.
# The saved setting is the cheaper look, so it comes first: on two busy cores
# every xdotool call counts.
shows_mode() {
  local geometry=$windowed
  [ "$1" = 1 ] && geometry=$full_screen
  [ "$(fullscreen_setting)" = "fullscreen=$1" ] && [ "$(window_geometry "$frame")" = "$geometry" ]
}

# Like wait_until, but a state that never comes is an answer, not the end of the run.
seen_within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The CPU time in milliseconds that this test's launcher has used so far: a
# frozen launcher uses none, a live one draws all the time.
launcher_cpu_ms() {
  local exe proc
  exe=$(win_path "$DROVANE_EXE")
  for proc in /proc/[0-9]*; do
    # Processes that end meanwhile are simply passed over.
    { [ "$(tr -d '\0' <"$proc/cmdline")" = "$exe" ] &&
      tr '\0' '\n' <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      awk -v tick="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / tick)}' "$proc/stat" && return; } 2>/dev/null
  done
  echo 0
}

# The frame keeps its X window through every switch, so it is looked up once.
start_windowed() {
  write_settings iso= fullscreen=0
  start_launcher
  wait_for_launcher_window
  frame=$(frame_window)
  windowed=$(window_geometry "$frame")
}

start_windowed
mode=0 lost=0
for ((i = 1; i <= switches; i++)); do
  key=F11
  ((i % 2)) || key=alt+Return
  xdotool windowfocus --sync "$frame" key "$key"
  mode=$((1 - mode))
  seen_within "$limit" shows_mode "$mode" && continue

  lost=$((lost + 1))
  cpu=$(launcher_cpu_ms)
  sleep 2
  note "switch $i ($key to fullscreen=$mode): not seen within ${limit}s; frame at" \
    "$(window_geometry "$frame"), $(fullscreen_setting); the launcher used" \
    "$(($(launcher_cpu_ms) - cpu)) ms of CPU in the next 2 s; starting it again"
  end_wine_session
  start_wine_session
  start_windowed
  mode=0
done

note "$switches switches, $lost not seen within ${limit}s"
[ "$lost" = 0 ] || fail "$lost of $switches full-screen switches were lost"
close_launcher
expect_eq "$(exit_status)" 0 "exit status"
note "passed"
