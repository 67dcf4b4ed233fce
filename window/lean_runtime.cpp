// The program's own C++ terminate handler, linked in place of the C++ library's verbose one.
#include <cstdlib>
#include <exception>

// The library's default handler writes the demangled type of the exception to the standard
// error stream, which a windowed program does not have, and its demangler alone is a sixth
// of the executable. Nothing throws out of the program's functions: should a fault still
// end here, the program stops at once, as the library's handler does after its message.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
