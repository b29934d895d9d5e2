# Proves that CheckLayers.cmake refuses a library including one above it and the engine including
# a header of the stand-ins on Qt. A small tree in WORK_DIR whose graphics/ includes a header of
# display/ or fileio/, whose runtime/ includes "platform/gdi/WinGdi.h", whose display/bridge/
# includes the spooler's header, or whose display/devices/ includes a header of the widget
# binding, the shell, the HTTP client or the framework, must fail the check, and the same tree
# with the allowed includes must pass it. Run as:
# cmake -DCHECK_SCRIPT=<CheckLayers.cmake> -DWORK_DIR=<folder> -P PlantedInclude.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var CHECK_SCRIPT WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# `planted` names the include put into `where`; the tree's other files keep the order.
function(check_tree where planted expectFailure)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(WRITE "${WORK_DIR}/platform/gdi/WinGdi.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/platform/shell/WinShell.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/platform/winspool/WinSpool.h"
       "#pragma once\n#include \"platform/gdi/WinGdi.h\"\n")
  file(WRITE "${WORK_DIR}/platform/winhttp/WinHttp.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/platform/user/widgets/WidgetBinding.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/platform/mfc/AfxWin.h"
       "#pragma once\n#include \"platform/user/widgets/WidgetBinding.h\"\n")
  file(WRITE "${WORK_DIR}/display/devices/Device.cpp" "#include \"platform/gdi/WinGdi.h\"\n")
  file(WRITE "${WORK_DIR}/fileio/dwg/DwgReader.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/display/bridge/Bridge.h"
       "#pragma once\n#include \"fileio/dwg/DwgReader.h\"\n")
  file(WRITE "${WORK_DIR}/app/App.cpp" "#include \"platform/mfc/AfxWin.h\"\n")
  file(WRITE "${WORK_DIR}/${where}/Planted.cpp" "#include \"${planted}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLUMDEX_SOURCE_ROOT=${WORK_DIR} -P ${CHECK_SCRIPT}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(expectFailure AND result EQUAL 0)
    message(FATAL_ERROR "the check accepted ${where}/ including \"${planted}\"")
  elseif(NOT expectFailure AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check refused ${where}/ including \"${planted}\"")
  endif()
endfunction()

check_tree(runtime "platform/gdi/WinGdi.h" TRUE)
check_tree(runtime "platform/fonts/WinDC.h" FALSE)
check_tree(display/devices "platform/user/widgets/WidgetBinding.h" TRUE)
check_tree(display/devices "platform/mfc/AfxWin.h" TRUE)
check_tree(display/devices "platform/shell/WinShell.h" TRUE)
check_tree(app "platform/shell/WinShell.h" FALSE)
check_tree(display/devices "platform/winhttp/WinHttp.h" TRUE)
check_tree(modules "platform/winhttp/WinHttp.h" TRUE)
check_tree(app "platform/winhttp/WinHttp.h" FALSE)
check_tree(platform/mfc "platform/winhttp/WinHttp.h" FALSE)
check_tree(platform/shell "platform/winhttp/WinHttp.h" TRUE)
check_tree(display/devices "platform/gdi/WinGdi.h" FALSE)
check_tree(display/bridge "platform/winspool/WinSpool.h" TRUE)
check_tree(display/devices "platform/winspool/WinSpool.h" FALSE)
check_tree(graphics/system "display/bridge/Bridge.h" TRUE)
check_tree(graphics/vectorise "fileio/dwg/DwgReader.h" TRUE)
check_tree(display/devices "display/bridge/Bridge.h" FALSE)
file(REMOVE_RECURSE "${WORK_DIR}")
