# Checks that a Windows binary exports exactly the given names (a host with other copies of the
# libraries inside loaded must never bind to ours), by reading its export table with objdump.
#   cmake -DOBJDUMP=<objdump> -DBINARY=<dll> -DEXPECTED=<name>,<name>... -P ExportedSymbols.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${BINARY}" OUTPUT_VARIABLE _listing RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${BINARY} failed")
endif()
# The names follow the "[Ordinal/Name Pointer] Table" heading, one "[  n] name" per line. CMake
# lists do not split inside square brackets: turn them into angle brackets first.
string(REPLACE "[" "<" _listing "${_listing}")
string(REPLACE "]" ">" _listing "${_listing}")
string(REGEX MATCH "<Ordinal/Name Pointer> Table\n(([ \t]+< *[0-9]+> [^\n]+\n)*)" _table "${_listing}")
string(REGEX MATCHALL "> [^\n]+" _entries "${CMAKE_MATCH_1}")
set(_names)
foreach(_entry IN LISTS _entries)
    string(SUBSTRING "${_entry}" 2 -1 _name)
    list(APPEND _names "${_name}")
endforeach()
list(SORT _names)
string(REPLACE "," ";" _expected "${EXPECTED}")
list(SORT _expected)
if(NOT _names STREQUAL _expected)
    message(FATAL_ERROR "${BINARY} exports [${_names}], expected [${_expected}]")
endif()
message(STATUS "${BINARY} exports ${_names}")
