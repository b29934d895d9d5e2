# Installs the engine from LUMDEX_BUILD_DIR into CONSUMER_BUILD_DIR/prefix, then builds and runs
# the consumer against that package. Run with cmake -P; everything it writes stays in
# CONSUMER_BUILD_DIR, and is removed again once the consumer ran (a failed step leaves it for a look).
foreach(var LUMDEX_BUILD_DIR CONSUMER_SOURCE_DIR CONSUMER_BUILD_DIR CMAKE_CXX_COMPILER)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

set(prefix "${CONSUMER_BUILD_DIR}/prefix")
file(REMOVE_RECURSE "${prefix}")
run(${CMAKE_COMMAND} --install "${LUMDEX_BUILD_DIR}" --prefix "${prefix}")
run(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE_DIR}" -B "${CONSUMER_BUILD_DIR}/build" -G Ninja
  "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
  "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
  "-DCMAKE_PREFIX_PATH=${prefix}")
run(${CMAKE_COMMAND} --build "${CONSUMER_BUILD_DIR}/build")
run("${CONSUMER_BUILD_DIR}/build/consumer")
file(REMOVE_RECURSE "${prefix}" "${CONSUMER_BUILD_DIR}/build")
