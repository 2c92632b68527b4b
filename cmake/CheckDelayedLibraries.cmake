# cmake -DPROGRAM=path -DREADELF=path -DDELAYED=a.so.1|b.so.2 -P CheckDelayedLibraries.cmake
# Fails (and removes the program) when it still needs a delayed library at its start.
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the libraries ${PROGRAM} needs")
endif()
string(REPLACE "|" ";" delayed "${DELAYED}")
foreach(library IN LISTS delayed)
  string(FIND "${dynamic}" "[${library}]" at)
  if(NOT at EQUAL -1)
    file(REMOVE ${PROGRAM})
    message(FATAL_ERROR "${PROGRAM} needs ${library} at its start: it uses data of the library that has no "
                        "stand-in (cmake/delayed_libraries.py makes them for functions and meta-objects)")
  endif()
endforeach()
