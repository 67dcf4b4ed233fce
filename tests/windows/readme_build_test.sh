#!/usr/bin/env bash
# Builds Tavrin.exe with the README's "On Windows" commands, as MSYS2's MinGW shell runs them, and checks that it is the preset's release program.
#
# Usage: readme_build_test.sh SOURCE_DIR README.md PRESET_TAVRIN.EXE CC CXX RC SYSROOT OBJDUMP
# The commands are taken from the README as written, with the build folder moved into a
# temporary one. MSYS2's shell has the MinGW compilers and their libraries as the host's own;
# here they are the cross compilers (CC, CXX, RC) with the system named Windows and the
# libraries under SYSROOT, and nothing else is added: no preset, no toolchain file, no build
# type. The build must be Release, and its Tavrin.exe as small as the preset's, stripped and
# needing no MinGW runtime DLL. A build type given on the command line is kept.
set -u
src=${1:?usage: readme_build_test.sh SOURCE_DIR README.md PRESET_TAVRIN.EXE CC CXX RC SYSROOT OBJDUMP}
readme=$2 preset_exe=$3 cc=$4 cxx=$5 rc=$6 sysroot=$7 objdump=$8

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-readme-build.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "readme_build_test: FAIL: $*" >&2; exit 1; }

# The README's two commands, one configuring the folder build, one building it.
configure=$(grep -m1 -E '^    cmake -S \. -B build( |$)' "$readme" | sed 's/^    //')
build=$(grep -m1 -E '^    cmake --build build( |$)' "$readme" | sed 's/^    //')
[ -n "$configure" ] || fail "no \"cmake -S . -B build\" command in $readme"
[ -n "$build" ] || fail "no \"cmake --build build\" command in $readme"
read -r -a configure_words <<<"${configure/-B build/-B $work/build}"
read -r -a build_words <<<"${build/--build build/--build $work/build}"
host=(-DCMAKE_SYSTEM_NAME=Windows "-DCMAKE_FIND_ROOT_PATH=$sysroot")

# The cache's value of $2 in the build folder $1.
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

echo "+ ${configure_words[*]}"
( cd "$src" && CC=$cc CXX=$cxx RC=$rc "${configure_words[@]}" "${host[@]}" ) >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "the README's configure command failed"; }
[ "$(cached "$work/build" CMAKE_BUILD_TYPE)" = Release ] ||
    fail "the README's configure command gives the build type \"$(cached "$work/build" CMAKE_BUILD_TYPE)\", expected Release"

echo "+ ${build_words[*]}"
( cd "$src" && CMAKE_BUILD_PARALLEL_LEVEL=4 "${build_words[@]}" ) >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log" >&2; fail "the README's build command failed"; }
exe=$work/build/window/Tavrin.exe
[ -f "$exe" ] || fail "no build\\window\\Tavrin.exe, where the README says the program is"
size=$(stat -c %s "$exe") preset_size=$(stat -c %s "$preset_exe")
echo "Tavrin.exe: $size bytes; the preset's: $preset_size"
[ "$size" -eq "$preset_size" ] || fail "Tavrin.exe is $size bytes, the preset's $preset_size"
"$objdump" -h "$exe" | grep -q '\.debug' && fail "Tavrin.exe carries debugging sections"
"$objdump" -p "$exe" | grep -iE 'DLL Name: (libstdc\+\+|libgcc|libwinpthread)' &&
    fail "Tavrin.exe needs a MinGW runtime DLL"

# A build type that the user names stays.
( cd "$src" && CC=$cc CXX=$cxx RC=$rc cmake -S . -B "$work/debug" -DTAVRIN_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug "${host[@]}" ) \
    >"$work/debug.log" 2>&1 || { cat "$work/debug.log" >&2; fail "configuring with CMAKE_BUILD_TYPE=Debug failed"; }
[ "$(cached "$work/debug" CMAKE_BUILD_TYPE)" = Debug ] ||
    fail "CMAKE_BUILD_TYPE=Debug became \"$(cached "$work/debug" CMAKE_BUILD_TYPE)\""
echo "readme_build_test: the README's commands give the preset's release program"
