# End-to-end tests of the disc-image and build screens. Each script drives the
# real Drovane.exe under Wine, with an X server and a Wine prefix of its own;
# one at a time, as each launcher keeps several cores busy drawing.
foreach(script disc_screen browse build_success build_failure)
  add_test(NAME e2e_${script} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh)
  set_tests_properties(e2e_${script} PROPERTIES LABELS display RESOURCE_LOCK display TIMEOUT 300 ENVIRONMENT
    "DROVANE_BUILD=${CMAKE_BINARY_DIR};DROVANE_EXE=$<TARGET_FILE:Drovane>;DROVANE_EXIT_RUNNER=$<TARGET_FILE:exit_status_runner>")
endforeach()
