# Resources as data: a string table kept as a tab-separated file (id, UTF-8 text; "\n", "\t" and
# "\\" written as escapes) becomes a C++ table at build time, registered by a function the
# generated source defines. The generated source is not kept in the repository.
#
# lumdex_add_string_table(<target> <file.tsv> <function>)
#   adds to <target> a source defining `void <function>()`, which registers the strings with
#   lumdex::user::registerStrings (platform/user/WinResources.h).
set(LUMDEX_STRING_TABLE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/GenerateStringTable.cmake")

function(lumdex_add_string_table target table function)
  get_filename_component(table "${table}" ABSOLUTE)
  get_filename_component(name "${table}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}_${function}.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DOUTPUT=${output} -DFUNCTION=${function}
            -P "${LUMDEX_STRING_TABLE_SCRIPT}"
    DEPENDS "${table}" "${LUMDEX_STRING_TABLE_SCRIPT}"
    COMMENT "String table ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
