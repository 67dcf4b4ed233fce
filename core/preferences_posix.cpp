// The user's separators and the stock font on Linux and other POSIX systems.
#include "platform.h"
#include <cctype>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

// The first ASCII punctuation character of a strftime format outside its % conversions.
static char SeparatorOf(const char* format, char fallback) {
    for (const char* p = format; *p; ++p) {
        if (*p == '%') {
            if (p[1] == 'E' || p[1] == 'O') ++p;
            if (p[1]) ++p;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80 && std::ispunct(c)) return *p;
    }
    return fallback;
}

void ReadSystemSeparators(char date[SeparatorWidth], char time[SeparatorWidth]) {
    date[0] = '/', time[0] = ':';
    date[1] = time[1] = '\0';
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return;
    date[0] = SeparatorOf(nl_langinfo_l(D_FMT, loc), '/');
    time[0] = SeparatorOf(nl_langinfo_l(T_FMT, loc), ':');
    freelocale(loc);
}

// The values Windows reports for its stock system font.
FontRecord ReadSystemFont() {
    FontRecord f{};
    f.lfHeight = 16;
    f.lfWidth = 7;
    f.lfWeight = 700;
    f.lfPitchAndFamily = 34;
    std::strcpy(f.lfFaceName, "System");
    return f;
}
