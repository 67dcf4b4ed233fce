# Fails unless PROGRAM (a PE file) imports only DLLs that every Windows installation has, and
# none of NOT_IMPORTED, which the program loads itself, after start-up, when it first needs one.
# Run as: cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> ["-DNOT_IMPORTED=a.dll;b.dll"] -P check_imports.cmake
cmake_minimum_required(VERSION 3.20)

# Windows' own libraries that the program may use; anything else (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll, ...) would have to ship beside the .exe.
set(system_dlls
  advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
  ole32.dll shell32.dll user32.dll version.dll)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM}: no import table found")
endif()
string(TOLOWER "${NOT_IMPORTED}" unwanted)
set(foreign "")
set(early "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" key)
  if(NOT key IN_LIST system_dlls)
    list(APPEND foreign ${dll})
  endif()
  if(key IN_LIST unwanted)
    list(APPEND early ${dll})
  endif()
  message(STATUS "imports ${dll}")
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs DLLs that Windows does not have: ${foreign}")
endif()
if(early)
  message(FATAL_ERROR "${PROGRAM} imports ${early}, which it should load only after start-up, when it first needs it")
endif()
