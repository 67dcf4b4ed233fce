// The command-line tail in UTF-8, taken from the wide command line.
#pragma once
#include <string>

// The text behind the program's own name on a command line (GetCommandLineW's): the name
// ends at its closing quote when it is quoted, else at the first blank; then the blanks and
// control characters are skipped. Nothing else is interpreted.
std::string TailOfCommandLine(const wchar_t* line);
