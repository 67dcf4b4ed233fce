# tavrin_lean_program(TARGET): links a shipped Windows program small in a MinGW release build.
# Unreferenced sections are dropped and the symbols stripped; the sources given as
# LEAN_RUNTIME stand in for parts of the C++ runtime: window/lean_runtime.cpp keeps the
# library's verbose terminate handler, and the demangler it drags in, out of the program, and
# window/single_thread_runtime.cpp answers the runtime's threading calls for a program of one
# thread, so that the threading library stays out.
function(tavrin_lean_program target)
  cmake_parse_arguments(PARSE_ARGV 1 lean "" "" "LEAN_RUNTIME")
  if(NOT MINGW)
    return()
  endif()
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-Wl,--gc-sections> $<$<CONFIG:Release>:-s>)
  if(lean_LEAN_RUNTIME)
    target_sources(${target} PRIVATE ${lean_LEAN_RUNTIME})
  endif()
endfunction()
