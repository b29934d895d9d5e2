# Runs lumdex-shxfonts again into WORK_DIR and compares each font with the one the build wrote
# into FONT_DIR: the same input gives the same bytes.
#   cmake -DTOOL=... -DOUTLINES=... -DFONT_DIR=... -DWORK_DIR=... -P CheckRepeatable.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(run "text;txt.shx" "bigfont;${OUTLINES};hztxt.shx" "shapes;ltypeshp.shx")
  list(POP_BACK run name)
  execute_process(COMMAND "${TOOL}" ${run} "${WORK_DIR}/${name}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lumdex-shxfonts ${run} ${name} failed: ${status}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${FONT_DIR}/${name}"
    "${WORK_DIR}/${name}" RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name} differs from the build's: the tool's output is not repeatable")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
