# Runs lumdex-dwgconvert INPUT OUTPUT --release RELEASE --verify (with OPTIONS, ";"-separated)
# and fails when the conversion fails or when the objects it lists as not read back include one
# of class NOT_LOST (a regular expression of class names); other objects it lists are not looked
# at. With VERIFIED, the tool must also find every object it does not read back named.
execute_process(COMMAND "${CONVERT}" "${INPUT}" "${OUTPUT}" --release "${RELEASE}" --verify
  ${OPTIONS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT out MATCHES "objects read back: [0-9]+ of [0-9]+" OR (VERIFIED AND NOT result EQUAL 0))
  message(FATAL_ERROR "conversion failed: ${result}\n${out}${err}")
endif()
string(REGEX MATCHALL "not read back: [^\n]*" lost "${out}${err}")
foreach(line IN LISTS lost)
  if(line MATCHES "not read back: [0-9A-F]+ (${NOT_LOST})( |$)")
    message(FATAL_ERROR "${line}")
  endif()
endforeach()
