# Shared flags, install rules and test wiring for every Lumdex library.

set(LUMDEX_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
find_package(Threads REQUIRED)

function(lumdex_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(LUMDEX_SANITIZE)
    target_compile_options(${target} PRIVATE
      -O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# lumdex_add_library(<name> SOURCES ... [HEADERS ...] [DEPENDS ...] [PRIVATE_DEPENDS ...])
# Builds the static library lumdex_<name> with the alias Lumdex::<name>. Headers are
# included from the source root ("runtime/text/OdString.h") and installed the same way.
function(lumdex_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(target lumdex_${name})
  add_library(${target} STATIC ${ARG_SOURCES} ${ARG_HEADERS})
  add_library(Lumdex::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${LUMDEX_SOURCE_ROOT}>
    $<INSTALL_INTERFACE:include/lumdex>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  lumdex_apply_flags(${target})
  file(RELATIVE_PATH relDir "${LUMDEX_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(header IN LISTS ARG_HEADERS)
    get_filename_component(headerDir "${header}" DIRECTORY)
    install(FILES ${header} DESTINATION include/lumdex/${relDir}/${headerDir})
  endforeach()
  install(TARGETS ${target} EXPORT LumdexTargets ARCHIVE DESTINATION lib)
endfunction()

# lumdex_add_tests(<name> SOURCES ... DEPENDS ...)
# One GoogleTest binary per library, discovered by CTest.
function(lumdex_add_tests name)
  if(NOT LUMDEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target ${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    LUMDEX_CORPUS_DIR="${LUMDEX_CORPUS_DIR}")
  lumdex_apply_flags(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()

# lumdex_add_benchmarks(<name> SOURCES ... DEPENDS ...)
# One Google Benchmark binary per library (<name>_benchmarks), built with the tests and run by
# hand; it is never a CTest entry, so the suite's time does not depend on it.
function(lumdex_add_benchmarks name)
  if(NOT LUMDEX_BUILD_TESTS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target ${name}_benchmarks)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} benchmark::benchmark
                                          benchmark::benchmark_main)
  lumdex_apply_flags(${target})
endfunction()
