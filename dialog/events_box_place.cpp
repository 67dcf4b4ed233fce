// Puts the Events dialog on the clock's monitor, whole on its work area.
#include "events_box_place.h"
#include "events_box_ids.h"
#include "screens.h"

void PlaceEventsBox(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) return;
    RECT outer, place = {EVENTS_BOX_X, EVENTS_BOX_Y, 0, 0};
    GetWindowRect(dialog, &outer);
    MapDialogRect(dialog, &place);
    // The template places the client area; the frame and caption stand before it.
    POINT client = {0, 0}, over = {place.left, place.top};
    ClientToScreen(dialog, &client);
    ClientToScreen(owner, &over);
    const POINT at = {over.x - (client.x - outer.left), over.y - (client.y - outer.top)};
    const POINT p = PlaceOnMonitorOf(owner, at, {outer.right - outer.left, outer.bottom - outer.top});
    if (p.x != outer.left || p.y != outer.top)
        SetWindowPos(dialog, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
