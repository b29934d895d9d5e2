# Runs lumdex-dwgconvert on INPUT and checks the result; cmake -P with
#   CONVERT, INFO: the two tools; INPUT, OUTPUT, RELEASE: the conversion; OPTIONS: further
#   options of the tool (";"-separated);
#   FAILS: the conversion must fail with this text on stderr and leave no OUTPUT (nothing else is
#   checked);
#   EXPECT: a regular expression lumdex-dwginfo's report on OUTPUT must match;
#   EXPECT_ERR: a regular expression the tool's standard error must match;
#   SAME_COUNT: the report counts as many records (per class, consumed and lost), in all, as the
#   tool says the file holds.
cmake_policy(SET CMP0007 NEW)
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CONVERT}" "${INPUT}" "${OUTPUT}" --release "${RELEASE}" ${OPTIONS}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(DEFINED FAILS)
  if(result EQUAL 0 OR NOT err MATCHES "${FAILS}")
    message(FATAL_ERROR "expected a failure with '${FAILS}': ${result}\n${out}${err}")
  endif()
  if(EXISTS "${OUTPUT}")
    message(FATAL_ERROR "a failed conversion left ${OUTPUT}")
  endif()
  return()
endif()
if(NOT result EQUAL 0 OR NOT out MATCHES "objects: ([0-9]+)")
  message(FATAL_ERROR "conversion failed: ${result}\n${out}${err}")
endif()
set(objects "${CMAKE_MATCH_1}")
if(DEFINED EXPECT_ERR AND NOT err MATCHES "${EXPECT_ERR}")
  message(FATAL_ERROR "standard error does not match '${EXPECT_ERR}':\n${err}")
endif()
execute_process(COMMAND "${INFO}" "${OUTPUT}" RESULT_VARIABLE result OUTPUT_VARIABLE report
  ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT report MATCHES "${EXPECT}")
  message(FATAL_ERROR "the written file reads otherwise: ${result}\n${report}${err}")
endif()
if(SAME_COUNT)
  # The report's objects per class ("  CLASS COUNT" lines after "objects per class:"), summed.
  string(FIND "${report}" "objects per class:\n" start)
  set(total 0)
  if(start GREATER -1)
    string(SUBSTRING "${report}" ${start} -1 perClass)
    string(REPLACE "\n" ";" lines "${perClass}")
    list(REMOVE_AT lines 0)
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^  ")
        break()
      endif()
      # Every record: those of a class, and those a read consumed or lost.
      if(line MATCHES "^  [A-Za-z][^ ]* ([0-9]+)$")
        math(EXPR total "${total} + ${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  \\((consumed|lost)\\) ([0-9]+)$")
        math(EXPR total "${total} + ${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
  if(NOT total EQUAL objects)
    message(FATAL_ERROR "the tool counts ${objects} objects; the written file holds ${total}:\n${report}")
  endif()
endif()
