// The arithmetic of a window on the monitors' work areas: wholly on them, moved as little as it takes.
#include "work_areas.h"
#include <algorithm>
#include <cstdint>
#include <vector>

// Edges of the work areas cut the window into cells; each cell lies wholly inside or
// wholly outside each area, so testing one point per cell tests the whole window.
bool ShownWhole(const RECT& window, const RECT* areas, int count) {
    if (window.left >= window.right || window.top >= window.bottom) return true;
    std::vector<LONG> xs = {window.left, window.right}, ys = {window.top, window.bottom};
    for (int i = 0; i < count; ++i) {
        for (LONG x : {areas[i].left, areas[i].right})
            if (x > window.left && x < window.right) xs.push_back(x);
        for (LONG y : {areas[i].top, areas[i].bottom})
            if (y > window.top && y < window.bottom) ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        if (xs[i] == xs[i + 1]) continue;
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            if (ys[j] == ys[j + 1]) continue;
            // The cell's top-left pixel stands for the whole cell.
            const LONG x = xs[i], y = ys[j];
            bool inside = false;
            for (int a = 0; a < count && !inside; ++a)
                inside = x >= areas[a].left && x < areas[a].right && y >= areas[a].top && y < areas[a].bottom;
            if (!inside) return false;
        }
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

// The first work area that holds the point; count when none does.
static int AreaOf(POINT p, const RECT* areas, int count) {
    int i = 0;
    while (i < count && !(p.x >= areas[i].left && p.x < areas[i].right && p.y >= areas[i].top && p.y < areas[i].bottom))
        ++i;
    return i;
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
    std::vector<LONG> xs = {at.x}, ys = {at.y};
    for (int i = 0; i < count; ++i) {
        xs.insert(xs.end(), {areas[i].left, areas[i].right - size.cx});
        ys.insert(ys.end(), {areas[i].top, areas[i].bottom - size.cy});
    }
    bool found = false;
    POINT best = at;
    int64_t bestDistance = 0, bestLeg = 0;
    int bestArea = 0;
    for (LONG x : xs) {
        for (LONG y : ys) {
            const POINT p = {x, y};
            const int64_t distance = Distance(at, p);
            if (found && distance > bestDistance) continue;
            if (!ShownWhole(At(p, size), areas, count)) continue;
            const int64_t leg = LongerLeg(at, p);
            const int area = AreaOf(p, areas, count);
            if (found && (distance == bestDistance) &&
                (leg > bestLeg || (leg == bestLeg && area >= bestArea)))
                continue;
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
