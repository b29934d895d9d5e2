# Proves that CheckLayers.cmake refuses the engine including a header of the stand-ins on Qt: in a
# small tree in WORK_DIR, runtime/ including "platform/gdi/WinGdi.h" and graphics/devices/
# including "platform/shell/WinShell.h" must each fail the check, and the tree without them must
# pass it. Run as:
# cmake -DCHECK_SCRIPT=<CheckLayers.cmake> -DWORK_DIR=<folder> -P PlantedInclude.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var CHECK_SCRIPT WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# Checks the tree with `file` including `header`; `what` names a planted include that must fail.
function(check_tree file header what)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(WRITE "${WORK_DIR}/platform/gdi/WinGdi.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/platform/shell/WinShell.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/graphics/devices/Device.cpp" "#include \"platform/gdi/WinGdi.h\"\n")
  file(WRITE "${WORK_DIR}/app/Main.cpp" "#include \"platform/shell/WinShell.h\"\n")
  file(WRITE "${WORK_DIR}/${file}" "#include \"${header}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLUMDEX_SOURCE_ROOT=${WORK_DIR} -P ${CHECK_SCRIPT}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(what AND result EQUAL 0)
    message(FATAL_ERROR "the check accepted ${what}")
  elseif(NOT what AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check refused a tree that keeps the layer order")
  endif()
endfunction()

check_tree(runtime/Planted.cpp platform/gdi/WinGdi.h "runtime/ including a gdi header")
check_tree(graphics/devices/Planted.cpp platform/shell/WinShell.h
  "graphics/devices including a shell header")
check_tree(runtime/Planted.cpp platform/fonts/WinDC.h "")
file(REMOVE_RECURSE "${WORK_DIR}")
