#!/usr/bin/env bash
# A VENDRALITH_PFIFO_MAX_PENDING_PUTS set where the launcher starts reaches the
# game unchanged: when the module is mapped, at prepare and at run.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
e2e_setup
lay_out_finished_build standin_game.dll

unset STANDIN_GAME_RUN
DROVANE_AUTOPLAY=1 VENDRALITH_PFIFO_MAX_PENDING_PUTS=64 start_launcher
wait_for_launcher_start
wait_for_record 'window=live'
for when in attach system runtime narrow run; do
  expect_eq "$(record_value "$when.VENDRALITH_PFIFO_MAX_PENDING_PUTS")" 64 "pending puts the game saw ($when)"
done
close_launcher
expect_eq "$(exit_status)" 0 "exit status after closing the window"
note "passed"
