#!/usr/bin/env bash
# scripts/run on a display, Xorg with the dummy video driver and no window
# manager: the launcher is a top-level window of that display, not a window
# inside Wine's virtual desktop, and its full screen covers the monitor. With
# the sample image already chosen, its first start builds and restarts into
# the menu; scripts/run waits through that restart, returns 0 once the
# launcher is closed and leaves nothing that it started running. Run again
# with another window over the launcher's picture and an xwininfo that fails,
# it says once that the screen does not show the picture, and still waits for
# the close.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_lib.sh"
e2e_setup --no-display
start_dummy_xorg "$E2E_DIR"
run=$E2E_DIR/run
E2E_LOG=$run/data/logs/launcher.log
mkdir -p "$run/data"
printf 'iso=%s\n' "$(win_path "$run/sample.iso")" >"$run/data/settings.ini"

# start_run OUT [LOOK]: scripts/run in the background, saying what it says to
# OUT, looking for the launcher's picture for LOOK seconds (its own 30 unless given).
start_run() {
  run_out=$1
  DROVANE_RUN_FOLDER=$run DROVANE_RUN_LOOK_SECONDS=${2:-30} "$e2e_source_root/scripts/run" >"$run_out" 2>&1 &
  run_pid=$!
}

# run_said TEXT: scripts/run has said TEXT; fails the wait at once when it
# ended without saying it.
run_said() {
  local ended=
  kill -0 "$run_pid" 2>/dev/null || ended=1
  grep -qF "$1" "$run_out" && return
  [ -z "$ended" ] || fail "scripts/run ended without saying '$1'; it said: $(tail -n 3 "$run_out")"
  return 1
}

# close_and_expect_end: closes the launcher as its close button does; then
# scripts/run ends with 0 and leaves nothing running.
close_and_expect_end() {
  WINEPREFIX=$run/wineprefix close_launcher
  wait_until 60 "scripts/run's end" run_said "the launcher has ended"
  wait "$run_pid" || fail "scripts/run ended with status $?"
  expect_none_running "DROVANE_RUN_FOLDER=$run" "after scripts/run"
}

start_run "$E2E_DIR/run.out"

# Setup, the build and the run's own Wine prefix come first.
wait_until 600 "scripts/run seeing the launcher's picture" run_said "Drovane's window shows its picture"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
# The window that the search finds by its name may be gone by the time it is
# read; it is then found and read again.
read_frame_parent() {
  frame_parent=$(xwininfo -tree -id "$(frame_window)" 2>/dev/null | awk '/Parent window id:/ {print $4}')
  [ -n "$frame_parent" ]
}
wait_until 30 "the launcher's window, read by xwininfo" read_frame_parent
expect_eq "$frame_parent" "$root" \
  "parent of the launcher's window"

# The old copy has gone once it has logged its end.
wait_until 120 "the launcher's end after the build" log_line_count_is 1 'launcher exiting'
wait_until 60 "the restarted launcher" log_has 'game prepared'
park_pointer
wait_for_text 'Exit' 60
run_said "the launcher has ended" && fail "scripts/run ended when the launcher restarted"

press F11
wait_until 60 "full screen over the whole 1280x960 monitor" frame_geometry_is 1280x960+0+0
wait_for_text 'Exit' 60

close_and_expect_end

# The lower half of the screen covered, from before the launcher's start on,
# by a window kept above all others: the launcher opens in full screen now
# and lies under it.
xlogo -geometry 1280x480+0+480 &
cover=$(xdotool search --sync --name '^xlogo$' | head -n1)
python3 "$e2e_lib_folder/keep_on_top.py" "$cover" &
keep_on_top=$!
# xwininfo fails as it does when a window vanishes while it walks the tree:
# for scripts/run that only means that it cannot see the picture.
failing=$E2E_DIR/failing-xwininfo
mkdir -p "$failing"
cat >"$failing/xwininfo" <<'EOF'
#!/bin/sh
echo 'X Error of failed request:  BadWindow (invalid Window parameter)' >&2
exit 1
EOF
chmod +x "$failing/xwininfo"
# Under the cover the picture never shows: a shorter look saves the suite the wait.
PATH=$failing:$PATH start_run "$E2E_DIR/run-covered.out" 5

# run_says_it_cannot_see: scripts/run has said that it cannot see the
# picture; fails at once when it saw the picture through the cover.
run_says_it_cannot_see() {
  ! grep -qF "Drovane's window shows its picture" "$run_out" || fail "scripts/run saw the picture through the window over it"
  run_said "does not show Drovane's picture"
}
wait_until 600 "scripts/run saying that it cannot see the picture" run_says_it_cannot_see
kill "$keep_on_top"
WINEPREFIX=$run/wineprefix launcher_runs || fail "no launcher runs once scripts/run has said that it cannot see it"
close_and_expect_end
expect_eq "$(grep -c 'does not show' "$run_out")" 1 "times scripts/run said that it cannot see the picture"
! grep -F 'X Error' "$run_out" || fail "scripts/run passed on the failing xwininfo's error"
note "passed"
