# The lemon step of the build refuses a grammar with a parsing conflict
# (lemon would resolve it silently): run on a grammar with one conflict, it
# fails and shows lemon's count.
set(lemon_check_dir ${CMAKE_CURRENT_BINARY_DIR}/lemon_check)
file(MAKE_DIRECTORY ${lemon_check_dir})
add_test(NAME lemon_step_refuses_conflicts
  COMMAND ${CMAKE_COMMAND} -DLEMON=${LEMON_EXECUTABLE} -DTEMPLATE=${LEMON_TEMPLATE}
          -DOUTDIR=${lemon_check_dir} -DGRAMMAR=${CMAKE_CURRENT_SOURCE_DIR}/conflicting_grammar.y
          -DPARSER=${lemon_check_dir}/conflicting_grammar.c
          -DTOKENS=${lemon_check_dir}/conflicting_grammar.h
          -P ${PROJECT_SOURCE_DIR}/korpex/run_lemon.cmake)
set_tests_properties(lemon_step_refuses_conflicts PROPERTIES
  PASS_REGULAR_EXPRESSION "lemon failed on .*conflicting_grammar.y.*1 parsing conflicts")
