# Runs the canary with one planted fault (FAULT) and passes only when the program fails
# with the sanitizer's report of that fault:  cmake -DCANARY=<program> -DFAULT=<kind> -P ExpectFinding.cmake
set(_reports
  "use-after-free=AddressSanitizer: heap-use-after-free"
  "leak=LeakSanitizer: detected memory leaks"
  "undefined=runtime error: signed integer overflow")
foreach(_entry IN LISTS _reports)
  string(FIND "${_entry}" "=" _at)
  string(SUBSTRING "${_entry}" 0 ${_at} _kind)
  if(_kind STREQUAL FAULT)
    math(EXPR _at "${_at} + 1")
    string(SUBSTRING "${_entry}" ${_at} -1 _report)
  endif()
endforeach()
if(NOT _report)
  message(FATAL_ERROR "unknown fault '${FAULT}'")
endif()
execute_process(COMMAND "${CANARY}" "${FAULT}" RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
if(_status EQUAL 0)
  message(FATAL_ERROR "the planted ${FAULT} ran without a failure:\n${_output}")
endif()
if(NOT _output MATCHES "${_report}")
  message(FATAL_ERROR "the planted ${FAULT} failed (${_status}) without the report '${_report}':\n${_output}")
endif()
message(STATUS "the planted ${FAULT} was reported")
