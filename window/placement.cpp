// The clock window's place on the screen: WindowPos and the only operations that change it.
#include "placement.h"

static ScreenPoint Pos = {0, 0};
const ScreenPoint& WindowPos = Pos;

void PlaceClock(ScreenPoint pos) { Pos = pos; }

void TakeWindowRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    Pos = {r.left, r.top};
}

void MoveClockTo(HWND hwnd, ScreenPoint pos, SIZE size) {
    Pos = pos;
    MoveWindow(hwnd, Pos.x, Pos.y, size.cx, size.cy, TRUE);
}

void MoveClockBy(HWND hwnd, int dx, int dy, SIZE size) { MoveClockTo(hwnd, {Pos.x + dx, Pos.y + dy}, size); }

void KeepOnAMonitor(SIZE size) {
    RECT r = {Pos.x, Pos.y, Pos.x + size.cx, Pos.y + size.cy};
    if (MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return;
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return;
    const RECT& work = info.rcWork;
    if (Pos.x + size.cx > work.right) Pos.x = work.right - size.cx;
    if (Pos.y + size.cy > work.bottom) Pos.y = work.bottom - size.cy;
    if (Pos.x < work.left) Pos.x = work.left;
    if (Pos.y < work.top) Pos.y = work.top;
}
