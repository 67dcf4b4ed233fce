// The command-line tail in UTF-8, taken from the wide command line.
#include "command_tail.h"
#include "unicode.h"
#include <cwchar>

std::string TailOfCommandLine(const wchar_t* p) {
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p) {
        }
        if (*p) ++p;
    } else {
        while (*p > L' ') ++p;
    }
    while (*p && *p <= L' ') ++p;
    std::string tail(3 * std::wcslen(p) + 1, '\0');
    tail.resize(Utf16ToUtf8(reinterpret_cast<const char16_t*>(p), &tail[0], tail.size()));
    return tail;
}
