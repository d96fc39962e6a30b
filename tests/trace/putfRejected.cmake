# Compiles SOURCE with -DTOVALU_REJECTED_<CASE> and expects the compilation to fail with the text
# written after the case's name in SOURCE: on the first error line (FIRST_LINE), or anywhere in
# the compiler's output (a compiler that puts the text in a note below a general first line).
# COMPILE is the compiler and its options, separated by "|".
string(REPLACE "|" ";" compile "${COMPILE}")
list(REMOVE_ITEM compile "")
file(READ "${SOURCE}" source)
string(REGEX MATCH "defined\\(TOVALU_REJECTED_${CASE}\\)  // ([^\n]*)" found "${source}")
set(expected "${CMAKE_MATCH_1}")
if(expected STREQUAL "")
  message(FATAL_ERROR "${SOURCE} names no expected error for ${CASE}")
endif()
execute_process(COMMAND ${compile} -DTOVALU_REJECTED_${CASE} "${SOURCE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${CASE} compiled, expected the error \"${expected}\"")
endif()
if(FIRST_LINE)
  string(REGEX MATCH "[^\n]*error:[^\n]*" searched "${output}")
else()
  set(searched "${output}")
endif()
string(FIND "${searched}" "${expected}" position)
if(position EQUAL -1)
  message(FATAL_ERROR "${CASE}: expected \"${expected}\" in\n${searched}")
endif()
