// The clock window's place on the screen: WindowPos and the only operations that change it.
#include "placement.h"
#include "clock_face.h"
#include "screens.h"

static ScreenPoint Pos = {0, 0};
const ScreenPoint& WindowPos = Pos;

void PlaceClock(ScreenPoint pos) { Pos = pos; }

void MoveClockTo(HWND hwnd, ScreenPoint pos, SIZE size) {
    Pos = pos;
    MoveWindow(hwnd, Pos.x, Pos.y, size.cx, size.cy, TRUE);
}

void MoveClockBy(HWND hwnd, int dx, int dy, SIZE size) { MoveClockTo(hwnd, {Pos.x + dx, Pos.y + dy}, size); }

void KeepOnScreens(SIZE size) {
    const POINT place = PlaceOnScreens({Pos.x, Pos.y}, size);
    Pos = {place.x, place.y};
}

void KeepClockOnScreens(HWND hwnd, SIZE size) {
    if (IsIconic(hwnd)) {
        ForceNewLayout(hwnd);
        return;
    }
    const ScreenPoint before = Pos;
    KeepOnScreens(size);
    if (Pos.x != before.x || Pos.y != before.y) MoveWindow(hwnd, Pos.x, Pos.y, size.cx, size.cy, TRUE);
}

void FollowWindow(HWND hwnd, const WINDOWPOS& to) {
    if (!(to.flags & SWP_NOMOVE) && !IsIconic(hwnd)) Pos = {to.x, to.y};
}
