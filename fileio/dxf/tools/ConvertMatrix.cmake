# Converts every drawing of INPUTS (","-separated, relative to CORPUS) with lumdex-dwgconvert to
# one output form and checks each written file; cmake -P with
#   CONVERT: the tool; CORPUS: the corpus folder; OUTPUT_DIR: where the files go (each is removed
#   once checked); RELEASE: the release; KIND: "dwg", "dxf" or "dxb" (binary DXF);
#   PYTHON, AUDIT: a python3 with ezdxf and the audit script, for DXF outputs (optional); CENSUS:
#   the audit counts the proxies of each file too (dxf_proxy_census.py);
#   NO_VERIFY: the files are not read back.
# The tool's --verify reads each file back: every object of the source that the release keeps is
# there (blocks and their entities among them), and what the file lacks is exactly what the save
# named as not saved, reason by reason and class by class. The drawings are intact: a save names
# only what the release has no form for. DWG files are read back strictly (--strict): laid
# out as their release lays them out, every object's record read to its end. ezdxf reads every
# DXF file and its audit finds no error and fixes nothing but the fixes its script names with
# their reasons. The DXF files are checked together, once all are written: one python process
# reads each file once for the audit and the census.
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
set(audited "")
foreach(input IN LISTS INPUTS)
  string(REPLACE "/" "_" name "${input}")
  set(output "${OUTPUT_DIR}/${name}.${RELEASE}.${extension}")
  execute_process(COMMAND "${CONVERT}" "${CORPUS}/${input}" "${output}" --release "${RELEASE}"
    ${options} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCHALL "not saved: [^\n]*" unsaved "${err}")
  foreach(line IN LISTS unsaved)
    if(NOT line MATCHES "^not saved: (the format written has no form for them|their solid-model data has no form in the release|they draw nothing|their group codes are newer than the release's) \\(")
      string(APPEND failures "${input}: ${line}\n")
    endif()
  endforeach()
  if(NOT result EQUAL 0)
    string(APPEND failures "${input}: ${result}\n${err}\n")
    file(REMOVE "${output}")
  elseif(PYTHON AND NOT KIND STREQUAL "dwg")
    list(APPEND audited "${output}")
  else()
    file(REMOVE "${output}")
  endif()
endforeach()
if(audited)
  set(audit_options --no-fixes)
  # No proxy of a class the writer has a DXF form for.
  if(CENSUS)
    list(APPEND audit_options --census)
  endif()
  execute_process(COMMAND "${PYTHON}" "${AUDIT}" ${audit_options} ${audited}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(APPEND failures "ezdxf: ${out}${err}\n")
  endif()
  file(REMOVE ${audited})
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
