# The desktop program: the application shell (library vrmshell, every
# shell/*.cpp but main.cpp) and the program `vormindel`, built into the stage
# folder as <stage>/bin/vormindel beside <stage>/Resources and <stage>/doc.

find_package(wxWidgets 3.2 REQUIRED COMPONENTS html net core base)

file(GLOB VRMSHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/shell/*.cpp)
list(REMOVE_ITEM VRMSHELL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/main.cpp)
add_library(vrmshell STATIC ${VRMSHELL_SOURCES})
target_include_directories(vrmshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/shell)
target_include_directories(vrmshell SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vrmshell PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(vrmshell PUBLIC ${wxWidgets_CXX_FLAGS})
target_link_libraries(vrmshell PUBLIC vrmwordimages vrmcore nubohtml korpex ${wxWidgets_LIBRARIES})

add_executable(vormindel ${CMAKE_CURRENT_LIST_DIR}/shell/main.cpp)
target_link_libraries(vormindel PRIVATE vrmshell)
set_target_properties(vormindel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VORMINDEL_STAGE_DIR}/bin)


# The answer sound: a short rising two-note chime made for this program.
find_program(SOX_EXECUTABLE sox REQUIRED)
set(answer_sound ${VORMINDEL_STAGE_DIR}/Resources/correct_answer.wav)
add_custom_command(
  OUTPUT ${answer_sound}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORMINDEL_STAGE_DIR}/Resources
  COMMAND ${SOX_EXECUTABLE} -n -r 22050 -c 1 -b 16 ${answer_sound}
          synth 0.09 sine 784 : synth 0.16 sine 1175 fade q 0 0.16 0.1 vol 0.6
  COMMENT "Making the answer sound"
  VERBATIM)
add_custom_target(vormindel_sound ALL DEPENDS ${answer_sound})
add_custom_command(TARGET vormindel POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORMINDEL_STAGE_DIR}/doc)
add_dependencies(vormindel vormindel_sound vormindel_fonts content_database users_guide)
