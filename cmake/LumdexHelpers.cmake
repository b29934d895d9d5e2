# Shared flags, install rules and test wiring for every Lumdex library.
#
# Under LUMDEX_SANITIZE the engine's libraries are built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the first report aborts the process; they keep line tables only,
# which reports and debuggers need, at a fraction of full debug information's compile time and
# size. The test and benchmark programs link both run-times, so a fault in engine code fails its
# test. The optimiser is off: it cost more compile time than the tests spend running. Test and
# benchmark sources, where GoogleTest's macros make most of the compile time, keep
# AddressSanitizer with its checks called instead of expanded inline, so the engine templates and
# inline functions they instantiate stay checked for memory faults whichever copy the linker
# keeps; they leave out the undefined-behaviour
# checks (a quarter of their compile time) and keep line tables only.
#
# Under LUMDEX_SANITIZE_THREAD the libraries and programs are built with ThreadSanitizer instead
# (line tables only, no optimiser), for the multi-threaded loads; CI does not build it. Under
# LUMDEX_BUILD_FUZZERS (clang, with LUMDEX_SANITIZE) the libraries also carry libFuzzer's
# coverage instrumentation, so the fuzz entries see the paths the engine takes.

get_filename_component(LUMDEX_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
find_package(Threads REQUIRED)

# In a build of the engine itself, file names in debug information, assertions and test reports
# are written relative to the source root ("runtime/OdString.cpp"), so an object compiled in one
# clone serves another from the compiler cache unchanged. Debuggers find the sources when run
# from the source root.
set(LUMDEX_PATH_FLAGS)
if(PROJECT_IS_TOP_LEVEL)
  set(LUMDEX_PATH_FLAGS "-ffile-prefix-map=${LUMDEX_SOURCE_ROOT}/=")
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold LUMDEX_HAVE_MOLD)
# Programs start faster when the dynamic loader has less to do: a shared library no object of the
# program calls is not loaded (--as-needed), and relative relocations are packed into a bitmap
# that the loader applies in one pass (needs the linker's and the C library's support).
set(LUMDEX_PROGRAM_LINK_FLAGS)
check_linker_flag(CXX -Wl,--as-needed LUMDEX_HAVE_AS_NEEDED)
if(LUMDEX_HAVE_AS_NEEDED)
  list(APPEND LUMDEX_PROGRAM_LINK_FLAGS -Wl,--as-needed)
endif()
# A program is linked and run: a linker that packs them without the C library's version
# dependency that announces them (mold 1.10) makes programs the loader refuses.
include(CheckCXXSourceRuns)
set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
if(LUMDEX_HAVE_MOLD)
  list(PREPEND CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=mold)
