# The MQL front end (statement splitter, token scanner, parser) on arbitrary
# bytes: no crash, hang, leak or undefined behaviour. Configure with
# -DVORMINDEL_SANITIZE=ON as well, so that the engine library carries the
# sanitizers; it is built with libFuzzer's coverage hooks here, so that the
# fuzzer sees the front end's branches. Run, for example:
#
#   build-fuzz/tests/fuzz/mql_front_fuzz -max_total_time=600 -dict=tests/fuzz/mql.dict corpus/
target_compile_options(korpex PRIVATE -fsanitize=fuzzer-no-link)
add_executable(mql_front_fuzz ${CMAKE_CURRENT_LIST_DIR}/mql_front_fuzz.cpp)
target_compile_options(mql_front_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g)
target_link_options(mql_front_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(mql_front_fuzz PRIVATE korpex)
