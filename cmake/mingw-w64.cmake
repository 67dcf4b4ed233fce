# Toolchain for 64-bit Windows with mingw-w64: static executables, run under Wine by CTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVRIN_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model where the distribution offers both: its libstdc++ has std::mutex
# and std::thread, which GoogleTest needs (the win32 model of GCC 12 has neither).
find_program(CMAKE_C_COMPILER NAMES ${TAVRIN_MINGW_TRIPLE}-gcc-posix ${TAVRIN_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TAVRIN_MINGW_TRIPLE}-g++-posix ${TAVRIN_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TAVRIN_MINGW_TRIPLE}-windres REQUIRED)

# Headers, libraries and packages come from the mingw-w64 sysroot only; tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest (and anything else that runs a built program) goes through Wine, in a prefix that
# lives in the build folder; TAVRIN_WINEPREFIX in the environment overrides it.
get_filename_component(TAVRIN_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIN_SCRIPTS_DIR}/wine-emulator.sh --prefix ${CMAKE_BINARY_DIR}/wineprefix)
