// Runs the real clock for a while and reports its tick cost: timer messages per second
// (after the first second, which polls from start-up until the second turns),
// how late after the second turns the new face is painted, the area repainted, and memory.
// Usage: tick_probe.exe [SECONDS]   (default 60; run it under Wine or on Windows)
#include <windows.h>
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock_window.h"
#include "tick.h"

namespace {

WNDPROC ClockProc = nullptr;
long Timers = 0, Paints = 0, NewSeconds = 0;
long TimersThisSecond = 0, MostTimersInASecond = 0;  // counted from the first new second on
double RepaintedPixels = 0;
int64_t PaintedInstant = 0;
std::vector<double> Lateness;  // milliseconds after the second turned, for each new face

// Milliseconds into the current UTC second.
double MillisecondsIntoSecond() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<double>(ticks % 10000000ull) / 10000.0;
}

LRESULT CALLBACK Probe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        if (NewSeconds > 0) ++Timers, ++TimersThisSecond;
        if (std::getenv("TICK_PROBE_TRACE")) std::printf("tick at %.1f ms\n", MillisecondsIntoSecond());
    }
    if (message == WM_PAINT) {
        ++Paints;
        RECT r;
        if (GetUpdateRect(hwnd, &r, FALSE)) RepaintedPixels += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
        if (LastInstant != PaintedInstant) {
            PaintedInstant = LastInstant;
            if (NewSeconds > 0) MostTimersInASecond = std::max(MostTimersInASecond, TimersThisSecond);
            TimersThisSecond = 0;
            ++NewSeconds;
            Lateness.push_back(MillisecondsIntoSecond());
        }
    }
    return CallWindowProcA(ClockProc, hwnd, message, wParam, lParam);
}

SIZE_T WorkingSet() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

// A new empty folder in the temporary folder, for the clock's settings file; its path.
std::string NewWorkFolder() {
    char temp[MAX_PATH] = "", name[MAX_PATH] = "";
    if (!GetTempPathA(sizeof temp, temp) || !GetTempFileNameA(temp, "tvp", 0, name)) return "";
    DeleteFileA(name);  // the unique name becomes the folder's
    return CreateDirectoryA(name, nullptr) ? name : "";
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    int exitCode = 0;
    const std::string folder = NewWorkFolder(), settings = folder + "\\tick_probe.ini";
    if (folder.empty()) return std::fprintf(stderr, "tick_probe: cannot make a temporary folder\n"), 1;
    HWND clock = StartClock(GetModuleHandleA(nullptr), settings.c_str(), &exitCode);
    if (!clock) {
        RemoveDirectoryA(folder.c_str());
        return exitCode ? exitCode : 1;
    }
    ClockProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(clock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Probe)));
    PaintedInstant = LastInstant;
    const SIZE_T memoryAtStart = WorkingSet();
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    MSG msg;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - GetTickCount(), QS_ALLINPUT);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    const SIZE_T memoryAtEnd = WorkingSet();
    DestroyWindow(clock);  // saves the window's place into the settings file, removed now
    DeleteFileA(settings.c_str());
    RemoveDirectoryA(folder.c_str());
    std::sort(Lateness.begin(), Lateness.end());
    const double median = Lateness.empty() ? 0 : Lateness[Lateness.size() / 2];
    const double worst = Lateness.empty() ? 0 : Lateness.back();
    std::printf("seconds run:                 %d\n", seconds);
    std::printf("new faces painted:           %ld\n", NewSeconds);
    // The first second polls from start-up until the second turns; it is left out.
    std::printf("timer messages per second:   %.2f on average, %ld at most\n",
                NewSeconds > 1 ? static_cast<double>(Timers) / (NewSeconds - 1) : 0.0, MostTimersInASecond);
    std::printf("paints per second:           %.2f\n", NewSeconds ? static_cast<double>(Paints) / NewSeconds : 0.0);
    std::printf("lateness after the second:   median %.1f ms, worst %.1f ms\n", median, worst);
    std::printf("area repainted per second:   %.0f pixels\n", NewSeconds ? RepaintedPixels / NewSeconds : 0.0);
    std::printf("working set:                 %.1f MB at start, %.1f MB at end\n", memoryAtStart / 1048576.0,
                memoryAtEnd / 1048576.0);
    return 0;
}
