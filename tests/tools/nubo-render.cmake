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
endif()
