// Reads "zone text<TAB>year month day hour minute second" lines (from the file named, else
// from the standard input) and prints, for each, the
// UTC instant that the zone gives that wall-clock time, a TAB, and the instant under the
// zone code's own rule (the table's rule before its labels had places).
#include "calendar.h"
#include "zone.h"
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::FILE* in = argc > 1 ? std::fopen(argv[1], "r") : stdin;
    if (!in) {
        std::fprintf(stderr, "zone_instants: cannot open %s\n", argv[1]);
        return 2;
    }
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        char* tab = std::strchr(line, '\t');
        long long y, mo, d, h, mi, s;
        if (!tab || std::sscanf(tab + 1, "%lld %lld %lld %lld %lld %lld", &y, &mo, &d, &h, &mi, &s) != 6) {
            std::fprintf(stderr, "zone_instants: cannot read: %s", line);
            return 2;
        }
        *tab = '\0';
        const int64_t local = CalendarSeconds(y, mo - 1, d, h, mi, s);
        ZoneCode code = ZoneCodeForText(line);
        if (code == ZoneUnavailable) code = MachineStandardZoneCode();
        std::printf("%lld\t%lld\n", static_cast<long long>(LocalTimeToUtc(line, y, local)),
                    static_cast<long long>(ZoneCodeLocalTimeToUtc(code, y, local)));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
