# End-to-end runs of the game host: the real Drovane.exe on a finished build
# whose game module is a stand-in. Each script starts its own X server and
# works in its own copy of the Wine prefix, so they may run side by side.
foreach(script game_autoplay game_autoplay_values game_run_returns game_prepare_fails game_pending_puts)
  add_test(NAME e2e_${script} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh)
  set_tests_properties(e2e_${script} PROPERTIES
    LABELS display
    TIMEOUT 300
    ENVIRONMENT "DROVANE_BUILD=${CMAKE_BINARY_DIR};DROVANE_EXE=$<TARGET_FILE:Drovane>;DROVANE_EXIT_RUNNER=${CMAKE_BINARY_DIR}/tests/stand_ins/exit_status_runner.exe")
endforeach()
