# End-to-end runs of the menu screen, each from a finished build laid out by the script.
foreach(name menu_main menu_options menu_fullscreen menu_about menu_saves_dialog menu_rebuild menu_look)
  add_test(NAME e2e_${name} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${name}.sh)
  set_tests_properties(e2e_${name} PROPERTIES ENVIRONMENT "${e2e_environment}" TIMEOUT 300
    LABELS display RESOURCE_LOCK display)
endforeach()
