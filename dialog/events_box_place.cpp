// Puts the Events dialog on the clock's monitor, whole on its work area.
#include "events_box_place.h"
#include "events_box_ids.h"

// The nearest start in [low, high - length]; the low end when the length does not fit.
static LONG Clamp(LONG start, LONG length, LONG low, LONG high) {
    if (start > high - length) start = high - length;
    return start < low ? low : start;
}

void PlaceEventsBox(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    if (!owner || !GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    RECT outer, place = {EVENTS_BOX_X, EVENTS_BOX_Y, 0, 0};
    GetWindowRect(dialog, &outer);
    MapDialogRect(dialog, &place);
    // The template places the client area; the frame and caption stand before it.
    POINT client = {0, 0}, over = {place.left, place.top};
    ClientToScreen(dialog, &client);
    ClientToScreen(owner, &over);
    const RECT& work = monitor.rcWork;
    const LONG x = Clamp(over.x - (client.x - outer.left), outer.right - outer.left, work.left, work.right);
    const LONG y = Clamp(over.y - (client.y - outer.top), outer.bottom - outer.top, work.top, work.bottom);
    if (x != outer.left || y != outer.top) SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
