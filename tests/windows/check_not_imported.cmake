# Fails if PROGRAM (a PE file) imports a DLL of NOT_IMPORTED, which the program loads itself
# when a command first needs it. Run as:
# cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> "-DNOT_IMPORTED=<a.dll;b.dll>" -P check_not_imported.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(TOLOWER "${NOT_IMPORTED}" unwanted)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" key)
  if(key IN_LIST unwanted)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which it should load only when a command needs it")
  endif()
endforeach()
