# mqlrun: runs MQL files (or standard input) through the engine's facade and
# prints the results; the driver of the golden tests under tests/mql.
add_executable(mqlrun ${CMAKE_CURRENT_LIST_DIR}/mqlrun.cpp)
target_link_libraries(mqlrun PRIVATE korpex)

# A read() that fails midway through one file, preloaded into mqlrun by its
# tests.
add_library(failing_read MODULE ${CMAKE_CURRENT_LIST_DIR}/failing_read.cpp)
target_link_libraries(failing_read PRIVATE ${CMAKE_DL_LIBS})

# mqlrun whose allocations are refused on request between two of its files
# (refuse_after_read.cpp), for the tests of a stop there.
add_executable(mqlrun_refusing ${CMAKE_CURRENT_LIST_DIR}/mqlrun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refuse_after_read.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/refusing_allocator.cpp)
target_include_directories(mqlrun_refusing PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(mqlrun_refusing PRIVATE korpex ${CMAKE_DL_LIBS})