endif()
check_cxx_source_runs("static int value = 1; static int* pointer = &value;
int main() { return *pointer - 1; }" LUMDEX_RUNS_PACKED_RELOCS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(LUMDEX_RUNS_PACKED_RELOCS)
  list(APPEND LUMDEX_PROGRAM_LINK_FLAGS -Wl,-z,pack-relative-relocs)
elseif(LUMDEX_HAVE_MOLD)
  # Where mold cannot pack them, the default linker may: a program whose start counts (the
  # viewer and the file tools, whose loader otherwise reads megabytes of relocation records) is
  # linked with it.
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
  check_cxx_source_runs("static int value = 1; static int* pointer = &value;
int main() { return *pointer - 1; }" LUMDEX_RUNS_PACKED_RELOCS_DEFAULT_LINKER)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

function(lumdex_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${LUMDEX_PATH_FLAGS})
  # The libraries are position-independent for consumers that link them into shared objects;
  # their own calls still bind locally, so the compiler may inline and clone them as in an
  # executable. Left out of the sanitizer builds, which do not optimise.
  if(NOT LUMDEX_SANITIZE AND NOT LUMDEX_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
  if(LUMDEX_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -g1 -fsanitize=address,undefined
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(LUMDEX_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -O0 -g1 -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
  if(LUMDEX_BUILD_FUZZERS)
    # Optimised a little: a fuzzing run tries three times as many inputs.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link -O1 -gline-tables-only)
  endif()
endfunction()

# Flags of the programs: the tools, the viewer, the test and benchmark programs. With PACKED_RELOCS
# the program's relative relocations are packed even where that needs the default linker.
function(lumdex_apply_program_flags target)
  cmake_parse_arguments(ARG "PACKED_RELOCS;STATIC_RUNTIME;STATIC_ZLIB" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra ${LUMDEX_PATH_FLAGS})
  if(LUMDEX_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -g1 -fsanitize=address -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE --param=asan-instrumentation-with-call-threshold=0)
    else()
      target_compile_options(${target} PRIVATE -mllvm -asan-instrumentation-with-call-threshold=0)
    endif()
    # The sanitizers' descriptors hold millions of absolute addresses: linked at a fixed address,
    # a test program carries no dynamic relocation for them (a third of its size, and work at
    # every start), and its compressed line tables take a third of their space.
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -no-pie
      -Wl,--compress-debug-sections=zlib)
  endif()
  if(LUMDEX_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -O0 -g1 -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  # A sanitizer build links programs at a fixed address: nothing to pack, and mold links faster.
  if(ARG_PACKED_RELOCS AND LUMDEX_RUNS_PACKED_RELOCS_DEFAULT_LINKER AND NOT LUMDEX_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  elseif(LUMDEX_HAVE_MOLD)
    target_link_options(${target} PRIVATE -fuse-ld=mold)
  endif()
  # STATIC_RUNTIME: the C++ run-time libraries linked in, so that a start resolves no C++ symbol
  # (the typeinfo and vtables of every class refer to them) at run time; the sanitizers' run-times
  # want the shared ones.
  if(ARG_STATIC_RUNTIME AND NOT LUMDEX_SANITIZE AND NOT LUMDEX_SANITIZE_THREAD AND
     CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -no-pie)
    # STATIC_ZLIB: zlib's archive linked in whole (the program's libraries need it), so that a
    # start maps and relocates no libz.so.
    if(ARG_STATIC_ZLIB)
      find_library(LUMDEX_ZLIB_ARCHIVE NAMES libz.a)
      if(LUMDEX_ZLIB_ARCHIVE)
        target_link_libraries(${target} PRIVATE
          "$<LINK_LIBRARY:WHOLE_ARCHIVE,${LUMDEX_ZLIB_ARCHIVE}>")
      endif()
    endif()
  endif()
  target_link_options(${target} PRIVATE ${LUMDEX_PROGRAM_LINK_FLAGS})
endfunction()

# Unity builds: a target's sources are compiled in batches of up to LUMDEX_UNITY_BATCH_SIZE, one
# translation unit each, so the headers they share are parsed once a batch instead of once a file.
# A source never joins a batch where its file-local names could meet a neighbour's: none of the
# names it declares at the start of a line (functions, constants, types, aliases, enumerators and
# macros of its own) may appear in another member, and none of theirs in it; members share their
# file-scope using-directives. Each source joins the first batch, in the listed order, that has
# room and no such name. The batch files are generated
# in the build tree and include the sources by their path from the source root, so the compiler
# cache serves a clone in another folder. A source marked SKIP_UNITY_BUILD_INCLUDE is compiled
# alone, as are sources with compile flags, definitions, include folders or precompiled-header
# choices of their own and generated ones.
option(LUMDEX_UNITY_BUILD "Compile a target's sources in batches" ON)
set(LUMDEX_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources in one batch of a unity build")

function(lumdex_unity target)
  if(LUMDEX_UNITY_BUILD AND LUMDEX_UNITY_BATCH_SIZE GREATER 1)
    # At the end of the folder's list file, when every target_sources call has been made.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL lumdex_unity_batches [[${target}]])")
  endif()
endfunction()

# The names a source declares at the start of a line, in <out>, every word it holds, in <words>,
# and its file-scope using-directives, in <usings> (they would reach the members after it).
function(lumdex_unity_names path out words usings)
  file(STRINGS "${path}" lines REGEX "^([A-Za-z_#[]|  k[A-Z][A-Za-z0-9_]*( = [^;]*)?,? *$)")
  set(names)
  set(directives)
  foreach(line IN LISTS lines)
    if(line MATCHES "^using namespace +([A-Za-z_:]+)")
      list(APPEND directives "${CMAKE_MATCH_1}")
    endif()
    if(line MATCHES "^\\[\\[[a-z_]+\\]\\] +(.*)")
      set(line "${CMAKE_MATCH_1}")
    endif()
    if(line MATCHES "^(namespace|TEST|return|using namespace)")
      continue()
    elseif(line MATCHES "^  (k[A-Z][A-Za-z0-9_]*)")
    elseif(line MATCHES "^# *define +([A-Za-z_][A-Za-z0-9_]*)")
    elseif(line MATCHES "^(enum class|enum struct|struct|class|union|enum) +([A-Za-z_][A-Za-z0-9_]*)")
      set(CMAKE_MATCH_1 "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
    elseif(line MATCHES "^using +[A-Za-z_:]*::([A-Za-z_][A-Za-z0-9_]*) *$")
    elseif(line MATCHES "[ *&](operator)")
    elseif(line MATCHES "^[^(={[]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *[(={[]")
    elseif(line MATCHES "^[^(={[]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *$")
      # A declaration ending the line (";" separates list items).
    else()
      continue()
    endif()
    list(APPEND names "${CMAKE_MATCH_1}")
    if(line MATCHES "^enum[^{]*{(.*)")
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" enumerators "${CMAKE_MATCH_1}")
      list(APPEND names ${enumerators})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  file(READ "${path}" content)
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" all "${content}")
  list(REMOVE_DUPLICATES all)
  list(REMOVE_DUPLICATES directives)
  list(SORT directives)
  set(${usings} "${directives}" PARENT_SCOPE)
  set(${out} "${names}" PARENT_SCOPE)
  set(${words} "${all}" PARENT_SCOPE)
endfunction()

function(lumdex_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  set(kept)
  set(batches 0)
  foreach(source IN LISTS sources)
    set(joins FALSE)
    if(NOT source MATCHES "^\\$<" AND source MATCHES "\\.cpp$")
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${sourceDir}")
      file(RELATIVE_PATH relative "${LUMDEX_SOURCE_ROOT}" "${path}")
      string(FIND "${path}/" "${CMAKE_BINARY_DIR}/" inBuildTree)
      set(joins TRUE)
      if(relative MATCHES "^\\.\\./" OR inBuildTree EQUAL 0)
        set(joins FALSE)
      endif()
      foreach(property SKIP_UNITY_BUILD_INCLUDE SKIP_PRECOMPILE_HEADERS GENERATED HEADER_FILE_ONLY
                       COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value "${path}" ${property})
        if(value)
          set(joins FALSE)
        endif()
      endforeach()
    endif()
    if(NOT joins)
      list(APPEND kept "${source}")
      continue()
    endif()
    lumdex_unity_names("${path}" names words usings)
    list(LENGTH names nameCount)
    set(chosen -1)
    if(batches GREATER 0)
      math(EXPR last "${batches} - 1")
      foreach(batch RANGE ${last})
        list(LENGTH members_${batch} count)
        # Only sources with the same using-directives share a batch.
        if(count LESS LUMDEX_UNITY_BATCH_SIZE AND "${usings}" STREQUAL "${usings_${batch}}")
          set(free ${names})
          list(REMOVE_ITEM free ${words_${batch}})
          list(LENGTH free freeCount)
          set(theirs ${names_${batch}})
          list(LENGTH theirs theirCount)
          list(REMOVE_ITEM theirs ${words})
          list(LENGTH theirs theirFree)
          if(freeCount EQUAL nameCount AND theirFree EQUAL theirCount)
            set(chosen ${batch})
            break()
          endif()
        endif()
      endforeach()
    endif()
    if(chosen EQUAL -1)
      set(chosen ${batches})
      math(EXPR batches "${batches} + 1")
      set(members_${chosen})
      set(names_${chosen})
      set(words_${chosen})
      set(usings_${chosen} "${usings}")
    endif()
    list(APPEND words_${chosen} ${words})
    list(REMOVE_DUPLICATES words_${chosen})
    list(APPEND members_${chosen} "${relative}")
    list(APPEND names_${chosen} ${names})
  endforeach()
  set(batchDir "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  if(batches GREATER 0)
    math(EXPR last "${batches} - 1")
    foreach(batch RANGE ${last})
      list(LENGTH members_${batch} count)
      if(count EQUAL 1)
        list(APPEND kept "${LUMDEX_SOURCE_ROOT}/${members_${batch}}")
        continue()
      endif()
      # Types of a member's anonymous namespace count as a header's for the compiler here.
      string(CONCAT content "// Generated by lumdex_unity: sources of ${target} compiled as one.\n"
                    "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n")
      foreach(member IN LISTS members_${batch})
        string(APPEND content "#include \"${member}\"\n")
      endforeach()
      set(batchFile "${batchDir}/${target}_${batch}.cpp")
      file(CONFIGURE OUTPUT "${batchFile}" CONTENT "${content}")
      list(APPEND kept "${batchFile}")
    endforeach()
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# lumdex_add_library(<name> SOURCES ... [HEADERS ...] [DEPENDS ...] [PRIVATE_DEPENDS ...]
#                    [TEST_SUPPORT])
# Builds the static library lumdex_<name> with the alias Lumdex::<name>. Headers are
# included from the source root ("runtime/text/OdString.h") and installed the same way. A
# TEST_SUPPORT library serves the project's own tests and is not installed.
function(lumdex_add_library name)
  cmake_parse_arguments(ARG "TEST_SUPPORT" "" "SOURCES;HEADERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(target lumdex_${name})
  add_library(${target} STATIC ${ARG_SOURCES} ${ARG_HEADERS})
  lumdex_unity(${target})
  add_library(Lumdex::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${LUMDEX_SOURCE_ROOT}>
    $<INSTALL_INTERFACE:include/lumdex>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  lumdex_apply_flags(${target})
  if(ARG_TEST_SUPPORT)
    return()
  endif()
  file(RELATIVE_PATH relDir "${LUMDEX_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(header IN LISTS ARG_HEADERS)
    get_filename_component(headerDir "${header}" DIRECTORY)
    install(FILES ${header} DESTINATION include/lumdex/${relDir}/${headerDir})
  endforeach()
  install(TARGETS ${target} EXPORT LumdexTargets ARCHIVE DESTINATION lib)
endfunction()

# lumdex_add_module(<name> SOURCES ... [PRIVATE_DEPENDS ...])
# Builds lumdex_<name>.so, a module the engine loads on first use (engineModuleSymbol,
# platform/win32/module/EngineModule.h) from LUMDEX_MODULE_DIR, installed to lib/lumdex. Only the
# symbols marked for export are visible, so the module's copies of engine code never stand in for
# the program's. Every program that links `owner` gets the module built beside it.
function(lumdex_add_module name)
  cmake_parse_arguments(ARG "" "OWNER" "SOURCES;PRIVATE_DEPENDS" ${ARGN})
  set(target lumdex_${name}_module)
  add_library(${target} MODULE ${ARG_SOURCES})
  lumdex_unity(${target})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME lumdex_${name}
    LIBRARY_OUTPUT_DIRECTORY "${LUMDEX_MODULE_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${LUMDEX_SOURCE_ROOT})
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPENDS})
  if(LUMDEX_HAVE_AS_NEEDED)
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  endif()
  lumdex_apply_flags(${target})
  if(ARG_OWNER)
    add_dependencies(${ARG_OWNER} ${target})
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION lib/lumdex)
endfunction()

# lumdex_add_test_library(<name> SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
# A static library of test helpers (Lumdex::<name>) that is built with the tests and never
# installed: it may stand on GoogleTest and QtTest, which the package does not bring.
function(lumdex_add_test_library name)
  if(NOT LUMDEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(target lumdex_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  lumdex_unity(${target})
  add_library(Lumdex::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${LUMDEX_SOURCE_ROOT})
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  lumdex_apply_program_flags(${target})
endfunction()

# One precompiled GoogleTest header, shared by every test program. Its target also carries
# LumdexTestPaths.h, which defines LUMDEX_CORPUS_DIR for the tests that read the corpus: a
# generated header keeps that machine path off the compile lines, so the compiler cache serves
# a clone in another folder. LumdexProgramFonts.h names the build's font folder on its own, so
# only the tests of the program's fonts depend on where the build lies.
function(lumdex_test_support)
  if(TARGET lumdex_test_pch)
    return()
  endif()
  set(generated "${CMAKE_BINARY_DIR}/lumdex_tests")
  configure_file("${LUMDEX_SOURCE_ROOT}/cmake/LumdexTestPaths.h.in" "${generated}/LumdexTestPaths.h"
    @ONLY)
  configure_file("${LUMDEX_SOURCE_ROOT}/cmake/LumdexProgramFonts.h.in"
    "${generated}/LumdexProgramFonts.h" @ONLY)
  file(CONFIGURE OUTPUT "${generated}/Empty.cpp" CONTENT "")
  add_library(lumdex_test_pch OBJECT "${generated}/Empty.cpp")
  target_include_directories(lumdex_test_pch PUBLIC "${generated}")
  target_link_libraries(lumdex_test_pch PUBLIC GTest::gtest)
  target_compile_features(lumdex_test_pch PUBLIC cxx_std_20)
  lumdex_apply_program_flags(lumdex_test_pch)
  target_precompile_headers(lumdex_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# lumdex_add_test_entries(<entry> <program> SHARDS <n> [ARGS ...])
# CTest entries that run a GoogleTest program with ARGS (after --gtest_brief=1): one entry named
# <entry>, or, with SHARDS above 1, n entries <entry>.1 ... <entry>.n, each running its share of
# the tests (GoogleTest's sharding), so that long programs run side by side. The names of the
# entries are left in <entry>_ENTRIES for the caller's set_tests_properties.
function(lumdex_add_test_entries entry program)
  cmake_parse_arguments(ARG "" "SHARDS" "ARGS" ${ARGN})
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${entry} COMMAND ${program} --gtest_brief=1 ${ARG_ARGS})
    set(${entry}_ENTRIES ${entry} PARENT_SCOPE)
    return()
  endif()
  set(entries "")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    # Through "cmake -E env": the shard survives a caller's ENVIRONMENT property.
    add_test(NAME ${entry}.${number} COMMAND ${CMAKE_COMMAND} -E env
      GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index}
      $<TARGET_FILE:${program}> --gtest_brief=1 ${ARG_ARGS})
    list(APPEND entries ${entry}.${number})
  endforeach()
  set(${entry}_ENTRIES ${entries} PARENT_SCOPE)
endfunction()

# lumdex_add_tests(<name> SOURCES ... DEPENDS ... [SHARDS <n>])
# One GoogleTest program per library, <name>_tests, run by CTest as one entry that runs every
# test once (--gtest_brief=1 prints only failures and the summary), or as n entries of a share
# each (lumdex_add_test_entries; their names in <name>_tests_ENTRIES). One test:
#   <build>/<lib>/<name>_tests --gtest_filter='Suite.Test'
function(lumdex_add_tests name)
  if(NOT LUMDEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPENDS" ${ARGN})
  lumdex_test_support()
  set(target ${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  lumdex_unity(${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} lumdex_test_pch GTest::gtest
    GTest::gtest_main GTest::gmock)
  lumdex_apply_program_flags(${target})
  target_precompile_headers(${target} REUSE_FROM lumdex_test_pch)
  lumdex_add_test_entries(${target} ${target} SHARDS "${ARG_SHARDS}")
  set(${target}_ENTRIES ${${target}_ENTRIES} PARENT_SCOPE)
endfunction()

# The LeakSanitizer suppressions of what third-party desktop libraries and the GL driver keep until
# the process ends, as a test's environment entry.
set(LUMDEX_DESKTOP_LEAKS
  "LSAN_OPTIONS=suppressions=${LUMDEX_SOURCE_ROOT}/tests/sanitizers/desktop-leaks.supp")

# lumdex_loads_gl_driver(<test> ...)
# Tests whose processes load the GL driver (the Direct3D stand-in): the driver's own allocations
# are suppressed in the leak check, the engine's stay checked.
function(lumdex_loads_gl_driver)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "${LUMDEX_DESKTOP_LEAKS}")
endfunction()

# lumdex_add_widget_tests(<name> SOURCES ... DEPENDS ... [SHARDS <n>])
# The test program of a library on Qt Widgets: its main (from a testsupport library among the
# DEPENDS) builds the QApplication, and CTest runs it on the offscreen platform with no answer
# script of the user's. Qt's usage requirements differ from the shared precompiled header's, so it
# compiles without it.
function(lumdex_add_widget_tests name)
  if(NOT LUMDEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPENDS" ${ARGN})
  set(target ${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  lumdex_unity(${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock Qt6::Widgets
    Qt6::Test)
  lumdex_apply_program_flags(${target})
  lumdex_add_test_entries(${target} ${target} SHARDS "${ARG_SHARDS}")
  set(${target}_ENTRIES ${${target}_ENTRIES} PARENT_SCOPE)
  set_tests_properties(${${target}_ENTRIES} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;${LUMDEX_DESKTOP_LEAKS}"
    ENVIRONMENT_MODIFICATION "LUMDEX_RESPONDER=unset:;LUMDEX_RESPONDER_LOG=unset:")
endfunction()

# lumdex_set_file_version(<executable> <a.b.c.d>)
# Declares the executable's file version: a generated source defines the record that the version
# functions (platform/win32/module/WinVersion.h) answer for the program's own file. An executable
# without one answers as a file without version information.
function(lumdex_set_file_version target version)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "lumdex_set_file_version(${target}): '${version}' is not a.b.c.d")
  endif()
  set(parts ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
  foreach(part IN LISTS parts)
    if(part GREATER 65535)
      message(FATAL_ERROR "lumdex_set_file_version(${target}): ${part} does not fit 16 bits")
    endif()
  endforeach()
  list(JOIN parts ", " numbers)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_FileVersion.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT
"// Generated by lumdex_set_file_version: the file version ${version}.
#include <cstdint>
extern \"C\" const std::uint16_t lumdex_file_version[4] = {${numbers}};
")
  target_sources(${target} PRIVATE "${source}")
endfunction()

# lumdex_add_benchmarks(<name> SOURCES ... DEPENDS ...)
# One Google Benchmark program per library, <name>_bench, from <lib>/bench/. Built with the
# tests so that it keeps compiling, never run by CTest: speed is read from a release build,
#   <build>/<lib>/<name>_bench --benchmark_filter=<regex>
function(lumdex_add_benchmarks name)
  if(NOT LUMDEX_BUILD_TESTS OR NOT LUMDEX_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target ${name}_bench)
  add_executable(${target} ${ARG_SOURCES})
  lumdex_unity(${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} benchmark::benchmark
    benchmark::benchmark_main)
  lumdex_apply_program_flags(${target})
endfunction()

# Stops the configuration when an engine library (every Lumdex library but the stand-ins on Qt,
# FreeImage and curl, the display devices and the application's) links Qt, FreeImage, curl or those
# stand-ins, directly or through another library.
function(lumdex_check_engine_links)
  set(pending "${LUMDEX_SOURCE_ROOT}")
  set(libraries)
  while(pending)
    list(POP_FRONT pending directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirectories})
    file(RELATIVE_PATH relative "${LUMDEX_SOURCE_ROOT}" "${directory}")
    if(relative MATCHES
       "^(platform/gdi|platform/user|platform/d3d9|platform/gdiplus|platform/shell|platform/winspool|platform/winhttp|platform/mfc|display/devices|modules|app)(/|$)")
      continue()
    endif()
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "STATIC_LIBRARY" AND target MATCHES "^lumdex_")
        list(APPEND libraries ${target})
      endif()
    endforeach()
  endwhile()
  foreach(library IN LISTS libraries)
    set(seen)
    set(queue ${library})
    while(queue)
      list(POP_FRONT queue item)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(item IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      if(item MATCHES "^Qt6?::|^(Lumdex::|lumdex_)(gdi|user|user_widgets|d3d9|gdiplus|shell|winspool|mfc|featurepack)$")
        message(FATAL_ERROR "${library} links ${item}: engine libraries link no Qt")
      endif()
      if(item MATCHES "^CURL::|curl|^(Lumdex::|lumdex_)winhttp$")
        message(FATAL_ERROR "${library} links ${item}: engine libraries link no curl")
      endif()
      if(item MATCHES "^FreeImage::|freeimage")
        message(FATAL_ERROR "${library} links ${item}: engine libraries link no FreeImage")
      endif()
      if(TARGET ${item})
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
          list(APPEND queue ${aliased})
          continue()
        endif()
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
          get_target_property(links ${item} ${property})
          if(links)
            list(APPEND queue ${links})
          endif()
        endforeach()
      endif()
    endwhile()
  endforeach()
endfunction()

# lumdex_write_build_names(<file>)
# Writes the targets ("target NAME"), the file of each program ("program NAME PATH") and the CTest
# entries ("test NAME") of every directory of the build into <file>, one a line, for the check of
# the names the documents cite.
function(lumdex_write_build_names file)
  set(pending "${LUMDEX_SOURCE_ROOT}")
  set(lines "")
  while(pending)
    list(POP_FRONT pending directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(tests DIRECTORY "${directory}" PROPERTY TESTS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirectories})
    foreach(target IN LISTS targets)
      string(APPEND lines "target ${target}\n")
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        string(APPEND lines "program ${target} $<TARGET_FILE:${target}>\n")
      endif()
    endforeach()
    foreach(test IN LISTS tests)
      string(APPEND lines "test ${test}\n")
    endforeach()
  endwhile()
  file(GENERATE OUTPUT "${file}" CONTENT "${lines}")
endfunction()

# lumdex_add_fuzz_entry(<name> SOURCE <entry> DEPENDS <library> ... [REPLAY <file or folder> ...])
# A libFuzzer entry. With LUMDEX_BUILD_FUZZERS (clang): the program fuzz_<name> under libFuzzer.
# Otherwise with LUMDEX_BUILD_TESTS: the program fuzz_<name>_replay, the entry under a main that
# runs it once on each input named, and the CTest entry Fuzz.<name>, which replays the REPLAY
# inputs (seeds and the inputs that once failed) through it under the build's sanitizers.
function(lumdex_add_fuzz_entry name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPENDS;REPLAY" ${ARGN})
  if(LUMDEX_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "LUMDEX_BUILD_FUZZERS needs clang (libFuzzer)")
    endif()
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPENDS})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(LUMDEX_BUILD_TESTS)
    set(target fuzz_${name}_replay)
    add_executable(${target} ${ARG_SOURCE} ${LUMDEX_SOURCE_ROOT}/tests/fuzz/FuzzReplayMain.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS})
    lumdex_apply_program_flags(${target})
    add_test(NAME Fuzz.${name} COMMAND ${target} ${ARG_REPLAY})
  endif()
endfunction()
