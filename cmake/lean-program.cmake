# tavrin_lean_program(TARGET): links a shipped Windows program small in a MinGW release build.
# Unreferenced sections are dropped and the symbols stripped; window/lean_runtime.cpp (given
# as LEAN_RUNTIME) keeps the C++ library's verbose terminate handler, and the demangler it
# drags in, out of the program.
function(tavrin_lean_program target)
  cmake_parse_arguments(PARSE_ARGV 1 lean "" "LEAN_RUNTIME" "")
  if(NOT MINGW)
    return()
  endif()
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-Wl,--gc-sections> $<$<CONFIG:Release>:-s>)
  if(lean_LEAN_RUNTIME)
    target_sources(${target} PRIVATE ${lean_LEAN_RUNTIME})
  endif()
endfunction()
