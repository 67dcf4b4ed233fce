// Times the settings store's loads and saves, typical and hostile, and counts their peak heap
// bytes per input byte (files on /dev/shm, so that the disk's flush time does not hide the
// program's own).
#include "event_list.h"
#include "profile.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "counting_new.h"

namespace {

constexpr size_t MiB = size_t{1} << 20;

// A fresh folder on /dev/shm; its path.
std::string NewFolder() {
    char folder[] = "/dev/shm/tavrin-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return folder;
}

void RemoveFolder(const std::string& folder) { std::system(("rm -rf '" + folder + "'").c_str()); }

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

std::string Repeated(const std::string& line, size_t bytes) {
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    return text;
}

// The hostile and large shapes a settings file may have.
std::string Shape(int shape) {
    switch (shape) {
    case 0: return Repeated("[a]\n", 20 * MiB);                     // many sections, all one name
    case 1: return "[s]\n" + Repeated("k=1\n", 4 * MiB);              // a million keys in one section
    case 2: {                                                         // many sections, each its own name
        std::string text;
        for (int i = 0; text.size() < 16 * MiB; ++i) text += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
        return text;
    }
    case 3: return "[s]\r\nk=" + std::string(16 * MiB, 'x');            // one very long line
    case 4: return std::string(16 * MiB, '\0');                       // NUL bytes
    case 5: return Repeated("[]\n", 16 * MiB);                        // the shortest section lines
    case 6: return "[s]\n" + Repeated("=\n", 16 * MiB);               // the shortest key lines
    case 7: return "[s]\r" + Repeated("k=1\r", 16 * MiB);             // lone CR line ends, no LF at all
    default: {                                                        // binary junk
        std::mt19937 random(7);
        std::string junk(16 * MiB, '\0');
        for (char& c : junk) c = static_cast<char>(random());
        return junk;
    }
    }
}

const char* const ShapeNames[] = {"sections_one_name", "keys_one_section", "sections_distinct", "long_line",
                                  "nul_bytes", "shortest_sections", "shortest_keys", "cr_line_ends", "binary_junk"};

// A load of each shape, with the peak of heap bytes it takes per byte of the file.
void BM_LoadShape(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    state.SetLabel(ShapeNames[shape]);
    const std::string folder = NewFolder(), path = folder + "/Tavrin.ini";
    size_t size = 0;
    {
        const std::string text = Shape(shape);
        size = text.size();
        WriteBytes(path, text);
    }
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = LiveBytes;
        PeakBytes = before;
        {
            ProfileFile profile;
            if (!ProfileLoad(path.c_str(), &profile)) std::abort();
            char value[64];
            ProfileGetString(profile, "Choice", "Pos", "", value, sizeof value);
            benchmark::DoNotOptimize(value);
        }
        peak = std::max(peak, PeakBytes - before);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(size);
    state.counters["MB"] = static_cast<double>(size) / MiB;
    RemoveFolder(folder);
}
BENCHMARK(BM_LoadShape)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// The settings path and 50 events in the list, named after `round`.
void PrepareEvents(const std::string& path, int round) {
    std::snprintf(SettingsPath, SettingsPathWidth, "%s", path.c_str());
    SettingsUsable = 1;  // as after a start that found the file usable: the saves write
    if (!EventList) EventList = CreateEventList();
    for (int i = 0; i < EventCapacity; ++i) {
        CopyEventFields(&EventList[i], &DefaultEvent);
        std::snprintf(EventList[i].Name, NameWidth, "Event number %d, round %d", i, round);
    }
}

// Sections of other programs' keys, `count` of them or up to `bytes`.
std::string OtherSections(int count, size_t bytes) {
    std::string text;
    for (int i = 0; i < count || text.size() < bytes; ++i)
        text += "[Other" + std::to_string(i) + "]\r\nKey=" + std::string(40, 'v') + "\r\nMore=1\r\n";
    return text;
}

// A save of the event list, with the peak of heap bytes per byte of the file.
void ReportSave(benchmark::State& state, size_t size, size_t peak) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(size);
    state.counters["MB"] = static_cast<double>(size) / MiB;
}

size_t TimedSave() {
    const size_t before = LiveBytes;
    PeakBytes = before;
    if (!SaveEventList()) std::abort();
    return PeakBytes - before;
}

void BM_SaveEventList(benchmark::State& state) {
    const std::string folder = NewFolder(), path = folder + "/Tavrin.ini";
    PrepareEvents(path, 0);
    if (!SaveEventList()) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(SaveEventList());
    RemoveFolder(folder);
}
BENCHMARK(BM_SaveEventList)->Unit(benchmark::kMicrosecond);

// Every event's name changed since the last save, in a file of 1 MB.
void BM_SaveChangedEventsIn1MB(benchmark::State& state) {
    const std::string folder = NewFolder(), path = folder + "/Tavrin.ini";
    WriteBytes(path, OtherSections(0, MiB));
    PrepareEvents(path, 0);
    if (!SaveEventList()) std::abort();
    size_t peak = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PrepareEvents(path, ++round);
        state.ResumeTiming();
        peak = std::max(peak, TimedSave());
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    ReportSave(state, static_cast<size_t>(std::ftell(f)), peak);
    std::fclose(f);
    RemoveFolder(folder);
}
BENCHMARK(BM_SaveChangedEventsIn1MB)->Unit(benchmark::kMillisecond);

// 50 new events in a file of 10,000 other sections.
void BM_SaveNewEventsAmong10000Sections(benchmark::State& state) {
    const std::string folder = NewFolder(), path = folder + "/Tavrin.ini";
    const std::string others = OtherSections(10000, 0);
    size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes(path, others);
        PrepareEvents(path, 0);
        state.ResumeTiming();
        peak = std::max(peak, TimedSave());
    }
    ReportSave(state, others.size(), peak);
    RemoveFolder(folder);
}
BENCHMARK(BM_SaveNewEventsAmong10000Sections)->Unit(benchmark::kMillisecond);

// A step to the next event in a settings file of 60 MB: the save of the selected index that
// every arrow key makes, the file unchanged by anyone else since the last save.
void BM_StepIn60MB(benchmark::State& state) {
    const std::string folder = NewFolder(), path = folder + "/Tavrin.ini";
    WriteBytes(path, OtherSections(0, 60 * MiB));
    PrepareEvents(path, 0);
    if (!SaveEventList()) std::abort();
    int32_t index = 0;
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = LiveBytes;
        PeakBytes = before;
        SaveCurrentEvent(index = (index + 1) % EventCapacity);
        peak = std::max(peak, PeakBytes - before);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    ReportSave(state, static_cast<size_t>(std::ftell(f)), peak);
    std::fclose(f);
    RemoveFolder(folder);
}
BENCHMARK(BM_StepIn60MB)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State& state) {
    const std::string folder = NewFolder(), path = folder + "/Tavrin.ini";
    PrepareEvents(path, 0);
    if (!SaveEventList()) std::abort();
    SettingsWritesAllowed = 0;  // time the reads alone, not the write-back of Pos
    for (auto _ : state) {
        EventList[0].Name[1] = '\0';
        benchmark::DoNotOptimize(LoadSettings().Usable);
    }
    SettingsWritesAllowed = 1;
    RemoveFolder(folder);
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
