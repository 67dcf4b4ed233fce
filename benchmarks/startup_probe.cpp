// Starts the clock and a minimal window that paints one line, in pairs, and reports for
// each the time from process start to its first paint and its working set, with the ratios.
// Usage: startup_probe.exe [RUNS [CLOCK.exe [BASELINE.exe]]]   (RUNS pairs, at least 6,
// default 8; the programs default to this build's Tavrin.exe and startup_baseline.exe; run
// it under Wine with scripts/wine-emulator.sh, or on Windows). BASELINE may be another
// build of the clock: both programs are given the same settings file, which each run starts
// from the same text, and the pairs alternate which program starts first, so that neither
// profits from the order; the summary adds the median of the pairs' first-paint ratios with
// its 95 % interval.
#include <windows.h>
#include <psapi.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int FewestRuns = 6;
constexpr int DefaultRuns = 8;
constexpr DWORD PollMilliseconds = 1;
constexpr double PaintTimeoutSeconds = 20;
constexpr DWORD SettleMilliseconds = 500;  // after the first paint, before the working set is read
constexpr DWORD CloseMilliseconds = 5000;
constexpr double Megabyte = 1024.0 * 1024.0;

struct Sample {
    bool Ok;
    double Visible, Painted;  // seconds from just before the process was created
    double WorkingSet;        // megabytes, SettleMilliseconds after the first paint
};

struct Program {
    const char* Name;
    std::string Path, Arguments;
    std::vector<Sample> Samples;
};

double SecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct WindowSearch {
    DWORD Process;
    HWND Window;
};

BOOL CALLBACK FindShownWindow(HWND hwnd, LPARAM param) {
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != search->Process || !IsWindowVisible(hwnd)) return TRUE;
    search->Window = hwnd;
    return FALSE;
}

HWND ShownWindowOf(DWORD process) {
    WindowSearch search = {process, nullptr};
    EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.Window;
}

// A shown window whose update region is empty has been painted.
bool Painted(HWND hwnd) { return !GetUpdateRect(hwnd, nullptr, FALSE); }

// Polls until the process's window is shown and painted; null when it ends or times out.
HWND WaitForFirstPaint(const PROCESS_INFORMATION& process, const LARGE_INTEGER& start, Sample* sample) {
    HWND window = nullptr;
    while (SecondsSince(start) < PaintTimeoutSeconds) {
        if (!window && (window = ShownWindowOf(process.dwProcessId))) sample->Visible = SecondsSince(start);
        if (window && Painted(window)) {
            sample->Painted = SecondsSince(start);
            return window;
        }
        if (WaitForSingleObject(process.hProcess, PollMilliseconds) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

double WorkingSetOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.WorkingSetSize) / Megabyte;
}

// Closes the window as the user would, and ends the process if that does not.
void Stop(const PROCESS_INFORMATION& process, HWND window) {
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, CloseMilliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, CloseMilliseconds);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

Sample RunOnce(const Program& program, const std::string& folder) {
    Sample sample = {};
    std::string command = "\"" + program.Path + "\" " + program.Arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process))
        return sample;
    HWND window = WaitForFirstPaint(process, start, &sample);
    if (window) {
        Sleep(SettleMilliseconds);
        sample.WorkingSet = WorkingSetOf(process.hProcess);
        sample.Ok = sample.WorkingSet > 0;
    }
    Stop(process, window);
    return sample;
}

double Median(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& s : samples)
        if (s.Ok) values.push_back(s.*field);
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string OwnFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

long long FileBytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A private folder for the clock's settings file, so that no run reads another's choices.
std::string WorkFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "tavrin-startup-probe";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

constexpr char SettingsName[] = "startup_probe.ini";

