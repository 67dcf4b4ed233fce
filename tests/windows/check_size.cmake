# Fails if PROGRAM is larger than MAX_BYTES, so that the shipped program stays lean. Run as:
# cmake -DPROGRAM=<file.exe> -DMAX_BYTES=<n> -P check_size.cmake
cmake_minimum_required(VERSION 3.20)

file(SIZE "${PROGRAM}" size)
if(size GREATER MAX_BYTES)
  message(FATAL_ERROR "${PROGRAM} is ${size} bytes, more than the ${MAX_BYTES} it may take")
endif()
message(STATUS "${PROGRAM}: ${size} bytes of at most ${MAX_BYTES}")
