// Times how long a step blocks the real clock's message loop in a large settings file, and counts its whole-face paints.
// Usage: step_probe.exe [MEGABYTES [ansi [STEPS]]]  (defaults 60, UTF-8, 20; under Wine or on
// Windows). The settings file holds 50 events with accented names, then other programs'
// sections, mostly ASCII, up to the size, in UTF-8 (or Windows-1252 with "ansi"). Each step
// is a right-arrow key sent to the window: the time until its handler returns is the time
// the message loop could not run, the save included. It prints the median and the longest
// of them, and the whole-face paints per step. It uses only the program's start, so the same
// source builds against older trees (benchmarks/compare_saves.sh's way).
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clock_window.h"

namespace {

WNDPROC ClockProc = nullptr;
long WholePaints = 0;

LRESULT CALLBACK Probe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        RECT update = {}, client = {};
        GetUpdateRect(hwnd, &update, FALSE);
        GetClientRect(hwnd, &client);
        if (EqualRect(&update, &client)) ++WholePaints;
    }
    return CallWindowProcA(ClockProc, hwnd, message, wParam, lParam);
}

// The settings file's bytes: "é" is written as `accent`, its UTF-8 or its Windows-1252 byte.
std::string SettingsBytes(size_t bytes, const std::string& accent) {
    std::string text = "[Choice]\r\nPos=10, 20\r\nEvent=0\r\n";
    for (int i = 0; i < 50; ++i)
        text += "[Event" + std::to_string(i) + "]\r\nName=Ev" + accent + "nement " + std::to_string(i) +
                "\r\nMonth=1\r\nDay=1\r\nYear=2000\r\nHour=12\r\nMin=0\r\nSec=0\r\nAmPm=am\r\nTZ=0\r\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "[Other" + std::to_string(i) + "]\r\nKey=" + (i % 64 ? "plain value, " : "caf" + accent + ", ") +
                std::string(24, 'v') + "\r\nMore=" + std::to_string(i) + "\r\n";
    return text;
}

double Now() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 60;
    const bool ansi = argc > 2 && std::strcmp(argv[2], "ansi") == 0;
    const int steps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    SetCurrentDirectoryA(temp);  // the file is named relative to it, as every version takes a name
    const std::string settings = "step_probe.ini";
    {
        const std::string bytes = SettingsBytes(megabytes << 20, ansi ? "\xe9" : "\xc3\xa9");
        FILE* f = std::fopen(settings.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
        std::fclose(f);
    }
    int exitCode = 0;
    HWND clock = StartClock(GetModuleHandleA(nullptr), settings.c_str(), &exitCode);
    if (!clock) return exitCode ? exitCode : 1;
    ClockProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(clock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Probe)));
    MSG msg;
    auto pump = [&] {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) TranslateMessage(&msg), DispatchMessageA(&msg);
    };
    pump();
    std::vector<double> blocked;
    WholePaints = 0;
    for (int i = 0; i < steps; ++i) {
        const double start = Now();
        SendMessageA(clock, WM_KEYDOWN, VK_RIGHT, 0);
        blocked.push_back(Now() - start);
        pump();
    }
    const long paints = WholePaints;
    DestroyWindow(clock);
    DeleteFileA(settings.c_str());
    std::sort(blocked.begin(), blocked.end());
    std::printf("%zu MB %s: a step blocks the message loop %.1f ms (median), %.1f ms at most; %.2f whole-face paints a step\n",
                megabytes, ansi ? "ansi" : "utf8", blocked[blocked.size() / 2], blocked.back(),
                static_cast<double>(paints) / steps);
    return 0;
}
