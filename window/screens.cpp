// The screens the clock stands on: their work areas and scales, read from the system.
#include "screens.h"
#include "work_areas.h"
#include <vector>

// Windows 10 (1607) and later name the scale of each window; older systems have one scale,
// which the screen's device context reports. Looked up at each use (USER32 is bound at its
// first call, and a few look-ups a layout cost nothing), so that the program still starts
// where these are missing.
using DpiForWindowFunction = UINT(WINAPI*)(HWND);
using DpiForSystemFunction = UINT(WINAPI*)();
using MetricsForDpiFunction = int(WINAPI*)(int, UINT);

template <typename Function>
static Function User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

static UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT SystemDpi() {
    const auto forSystem = User32Function<DpiForSystemFunction>("GetDpiForSystem");
    const UINT dpi = forSystem ? forSystem() : 0;
    return dpi ? dpi : ScreenDpi();
}

UINT WindowDpi(HWND hwnd) {
    const auto forWindow = User32Function<DpiForWindowFunction>("GetDpiForWindow");
    const UINT dpi = forWindow && hwnd ? forWindow(hwnd) : 0;
    return dpi ? dpi : SystemDpi();
}

int MetricAtDpi(int index, UINT dpi) {
    const auto forDpi = User32Function<MetricsForDpiFunction>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, dpi) : GetSystemMetrics(index);
}

// Adds each monitor's work area, the primary's in front.
static BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& areas = *reinterpret_cast<std::vector<RECT>*>(list);
    if (info.dwFlags & MONITORINFOF_PRIMARY) areas.insert(areas.begin(), info.rcWork);
    else areas.push_back(info.rcWork);
    return TRUE;
}

POINT PlaceOnScreens(POINT at, SIZE size) {
    std::vector<RECT> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return PlaceWhole(at, size, areas.data(), static_cast<int>(areas.size()));
}
