# tavrin_delay_loaded(VAR DLL): sets VAR to what a target links so that the functions of the
# system library DLL (for example user32) bind at their first call instead of at load time.
#
# A library bound at load time is found before WinMain runs, by the search order that then
# still includes the program's folder; bound at its first call, it is found by the search
# that start-up has restricted to the system folder, and so are the libraries it needs.
# MinGW: a delay-load import library made with dlltool from the toolchain's import library.
# MSVC: the linker's /DELAYLOAD. Elsewhere VAR is DLL itself.
function(tavrin_delay_loaded var dll)
  if(MSVC)
    add_library(tavrin_delayed_${dll} INTERFACE)
    target_link_libraries(tavrin_delayed_${dll} INTERFACE ${dll} delayimp)
    target_link_options(tavrin_delayed_${dll} INTERFACE /DELAYLOAD:${dll}.dll)
    set(${var} tavrin_delayed_${dll} PARENT_SCOPE)
    return()
  endif()
  if(NOT MINGW)
    set(${var} ${dll} PARENT_SCOPE)
    return()
  endif()
  find_library(TAVRIN_${dll}_IMPORT_LIBRARY NAMES ${dll} REQUIRED)
  set(import_library ${TAVRIN_${dll}_IMPORT_LIBRARY})
  # Every function of the import library, as a module-definition file for dlltool.
  execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${import_library}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CMAKE_NM} cannot read ${import_library}")
  endif()
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE " I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n" exports)
  set(dir ${CMAKE_BINARY_DIR}/delay-load)
  # Written, and the library made, only when the functions changed, so that configuring
  # again does not relink every program.
  file(WRITE ${dir}/${dll}.def.new "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
  configure_file(${dir}/${dll}.def.new ${dir}/${dll}.def COPYONLY)
  set(archive ${dir}/lib${dll}_delayed.a)
  if(NOT EXISTS ${archive} OR ${dir}/${dll}.def IS_NEWER_THAN ${archive})
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${dir}/${dll}.def --dllname ${dll}.dll
                            --output-delaylib ${archive}
                    RESULT_VARIABLE failed)
    if(failed)
      file(REMOVE ${archive})
      message(FATAL_ERROR "${CMAKE_DLLTOOL} cannot make the delay-load library of ${dll}.dll")
    endif()
  endif()
  add_library(tavrin_delayed_${dll} STATIC IMPORTED GLOBAL)
  set_target_properties(tavrin_delayed_${dll} PROPERTIES IMPORTED_LOCATION ${archive})
  set(${var} tavrin_delayed_${dll} PARENT_SCOPE)
endfunction()
