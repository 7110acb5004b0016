# Runs nubo-render on a page and compares its detailed tree dump with a
# golden file: cmake -DRENDER=... -DPAGE=... -DGOLDEN=... -DOUT=... [-DSCALE=2] -P render_compare.cmake
if(NOT SCALE)
  set(SCALE 1)
endif()
execute_process(COMMAND ${RENDER} --details --width 400 --scale ${SCALE} ${PAGE} ${OUT}
  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
file(READ ${GOLDEN} expected)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nubo-render failed (${status}):\n${dump}")
endif()
if(NOT dump STREQUAL expected)
  message(FATAL_ERROR "nubo-render's dump of ${PAGE} differs from ${GOLDEN}:\n${dump}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "nubo-render wrote no picture")
endif()
