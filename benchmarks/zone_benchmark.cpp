// Times EventInstant, the work of selecting an event, in the zone table's places and the
// machine's zone: at noon in summer, and in the hour after a change, where the offset's
// change is looked for to the second.
#include "instant.h"
#include "zone.h"
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

EventRecord EventIn(const char* tz, const char* month, const char* day, const char* hour) {
    EventRecord e{};
    std::snprintf(e.Name, sizeof e.Name, "bench");
    std::snprintf(e.Month, sizeof e.Month, "%s", month);
    std::snprintf(e.Day, sizeof e.Day, "%s", day);
    std::snprintf(e.Year, sizeof e.Year, "2027");
    std::snprintf(e.Hour, sizeof e.Hour, "%s", hour);
    std::snprintf(e.Min, sizeof e.Min, "30");
    std::snprintf(e.Sec, sizeof e.Sec, "00");
    std::snprintf(e.AmPm, sizeof e.AmPm, "24");
    std::snprintf(e.TZ, sizeof e.TZ, "%.15s", tz);
    return e;
}

// Every label of the table in turn, on 1 July 2027 at 12:30 (arg 0) or on the day of New
// York's change, 14 March 2027, at 02:30 (arg 1), its skipped hour.
void EveryLabel(benchmark::State& state) {
    const bool change = state.range(0) == 1;
    int i = 0;
    for (auto _ : state) {
        const EventRecord e = EventIn(ZoneTable[i].Label, change ? "Mar" : "Jul", change ? "14" : "01",
                                      change ? "02" : "12");
        benchmark::DoNotOptimize(EventInstant(e));
        i = (i + 1) % ZoneCount;
    }
}
BENCHMARK(EveryLabel)->Arg(0)->Arg(1);

void MachineZone(benchmark::State& state) {
    const bool change = state.range(0) == 1;
    const EventRecord e = EventIn("Local (GMT", change ? "Mar" : "Jul", change ? "14" : "01", change ? "02" : "12");
    for (auto _ : state) benchmark::DoNotOptimize(EventInstant(e));
}
BENCHMARK(MachineZone)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
