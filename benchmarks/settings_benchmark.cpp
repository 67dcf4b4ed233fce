// Times SaveEventList of 50 events and LoadSettings of a 50-event file (on /dev/shm, so that
// the disk's flush time does not hide the program's own).
#include "event_list.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A folder of its own with a settings file of 50 events.
std::string PrepareFiftyEvents() {
    char folder[] = "/dev/shm/tavrin-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    const std::string path = std::string(folder) + "/Tavrin.ini";
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", path.c_str());
    if (!EventList) EventList = CreateEventList();
    for (int i = 0; i < EventCapacity; ++i) {
        CopyEventFields(&EventList[i], &DefaultEvent);
        std::snprintf(EventList[i].Name, NameWidth, "Event number %d|with a note", i);
    }
    if (!SaveEventList()) std::abort();
    return folder;
}

void BM_SaveEventList(benchmark::State& state) {
    const std::string folder = PrepareFiftyEvents();
    for (auto _ : state) benchmark::DoNotOptimize(SaveEventList());
    std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_SaveEventList)->Unit(benchmark::kMicrosecond);

// Every event's name changed since the last save, so that each of the 50 sections is edited.
void BM_SaveChangedEventList(benchmark::State& state) {
    const std::string folder = PrepareFiftyEvents();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < EventCapacity; ++i)
            std::snprintf(EventList[i].Name, NameWidth, "Event number %d, round %d", i, round);
        benchmark::DoNotOptimize(SaveEventList());
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_SaveChangedEventList)->Unit(benchmark::kMicrosecond);

void BM_LoadSettings(benchmark::State& state) {
    const std::string folder = PrepareFiftyEvents();
    SettingsWritesAllowed = 0;  // time the reads alone, not the write-back of Pos
    for (auto _ : state) {
        EventList[0].Name[1] = '\0';
        benchmark::DoNotOptimize(LoadSettings());
    }
    SettingsWritesAllowed = 1;
    std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
