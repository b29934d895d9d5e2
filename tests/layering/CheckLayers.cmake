# Fails when a library includes a header of a library above it, or a private (internal/) header of
# another library, or when the engine includes a header of the stand-ins on Qt and FreeImage. Run
# as:
# cmake -DLUMDEX_SOURCE_ROOT=<root> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
#
# The layer order, lowest first. platform/gpc and platform/dwf belong to the platform layer;
# libraries not built yet keep their place so that the check holds as they arrive.
set(layers
  "platform platform/gpc platform/dwf"
  platform/gdi
  platform/user
  platform/d3d9
  platform/gdiplus
  platform/user/widgets
  platform/shell
  platform/winspool
  platform/winhttp
  platform/mfc
  platform/mfc/featurepack
  runtime
  geometry
  spatialindex
  graphics/vectorise
  graphics/system
  modeler/acis
  modeler/br
  modeler/brrender
  "modules/rasterservices modules/rasterprocessor"
  database/core
  database/entities
  database/services
  fileio/dwg
  fileio/dxf
  display/bridge
  display/devices
  modules
  app)

if(NOT LUMDEX_SOURCE_ROOT)
  message(FATAL_ERROR "LUMDEX_SOURCE_ROOT is not set")
endif()

# Library folders with their rank; longer folders first so that the longest prefix wins.
set(libraries)
set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" members "${layer}")
  foreach(member IN LISTS members)
    list(APPEND libraries "${member}")
    set(rank_${member} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
list(SORT libraries COMPARE STRING ORDER DESCENDING)

# The library a root-relative path belongs to, or "" outside every library.
function(library_of path out)
  foreach(library IN LISTS libraries)
    string(LENGTH "${library}/" prefixLength)
    string(SUBSTRING "${path}" 0 ${prefixLength} prefix)
    if(prefix STREQUAL "${library}/")
      set(${out} "${library}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The stand-ins on Qt, FreeImage and curl, each with the lowest engine layer that may include it:
# gdi, user, GDI+ and the spooler are for the display devices and above, the widget binding, the
# shell, the HTTP client and the framework for the application.
# Every platform library listed after a gated one may include it.
set(gatedLibraries
  "platform/gdi display/devices"
  "platform/user display/devices"
  "platform/d3d9 display/devices"
  "platform/gdiplus display/devices"
  "platform/user/widgets app"
  "platform/shell app"
  "platform/winspool display/devices"
  "platform/winhttp app"
  "platform/mfc app"
  "platform/mfc/featurepack app")
set(qtStandIns)
foreach(row IN LISTS gatedLibraries)
  string(REPLACE " " ";" row "${row}")
  list(GET row 0 gated)
  list(GET row 1 lowest)
  list(APPEND qtStandIns ${gated})
  set(lowest_${gated} ${lowest})
endforeach()

# Whether `library` may include the gated library `target`.
function(may_include_gated library target out)
  set(${out} FALSE PARENT_SCOPE)
  if(library STREQUAL target)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  # Platform libraries after the gated one (by rank) may include it.
  if(library MATCHES "^platform(/|$)")
    if(rank_${library} GREATER_EQUAL rank_${target})
      set(${out} TRUE PARENT_SCOPE)
    endif()
    return()
  endif()
  if(rank_${library} GREATER_EQUAL rank_${lowest_${target}})
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(violations 0)
set(checked 0)
foreach(library IN LISTS libraries)
  if(NOT IS_DIRECTORY "${LUMDEX_SOURCE_ROOT}/${library}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${LUMDEX_SOURCE_ROOT}"
       "${LUMDEX_SOURCE_ROOT}/${library}/*.h" "${LUMDEX_SOURCE_ROOT}/${library}/*.cpp"
       "${LUMDEX_SOURCE_ROOT}/${library}/*.def")
  foreach(file IN LISTS files)
    library_of("${file}" owner)
    if(NOT owner STREQUAL library)
      continue() # a nested library's file, checked under its own folder
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${LUMDEX_SOURCE_ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      library_of("${included}" target)
      if(target STREQUAL "")
        continue()
      endif()
      set(allowed TRUE)
      if(target IN_LIST qtStandIns)
        may_include_gated("${library}" "${target}" allowed)
      endif()
      if(NOT allowed)
        message(SEND_ERROR "${file}: includes \"${included}\" of ${target}, which only "
          "${lowest_${target}} and the layers above it may include")
        math(EXPR violations "${violations} + 1")
      elseif(rank_${target} GREATER rank_${library})
        message(SEND_ERROR "${file}: includes \"${included}\" of ${target}, a layer above ${library}")
        math(EXPR violations "${violations} + 1")
      elseif(NOT target STREQUAL library AND included MATCHES "(^|/)internal/")
        message(SEND_ERROR "${file}: includes \"${included}\", a private header of ${target}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the layer order")
endif()
message(STATUS "layer order holds in ${checked} files")