// The settings file every run starts from: one event, and the keys a start writes back.
void ResetSettings(const std::string& folder) {
    static const char Text[] = "[Choice]\r\nPos=40, 40\r\nEvent=0\r\n[Event0]\r\nName=Probe\r\nMonth=Jan\r\n"
                               "Day=01\r\nYear=2000\r\nHour=12\r\nMin=00\r\nSec=00\r\nAmPm=am\r\nTZ=24\r\n";
    const HANDLE h = CreateFileA((folder + "\\" + SettingsName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, Text, sizeof Text - 1, &written, nullptr);
    CloseHandle(h);
}

// The median of the pairs' first-paint ratios, clock over baseline, and its 95 % interval
// by order statistics (the ranks that a binomial of n and 1/2 leaves outside 2.5 % each side).
void PrintPairedRatio(const Program& clock, const Program& baseline) {
    std::vector<double> ratios;
    for (size_t i = 0; i < clock.Samples.size() && i < baseline.Samples.size(); ++i)
        if (clock.Samples[i].Ok && baseline.Samples[i].Ok && baseline.Samples[i].Painted > 0)
            ratios.push_back(clock.Samples[i].Painted / baseline.Samples[i].Painted);
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    const double half = 1.96 * std::sqrt(static_cast<double>(n)) / 2;
    const size_t low = static_cast<size_t>(std::max(0.0, std::floor(n / 2.0 - half)));
    const size_t high = std::min(n - 1, static_cast<size_t>(std::ceil(n / 2.0 + half)) - 1);
    std::printf("paired first-paint ratio (clock / baseline), median of %zu pairs: %.3f (95 %% interval %.3f-%.3f)\n", n,
                median, ratios[low], ratios[high]);
}

void PrintSample(const char* name, int run, const Sample& s) {
    if (!s.Ok) std::printf("  %-9s run %d: no painted window\n", name, run);
    else
        std::printf("  %-9s run %d: shown %.3f s, painted %.3f s, working set %.1f MB\n", name, run, s.Visible, s.Painted,
                    s.WorkingSet);
}

void PrintSummary(const Program& clock, const Program& baseline) {
    const double clockPaint = Median(clock.Samples, &Sample::Painted);
    const double basePaint = Median(baseline.Samples, &Sample::Painted);
    const double clockMemory = Median(clock.Samples, &Sample::WorkingSet);
    const double baseMemory = Median(baseline.Samples, &Sample::WorkingSet);
    std::printf("medians of %zu runs each:\n", clock.Samples.size());
    std::printf("  %-9s first paint %.3f s (shown %.3f s), working set %.1f MB\n", clock.Name, clockPaint,
                Median(clock.Samples, &Sample::Visible), clockMemory);
    std::printf("  %-9s first paint %.3f s (shown %.3f s), working set %.1f MB\n", baseline.Name, basePaint,
                Median(baseline.Samples, &Sample::Visible), baseMemory);
    std::printf("ratios (goal 1.2 or less): first paint %.2f, working set %.2f\n",
                basePaint > 0 ? clockPaint / basePaint : 0.0, baseMemory > 0 ? clockMemory / baseMemory : 0.0);
    std::printf("clock executable: %s, %lld bytes\n", clock.Path.c_str(), FileBytes(clock.Path));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = std::max(FewestRuns, argc > 1 ? std::atoi(argv[1]) : DefaultRuns);
    const std::string here = OwnFolder();
    Program clock = {"clock", argc > 2 ? argv[2] : here + "\\..\\window\\Tavrin.exe", SettingsName, {}};
    Program baseline = {"baseline", argc > 3 ? argv[3] : here + "\\startup_baseline.exe", SettingsName, {}};
    for (const Program* p : {&clock, &baseline})
        if (FileBytes(p->Path) < 0) {
            std::fprintf(stderr, "startup_probe: no program %s\n", p->Path.c_str());
            return 2;
        }
    const std::string folder = WorkFolder();
    for (Program* p : {&clock, &baseline}) {  // one unmeasured run of each fills the caches
        ResetSettings(folder);
        RunOnce(*p, folder);
    }
    for (int run = 1; run <= runs; ++run) {
        Program* const order[2] = {run % 2 ? &clock : &baseline, run % 2 ? &baseline : &clock};
        for (Program* p : order) {
            ResetSettings(folder);
            p->Samples.push_back(RunOnce(*p, folder));
            PrintSample(p->Name, run, p->Samples.back());
        }
    }
    PrintSummary(clock, baseline);
    PrintPairedRatio(clock, baseline);
    return 0;
}
