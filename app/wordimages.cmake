# Word images: the pixel buffer and BMP writer, the FreeType/HarfBuzz text
# renderer and the "imgfs:" file-system handler (sources in wordimages/), and
# the staging of the two fonts the renderer reads at run time.

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)

add_library(vrmwordimages STATIC
  ${CMAKE_CURRENT_LIST_DIR}/wordimages/rgba_colour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wordimages/vrmbitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wordimages/fontenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wordimages/fhfontenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wordimages/glyph_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wordimages/fontenv_accessor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wordimages/vrmfs.cpp)
target_include_directories(vrmwordimages PUBLIC ${CMAKE_CURRENT_LIST_DIR}/wordimages)
target_include_directories(vrmwordimages SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vrmwordimages PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(vrmwordimages PUBLIC ${wxWidgets_CXX_FLAGS})
target_link_libraries(vrmwordimages PUBLIC
  vrmcore korpex PkgConfig::FREETYPE PkgConfig::HARFBUZZ ${wxWidgets_LIBRARIES})

# The program runs as <stage>/bin/vormindel and reads <stage>/Resources/.
# The fonts come from Debian's fonts-sil-gentiumplus (regular face) and
# fonts-sil-ezra and are copied under the names the program looks for.
set(VORMINDEL_STAGE_DIR ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL
  "Folder laid out like the installed program")
find_file(VORMINDEL_GENTIUM_FONT GentiumPlus-Regular.ttf
  PATHS /usr/share/fonts/truetype/gentiumplus NO_DEFAULT_PATH REQUIRED)
find_file(VORMINDEL_EZRA_FONT SILEOT.ttf
  PATHS /usr/share/fonts/truetype/ezra NO_DEFAULT_PATH REQUIRED)
set(staged_fonts
  ${VORMINDEL_STAGE_DIR}/Resources/Fonts/GentiumPlus-R.ttf
  ${VORMINDEL_STAGE_DIR}/Resources/Fonts/SILEOT.ttf)
add_custom_command(
  OUTPUT ${staged_fonts}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORMINDEL_STAGE_DIR}/Resources/Fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${VORMINDEL_GENTIUM_FONT}
          ${VORMINDEL_STAGE_DIR}/Resources/Fonts/GentiumPlus-R.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${VORMINDEL_EZRA_FONT}
          ${VORMINDEL_STAGE_DIR}/Resources/Fonts/SILEOT.ttf
  DEPENDS ${VORMINDEL_GENTIUM_FONT} ${VORMINDEL_EZRA_FONT}
  COMMENT "Staging the word-image fonts")
add_custom_target(vormindel_fonts ALL DEPENDS ${staged_fonts})
