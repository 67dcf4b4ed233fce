// The clock window's place on the screen: WindowPos and the only operations that change it.
#include "placement.h"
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
    const ScreenPoint before = Pos;
    KeepOnScreens(size);
    if (Pos.x == before.x && Pos.y == before.y) return;
    if (!IsIconic(hwnd)) {
        MoveWindow(hwnd, Pos.x, Pos.y, size.cx, size.cy, TRUE);
        return;
    }
    // Minimised, Pos is the place it had before; its restore rectangle moves by as much.
    WINDOWPLACEMENT placement;
    placement.length = sizeof placement;
    if (!GetWindowPlacement(hwnd, &placement)) return;
    OffsetRect(&placement.rcNormalPosition, Pos.x - before.x, Pos.y - before.y);
    SetWindowPlacement(hwnd, &placement);
}

void FollowWindow(HWND hwnd, const WINDOWPOS& to) {
    if (!(to.flags & SWP_NOMOVE) && !IsIconic(hwnd)) Pos = {to.x, to.y};
}
