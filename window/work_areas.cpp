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

static RECT At(POINT p, SIZE size) { return {p.x, p.y, p.x + size.cx, p.y + size.cy}; }

// The candidates are, for each work area, the window moved into it, and moved into its
// rows or columns alone (which keeps a window that straddles two monitors where it stands
// across them). The first work area wins a tie, so the caller lists the primary first.
POINT PlaceWhole(POINT at, SIZE size, const RECT* areas, int count) {
    // A saved position can be any 32-bit number; no screen reaches this far, and the
    // window's far edges then stay within range.
    constexpr LONG FarAway = 1L << 30;
    at = {std::clamp(at.x, -FarAway, FarAway), std::clamp(at.y, -FarAway, FarAway)};
    if (count <= 0 || ShownWhole(At(at, size), areas, count)) return at;
    POINT best = at, fallback = at;
    int64_t bestDistance = -1, fallbackDistance = -1;
    for (int i = 0; i < count; ++i) {
        const RECT& w = areas[i];
        const POINT into = {Clamp(at.x, size.cx, w.left, w.right), Clamp(at.y, size.cy, w.top, w.bottom)};
        if (fallbackDistance < 0 || Distance(at, into) < fallbackDistance) {
            fallback = into;
            fallbackDistance = Distance(at, into);
        }
        for (POINT p : {POINT{at.x, into.y}, POINT{into.x, at.y}, into}) {
            if (!ShownWhole(At(p, size), areas, count)) continue;
            if (bestDistance < 0 || Distance(at, p) < bestDistance) {
                best = p;
                bestDistance = Distance(at, p);
            }
        }
    }
    return bestDistance < 0 ? fallback : best;
}
