# Converts a drawing with lumdex-dwgconvert to one DXF form and has ezdxf check the file written;
# cmake -P with
#   CONVERT: the tool; PYTHON, SCRIPT: a python3 with ezdxf and ezdxf_check.py;
#   OUTPUT_DIR: where the files go; RELEASE: the release; KIND: "dxf" or "dxb" (binary DXF);
#   INPUT: the drawing, or MAKE: the script's command that makes one;
#   CHECK: the script's command and its arguments after the file (","-separated).
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
if(MAKE)
  set(INPUT "${OUTPUT_DIR}/made.dxf")
  execute_process(COMMAND "${PYTHON}" "${SCRIPT}" ${MAKE} "${INPUT}" RESULT_VARIABLE result
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ezdxf could not make the drawing: ${out}${err}")
  endif()
endif()
set(output "${OUTPUT_DIR}/written.${RELEASE}.${KIND}.dxf")
set(options)
if(KIND STREQUAL "dxb")
  list(APPEND options --binary)
endif()
execute_process(COMMAND "${CONVERT}" "${INPUT}" "${output}" --release "${RELEASE}" ${options}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "conversion failed: ${result}\n${err}")
endif()
string(REPLACE "," ";" CHECK "${CHECK}")
list(POP_FRONT CHECK command)
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" ${command} "${output}" ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${output}")
if(MAKE)
  file(REMOVE "${INPUT}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${out}${err}")
endif()
