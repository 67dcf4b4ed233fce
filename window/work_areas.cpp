// The arithmetic of a window on the monitors' work areas: wholly on them, moved as little as it takes.
#include "work_areas.h"
#include <algorithm>
#include <cstdint>

// A coordinate that cuts the window on one axis: its own start (i < 0), else edge i of the
// work areas (their starts and ends in turn), when it lies inside the window.
static bool Cut(int i, LONG start, LONG end, const RECT* areas, bool across, LONG* cut) {
    if (i < 0) {
        *cut = start;
        return true;
    }
    const RECT& a = areas[i / 2];
    *cut = across ? (i % 2 ? a.right : a.left) : (i % 2 ? a.bottom : a.top);
    return *cut > start && *cut < end;
}

// The first work area that holds the pixel; count when none does.
static int AreaOf(LONG x, LONG y, const RECT* areas, int count) {
    int i = 0;
    while (i < count && !(x >= areas[i].left && x < areas[i].right && y >= areas[i].top && y < areas[i].bottom)) ++i;
    return i;
}

// Edges of the work areas cut the window into cells; each cell lies wholly inside or
// wholly outside each area, so testing the top-left pixel of each cell tests the whole
// window. Every pair of cuts is the top-left pixel of a cell.
bool ShownWhole(const RECT& window, const RECT* areas, int count) {
    if (window.left >= window.right || window.top >= window.bottom) return true;
    LONG x, y;
    for (int i = -1; i < 2 * count; ++i) {
        if (!Cut(i, window.left, window.right, areas, true, &x)) continue;
        for (int j = -1; j < 2 * count; ++j)
            if (Cut(j, window.top, window.bottom, areas, false, &y) && AreaOf(x, y, areas, count) == count) return false;
    }
    return true;
}

// The nearest start in [low, high - length]; the low end when the length does not fit.
static LONG Clamp(LONG start, LONG length, LONG low, LONG high) {
    if (start > high - length) start = high - length;
    return start < low ? low : start;
}

static int64_t Distance(POINT a, POINT b) {
    return (a.x > b.x ? int64_t{a.x} - b.x : int64_t{b.x} - a.x) + (a.y > b.y ? int64_t{a.y} - b.y : int64_t{b.y} - a.y);
}

// The longer leg of the move: of two moves as long in sum, the one nearer a straight line.
static int64_t LongerLeg(POINT a, POINT b) {
    const int64_t dx = a.x > b.x ? int64_t{a.x} - b.x : int64_t{b.x} - a.x;
    const int64_t dy = a.y > b.y ? int64_t{a.y} - b.y : int64_t{b.y} - a.y;
    return dx > dy ? dx : dy;
}

static RECT At(POINT p, SIZE size) { return {p.x, p.y, p.x + size.cx, p.y + size.cy}; }

// A start for the window on one axis: its own (i < 0), else against edge i of the work
// areas: an area's start, or its end less the window's length.
static LONG Candidate(int i, LONG own, LONG length, const RECT* areas, bool across) {
    if (i < 0) return own;
    const RECT& a = areas[i / 2];
    if (across) return i % 2 ? a.right - length : a.left;
    return i % 2 ? a.bottom - length : a.top;
}

// In each row of pixels the work areas cover runs that start at an area's left edge and end
// at an area's right edge, so the window fits a row only from one run's start to its end
// less the window's width; the same holds for columns. The places where the window is whole
// are therefore rectangles whose edges lie among those starts and ends, and the nearest of
// them has, on each axis, the window's own coordinate or one of them. Every such pair is
// tried: the shortest move wins, then the straighter one, then the one whose top-left lies
// on the earlier work area (the caller lists the primary first).
POINT PlaceWhole(POINT at, SIZE size, const RECT* areas, int count) {
    // A saved position can be any 32-bit number; no screen reaches this far, and the
    // window's far edges then stay within range.
    constexpr LONG FarAway = 1L << 30;
    at = {std::clamp(at.x, -FarAway, FarAway), std::clamp(at.y, -FarAway, FarAway)};
    if (count <= 0 || ShownWhole(At(at, size), areas, count)) return at;
    bool found = false;
    POINT best = at;
    int64_t bestDistance = 0, bestLeg = 0;
    int bestArea = 0;
    for (int i = -1; i < 2 * count; ++i) {
        for (int j = -1; j < 2 * count; ++j) {
            const POINT p = {Candidate(i, at.x, size.cx, areas, true), Candidate(j, at.y, size.cy, areas, false)};
            const int64_t distance = Distance(at, p);
            if (found && distance > bestDistance) continue;
            if (!ShownWhole(At(p, size), areas, count)) continue;
            const int64_t leg = LongerLeg(at, p);
            const int area = AreaOf(p.x, p.y, areas, count);
            if (found && distance == bestDistance && (leg > bestLeg || (leg == bestLeg && area >= bestArea))) continue;
            found = true;
            best = p, bestDistance = distance, bestLeg = leg, bestArea = area;
        }
    }
    if (found) return best;
    // Whole nowhere: the window's top-left part on the work area nearest to it.
    int64_t nearest = -1;
    for (int i = 0; i < count; ++i) {
        const RECT& w = areas[i];
        const POINT into = {Clamp(at.x, size.cx, w.left, w.right), Clamp(at.y, size.cy, w.top, w.bottom)};
        if (nearest < 0 || Distance(at, into) < nearest) {
            best = into;
            nearest = Distance(at, into);
        }
    }
    return best;
}
