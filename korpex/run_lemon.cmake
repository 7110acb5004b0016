# Runs lemon on one grammar (cmake -P, from korpex_lemon_grammar) and fails
# the build when lemon reports an error or any parsing conflict: an LALR(1)
# conflict would be resolved silently, and the grammar must have none. A
# failed run leaves no generated file behind, so the next build runs lemon
# again.
#
# Variables: LEMON, TEMPLATE, OUTDIR, GRAMMAR, PARSER, TOKENS.
execute_process(
  COMMAND ${LEMON} -q -T${TEMPLATE} -d${OUTDIR} ${GRAMMAR}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR errors MATCHES "conflict" OR output MATCHES "conflict")
  file(REMOVE ${PARSER} ${TOKENS})
  message(FATAL_ERROR "lemon failed on ${GRAMMAR} (exit status ${status}):\n${output}${errors}")
endif()
