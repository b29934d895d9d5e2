# Writes OUTPUT, a C++ source registering the strings of TABLE (lines "<id>\t<text>") from the
# function FUNCTION. Run by lumdex_add_string_table. Refuses a line without a numeric id, an id
# above 65535 and an id given twice.
cmake_minimum_required(VERSION 3.25)
foreach(var TABLE OUTPUT FUNCTION)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# Read whole and split by hand: as list elements, texts with ";" or an unbalanced "[" or "]" (the
# zoom prompt has one) would run into the next line.
file(READ "${TABLE}" content)
string(REPLACE "\\" "@LUMDEX_BS@" content "${content}")
string(REPLACE ";" "@LUMDEX_SC@" content "${content}")
string(REPLACE "[" "@LUMDEX_LB@" content "${content}")
string(REPLACE "]" "@LUMDEX_RB@" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REGEX REPLACE "\n$" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(rows "")
set(seen "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "${TABLE}:${number}: expected \"<id><tab><text>\"")
  endif()
  set(id "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  string(REPLACE "@LUMDEX_BS@" "\\" text "${text}")
  string(REPLACE "@LUMDEX_SC@" ";" text "${text}")
  string(REPLACE "@LUMDEX_LB@" "[" text "${text}")
  string(REPLACE "@LUMDEX_RB@" "]" text "${text}")
  if(id GREATER 65535)
    message(FATAL_ERROR "${TABLE}:${number}: id ${id} is above 65535")
  endif()
  if(id IN_LIST seen)
    message(FATAL_ERROR "${TABLE}:${number}: id ${id} is given twice")
  endif()
  list(APPEND seen ${id})
  # The file's escapes stay C escapes; quotes are escaped for the literal.
  string(REPLACE "\"" "\\\"" text "${text}")
  string(APPEND rows "    {${id}, \"${text}\"},\n")
endforeach()

file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT
"// Generated from @TABLE@ by GenerateStringTable.cmake: do not edit.
#include \"platform/user/WinResources.h\"

void @FUNCTION@() {
  static const lumdex::user::StringResource strings[] = {
@rows@  };
  lumdex::user::registerStrings(strings);
}
" @ONLY)
