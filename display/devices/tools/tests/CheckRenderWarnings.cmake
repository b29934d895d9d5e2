# lumdex-render prints the warnings of the read and of the drawing on standard error. A copy of
# INPUT (a 2004 DXF, whose ACIS text holds each character c of 33 to 127 as 159 - c) with the
# header line "20800 25 2 0" of its first body made "2O8OO 25 2 0" is written to COPY; its render
# into OUTPUT must exit 0 and name the entity whose ACIS data cannot be read.
file(READ "${INPUT}" content)
string(REPLACE "mogoo mj m o" "mPgPP mj m o" damaged "${content}")
if(damaged STREQUAL content)
  message(FATAL_ERROR "${INPUT} holds no ACIS header 20800 25 2 0")
endif()
file(WRITE "${COPY}" "${damaged}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${TOOL}" "${COPY}" "${OUTPUT}" RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "lumdex-render failed (${status}): ${errors}")
endif()
if(NOT errors MATCHES "warning: \\([0-9A-F]+\\): its solid-model data cannot be read")
  message(FATAL_ERROR "no warning names the unreadable surface: ${errors}")
endif()
