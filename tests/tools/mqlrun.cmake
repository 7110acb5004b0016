# mqlrun: runs MQL files (or standard input) through the engine's facade and
# prints the results; the driver of the golden tests under tests/mql.
add_executable(mqlrun ${CMAKE_CURRENT_LIST_DIR}/mqlrun.cpp)
target_link_libraries(mqlrun PRIVATE korpex)
