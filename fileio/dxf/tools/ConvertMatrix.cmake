# Converts every drawing of INPUTS (","-separated, relative to CORPUS) with lumdex-dwgconvert to
# one output form and checks each written file; cmake -P with
#   CONVERT: the tool; CORPUS: the corpus folder; OUTPUT_DIR: where the files go (each is removed
#   once checked); RELEASE: the release; KIND: "dwg", "dxf" or "dxb" (binary DXF);
#   PYTHON, AUDIT, CENSUS: a python3 with ezdxf, the audit script and the proxy census, for DXF
#   outputs (optional);
#   NO_VERIFY: the files are not read back.
# The tool's --verify reads each file back: every object of the source that the release keeps is
# there (blocks and their entities among them), and what a release cannot hold is reported by
# the save, class by class, not lost unseen. DWG files are read back strictly (--strict): laid
# out as their release lays them out, every object's record read to its end. ezdxf reads every
# DXF file and its audit finds no error and fixes nothing but the fixes its script names with
# their reasons.
set(extension "${KIND}")
set(options)
if(NOT NO_VERIFY)
  list(APPEND options --verify)
endif()
if(KIND STREQUAL "dwg")
  list(APPEND options --strict)
endif()
if(KIND STREQUAL "dxb")
  set(extension "dxf")
  list(APPEND options --binary)
endif()
string(REPLACE "," ";" INPUTS "${INPUTS}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(failures "")
foreach(input IN LISTS INPUTS)
  string(REPLACE "/" "_" name "${input}")
  set(output "${OUTPUT_DIR}/${name}.${RELEASE}.${extension}")
  execute_process(COMMAND "${CONVERT}" "${CORPUS}/${input}" "${output}" --release "${RELEASE}"
    ${options} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(APPEND failures "${input}: ${result}\n${err}\n")
  elseif(PYTHON AND NOT KIND STREQUAL "dwg")
    execute_process(COMMAND "${PYTHON}" "${AUDIT}" --no-fixes "${output}" RESULT_VARIABLE result
      OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
      string(APPEND failures "${input}: ezdxf: ${out}${err}\n")
    endif()
    # No proxy of a class the writer has a DXF form for.
    if(CENSUS)
      execute_process(COMMAND "${PYTHON}" "${CENSUS}" "${output}" RESULT_VARIABLE result
        OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(NOT result EQUAL 0)
        string(APPEND failures "${input}: census: ${out}${err}\n")
      endif()
    endif()
  endif()
  file(REMOVE "${output}")
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
