# Proves that CheckLayers.cmake refuses an engine library including a header of the stand-ins on
# Qt: a small tree in WORK_DIR whose runtime/ includes "platform/gdi/WinGdi.h" must fail the check,
# and the same tree without that include must pass it. Run as:
# cmake -DCHECK_SCRIPT=<CheckLayers.cmake> -DWORK_DIR=<folder> -P PlantedInclude.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var CHECK_SCRIPT WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(check_tree planted expectFailure)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(WRITE "${WORK_DIR}/platform/gdi/WinGdi.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/graphics/devices/Device.cpp" "#include \"platform/gdi/WinGdi.h\"\n")
  if(planted)
    file(WRITE "${WORK_DIR}/runtime/Planted.cpp" "#include \"platform/gdi/WinGdi.h\"\n")
  else()
    file(WRITE "${WORK_DIR}/runtime/Planted.cpp" "#include \"platform/fonts/WinDC.h\"\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DLUMDEX_SOURCE_ROOT=${WORK_DIR} -P ${CHECK_SCRIPT}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(expectFailure AND result EQUAL 0)
    message(FATAL_ERROR "the check accepted runtime/ including a gdi header")
  elseif(NOT expectFailure AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check refused a tree that keeps the layer order")
  endif()
endfunction()

check_tree(TRUE TRUE)
check_tree(FALSE FALSE)
file(REMOVE_RECURSE "${WORK_DIR}")
