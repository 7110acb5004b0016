# nubo-render: lays a page out, paints it into a PNG and dumps its cell tree.
# Its dump and painting code is a library of its own, which the engine's
# tests use on hand-built cell trees.
if(TARGET nubohtml)
  add_library(nubo_render_support STATIC ${CMAKE_CURRENT_LIST_DIR}/nubo-render/page_dump.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nubo-render/page_build.cpp)
  target_include_directories(nubo_render_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/nubo-render)
  target_link_libraries(nubo_render_support PUBLIC nubohtml)

  add_executable(nubo-render ${CMAKE_CURRENT_LIST_DIR}/nubo-render/nubo_render_main.cpp)
  target_link_libraries(nubo-render PRIVATE nubo_render_support)
  # Sanitized, the tool carries the toolkit's leak suppressions of the
  # engine's tests, so that it runs by hand as it runs under the tests.
  if(VORMINDEL_SANITIZE)
    set(nubo_render_supp ${PROJECT_SOURCE_DIR}/tests/nubo/toolkit.lsan.supp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${nubo_render_supp})
    file(READ ${nubo_render_supp} NUBO_RENDER_SUPPRESSIONS)
    file(RELATIVE_PATH NUBO_RENDER_SUPPRESSIONS_FILE ${PROJECT_SOURCE_DIR} ${nubo_render_supp})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/nubo-render/lsan_defaults.cpp.in
                   ${CMAKE_CURRENT_BINARY_DIR}/nubo_render_lsan_defaults.cpp @ONLY)
    target_sources(nubo-render PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/nubo_render_lsan_defaults.cpp)
  endif()
endif()
