# Whole MQL statements executed against a small database with every feature
# kind, restored when an input may have changed it; every file it makes
# stays in a scratch folder of its own. Configure with -DVORMINDEL_SANITIZE=ON
# as well. Run, for example:
#
#   build-fuzz/tests/fuzz/mql_exec_fuzz -max_total_time=1200 -timeout=60 \
#       -dict=tests/fuzz/mql.dict corpus/ tests/fuzz/mql-exec-corpus
target_compile_options(korpex PRIVATE -fsanitize=fuzzer-no-link)
add_executable(mql_exec_fuzz ${CMAKE_CURRENT_LIST_DIR}/mql_exec_fuzz.cpp)
target_compile_options(mql_exec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g)
target_link_options(mql_exec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(mql_exec_fuzz PRIVATE korpex)
