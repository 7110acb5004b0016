# vrmcore: the application's units that need no window (content environment,
# base64, tags, quiz content and pages), so that tests link them without the
# GUI. Every *.cpp in core/ belongs to it.

# The key with which the content database is enciphered. It is read in one
# place (core/content_key.cpp) and must be exactly the 7 bytes the shipped
# content file was enciphered with.
set(VORMINDEL_CONTENT_KEY "vRm18Lx" CACHE STRING "7-byte key of the content database")
string(LENGTH "${VORMINDEL_CONTENT_KEY}" content_key_length)
if(NOT content_key_length EQUAL 7)
  message(FATAL_ERROR "VORMINDEL_CONTENT_KEY must be exactly 7 bytes long")
endif()

find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)

file(GLOB VRMCORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/core/*.cpp)
add_library(vrmcore STATIC ${VRMCORE_SOURCES})
target_include_directories(vrmcore PUBLIC ${CMAKE_CURRENT_LIST_DIR}/core)
target_link_libraries(vrmcore PUBLIC korpex ${wxWidgets_LIBRARIES})
# The toolkit's base library (regular expressions, strings) stays out of the
# public headers, so a GUI target may link vrmcore with its own wx flags.
target_include_directories(vrmcore SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vrmcore PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(vrmcore PRIVATE ${wxWidgets_CXX_FLAGS})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/core/content_key.cpp PROPERTIES
  COMPILE_DEFINITIONS "VORMINDEL_CONTENT_KEY=\"${VORMINDEL_CONTENT_KEY}\"")
