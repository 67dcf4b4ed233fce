// The program's own C++ terminate handler and library error raisers, linked in place of the C++ library's.
#include <bits/functexcept.h>
#include <cstdlib>
#include <exception>
#include <new>

// The library's default handler writes the demangled type of the exception to the standard
// error stream, which a windowed program does not have, and its demangler alone is a sixth
// of the executable. Nothing throws out of the program's functions: should a fault still
// end here, the program stops at once, as the library's handler does after its message.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The containers raise their errors through these. The library's own build them as
// length_error, out_of_range and the like from message texts, which pulls a second string
// implementation and a formatter into the program, a sixth of it again. Here every one
// raises bad_alloc: the only errors the program expects are allocations that fail on a huge
// settings file, a length beyond what a container can hold is one of those, and the places
// that catch them catch std::exception, which bad_alloc is as well.
namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_alloc(); }
void __throw_length_error(const char*) { throw bad_alloc(); }
void __throw_logic_error(const char*) { throw bad_alloc(); }
void __throw_out_of_range(const char*) { throw bad_alloc(); }
void __throw_out_of_range_fmt(const char*, ...) { throw bad_alloc(); }
void __throw_invalid_argument(const char*) { throw bad_alloc(); }
void __throw_bad_function_call() { throw bad_alloc(); }
}  // namespace std
