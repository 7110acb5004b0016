# The markup parser on arbitrary bytes: every input must parse or end in its
# exception, without a crash, a hang or a leak. The parser is compiled into
# the target itself so that libFuzzer sees its branches.
add_executable(nubo_markup_parser_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/nubo_markup_parser_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/nubohtml/src/nubo_qd_parser.cpp)
target_include_directories(nubo_markup_parser_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/nubohtml/include)
target_compile_options(nubo_markup_parser_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g)
target_link_options(nubo_markup_parser_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
