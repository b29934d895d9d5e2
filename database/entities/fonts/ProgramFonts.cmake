# The program's SHX fonts, made at build time into the program's font folder (LUMDEX_FONT_DIR)
# and installed with the package (share/lumdex/Fonts): txt.shx is the built-in text font as a
# shape file; hztxt.shx is a GB 2312 big font drawn from the outlines of AR PL SungtiL GB
# (Debian's fonts-arphic-gbsn00lp), with that font's licence beside it; ltypeshp.shx holds the
# shapes the standard complex line types draw. Only a build of the
# engine itself makes them: they are the program's, not the libraries'.
if(PROJECT_IS_TOP_LEVEL)
  find_package(Freetype REQUIRED)
  find_file(LUMDEX_BIGFONT_OUTLINES gbsn00lp.ttf
    PATHS /usr/share/fonts/truetype/arphic-gbsn00lp NO_DEFAULT_PATH)
  find_file(LUMDEX_BIGFONT_LICENSE copyright
    PATHS /usr/share/doc/fonts-arphic-gbsn00lp NO_DEFAULT_PATH)
  if(NOT LUMDEX_BIGFONT_OUTLINES OR NOT LUMDEX_BIGFONT_LICENSE)
    message(FATAL_ERROR "hztxt.shx is made from AR PL SungtiL GB: install the Debian package "
      "fonts-arphic-gbsn00lp (scripts/install-deps.sh)")
  endif()

  add_executable(lumdex-shxfonts fonts/tools/lumdex-shxfonts.cpp)
  target_link_libraries(lumdex-shxfonts PRIVATE Lumdex::dbentities Freetype::Freetype)
  lumdex_apply_program_flags(lumdex-shxfonts)

  add_custom_command(OUTPUT "${LUMDEX_FONT_DIR}/txt.shx"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${LUMDEX_FONT_DIR}"
    COMMAND lumdex-shxfonts text "${LUMDEX_FONT_DIR}/txt.shx"
    DEPENDS lumdex-shxfonts
    COMMENT "Writing txt.shx"
    VERBATIM)
  add_custom_command(OUTPUT "${LUMDEX_FONT_DIR}/ltypeshp.shx"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${LUMDEX_FONT_DIR}"
    COMMAND lumdex-shxfonts shapes "${LUMDEX_FONT_DIR}/ltypeshp.shx"
    DEPENDS lumdex-shxfonts
    COMMENT "Writing ltypeshp.shx"
    VERBATIM)
  add_custom_command(OUTPUT "${LUMDEX_FONT_DIR}/hztxt.shx"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${LUMDEX_FONT_DIR}"
    COMMAND lumdex-shxfonts bigfont "${LUMDEX_BIGFONT_OUTLINES}" "${LUMDEX_FONT_DIR}/hztxt.shx"
    DEPENDS lumdex-shxfonts "${LUMDEX_BIGFONT_OUTLINES}"
    COMMENT "Writing hztxt.shx from AR PL SungtiL GB"
    VERBATIM)
  file(READ "${LUMDEX_BIGFONT_LICENSE}" LUMDEX_BIGFONT_NOTICE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${LUMDEX_BIGFONT_LICENSE}")
  configure_file(fonts/tools/hztxt-license.txt.in "${LUMDEX_FONT_DIR}/hztxt-license.txt" @ONLY)
  add_custom_target(lumdex_program_fonts ALL
    DEPENDS "${LUMDEX_FONT_DIR}/txt.shx" "${LUMDEX_FONT_DIR}/hztxt.shx"
            "${LUMDEX_FONT_DIR}/ltypeshp.shx")
  install(FILES "${LUMDEX_FONT_DIR}/txt.shx" "${LUMDEX_FONT_DIR}/hztxt.shx"
                "${LUMDEX_FONT_DIR}/ltypeshp.shx"
                "${LUMDEX_FONT_DIR}/hztxt-license.txt"
          DESTINATION share/lumdex/Fonts)

  if(LUMDEX_BUILD_TESTS)
    add_test(NAME Tools.ShxFontsRepeatable
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:lumdex-shxfonts>
        "-DOUTLINES=${LUMDEX_BIGFONT_OUTLINES}" "-DFONT_DIR=${LUMDEX_FONT_DIR}"
        "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/shxfonts-again"
        -P ${CMAKE_CURRENT_SOURCE_DIR}/fonts/tools/CheckRepeatable.cmake)
  endif()
endif()
