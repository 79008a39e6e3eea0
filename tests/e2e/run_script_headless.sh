#!/usr/bin/env bash
# scripts/run as the README gives it, without a display, twice in one run
# folder, the second time over all that the first one left there: each run
# ends with status 0, a screenshot of the disc screen, the launcher closed as
# its close button closes it and its log named, and leaves nothing that it
# started running (launcher, Wine server, X server).
source "$(dirname "$0")/screens_lib.sh"
e2e_setup --no-display
run=$E2E_DIR/run
E2E_LOG=$run/data/logs/launcher.log

for pass in 1 2; do
  out=$E2E_DIR/run-$pass.out
  DROVANE_RUN_FOLDER=$run "$e2e_source_root/scripts/run" >"$out" 2>&1 ||
    fail "scripts/run, run $pass: status $?; it said: $(tail -n 3 "$out")"
  grep -qxF "run: the launcher has ended; its log: $E2E_LOG" "$out" || fail "run $pass: no line naming the log"
  ! grep -E 'FAIL|X connection' "$out" || fail "run $pass: failures or broken X connections in its output"
  expect_none_running "DROVANE_RUN_FOLDER=$run" "after run $pass"
  expect_eq "$(count_log_lines 'launcher exiting')" "$pass" "'launcher exiting' lines after run $pass"
  shot=$E2E_DIR/screenshot-$pass.png
  cp "$run/screenshot.png" "$shot"
  screen_shows "$shot" "To begin, choose your Drovane (USA) Xbox disc image (.iso)." ||
    fail "run $pass: no disc screen in the screenshot; tesseract read: $e2e_seen"
  rm "$run/screenshot.png"
done
note "passed"
