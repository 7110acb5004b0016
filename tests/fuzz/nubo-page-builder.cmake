# Markup through the parser and the page builder inside a real window (form
# controls become widgets), and the tree it builds laid out, painted and
# hit-tested: every input must build a page or be refused with an error
# text, without a crash, hang, leak or undefined behaviour. Configure with
# -DVORMINDEL_SANITIZE=ON as well; the engine library is built with
# libFuzzer's coverage hooks here. The toolkit needs a display, so run it
# under xvfb-run, for example:
#
#   xvfb-run -a build-fuzz/tests/fuzz/nubo_page_builder_fuzz -max_total_time=600 \
#       -dict=tests/fuzz/nubo-builder.dict corpus/ tests/fuzz/nubo-builder-corpus/
#
# The widgets' toolkit leaves caches that the leak check would report:
# LSAN_OPTIONS=suppressions=tests/nubo/toolkit.lsan.supp
target_compile_options(nubohtml PRIVATE -fsanitize=fuzzer-no-link)
add_executable(nubo_page_builder_fuzz ${CMAKE_CURRENT_LIST_DIR}/nubo_page_builder_fuzz.cpp)
target_compile_options(nubo_page_builder_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g)
target_link_options(nubo_page_builder_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(nubo_page_builder_fuzz PRIVATE nubohtml)
target_compile_definitions(nubo_page_builder_fuzz PRIVATE TEST_IMAGES_DIR="${CMAKE_SOURCE_DIR}/tests/nubo/images/")
