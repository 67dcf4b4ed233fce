// Where the window is put on the monitors' work areas, as tables of windows and screens.
#include <gtest/gtest.h>
#include "work_areas.h"
#include <vector>

namespace {

struct Case {
    const char* what;
    POINT at;
    SIZE size;
    POINT expected;
};

void Check(const std::vector<RECT>& areas, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT p = PlaceWhole(c.at, c.size, areas.data(), static_cast<int>(areas.size()));
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

// The face in the system font is about 112 by 25 with its frame. A 72-point face is about
// 1190 by 110.
constexpr SIZE Small = {112, 25}, Large = {1190, 110};

// A 1280 by 800 screen whose bottom 30 pixels a task bar takes.
TEST(Placement, OneMonitorKeepsTheWindowWholeOnItsWorkArea) {
    Check({{0, 0, 1280, 770}},
          {
              {"inside: stays", {100, 100}, Small, {100, 100}},
              {"touching the bottom-right corner: stays", {1168, 745}, Small, {1168, 745}},
              {"touching the top-left corner: stays", {0, 0}, Small, {0, 0}},
              {"off the top-left corner", {-50, -20}, Small, {0, 0}},
              {"5 by 5 pixels showing at the bottom-right corner", {1275, 795}, Small, {1168, 745}},
              {"off the top-right corner", {1200, -5}, Small, {1168, 0}},
              {"off the bottom-left corner", {-1, 760}, Small, {0, 745}},
              {"over the right edge", {1200, 300}, Small, {1168, 300}},
              {"over the left edge", {-30, 300}, Small, {0, 300}},
              {"over the top edge", {300, -3}, Small, {300, 0}},
              {"on the task bar", {300, 760}, Small, {300, 745}},
              {"far off the screen", {30000, 20000}, Small, {1168, 745}},
              {"the largest saved position", {2147483647, 2147483647}, Small, {1168, 745}},
              {"the smallest saved position", {-2147483647 - 1, -2147483647 - 1}, Small, {0, 0}},
              {"grown to 361 at the right edge: grows toward the inside", {1120, 300}, {361, 25}, {919, 300}},
              {"a 72-point face at x=300", {300, 300}, Large, {90, 300}},
              {"a 72-point face at the bottom edge", {40, 700}, Large, {40, 660}},
              {"wider than the screen: its start shown", {300, 300}, {1500, 110}, {0, 300}},
              {"nothing to show", {300, 300}, {0, 0}, {300, 300}},
          });
}

// Two monitors side by side, the right one larger and taller; then one left of the primary,
// at negative coordinates.
TEST(Placement, TwoMonitorsSideBySideShowTheWindowTogether) {
    Check({{0, 0, 1280, 800}, {1280, 0, 3200, 1080}},
          {
              {"across the boundary: stays", {1250, 100}, Small, {1250, 100}},
              {"across the boundary below the left one: up, still across", {1250, 790}, Small, {1250, 775}},
              {"below the left one, where the right one reaches", {1290, 900}, Small, {1290, 900}},
              {"below the left one, far from the right one", {100, 900}, Small, {100, 775}},
              {"off the right one's right edge", {3190, 500}, Small, {3088, 500}},
              {"a 72-point face across both and off the bottom", {900, 1000}, Large, {900, 690}},
              {"wider than the left one alone, across both", {200, 100}, {1500, 110}, {200, 100}},
          });
    Check({{0, 0, 1280, 800}, {-1920, 0, 0, 1080}},
          {
              {"on the left one: stays", {-500, 900}, Small, {-500, 900}},
              {"across, below the primary: onto the left one", {-50, 900}, Small, {-112, 900}},
              {"off the left one's left edge", {-1930, 10}, Small, {-1920, 10}},
          });
}

// A 1280 by 1024 primary and a 1024 by 768 monitor on its right, tops aligned: a window at
// the small one's right edge that grows wider than it stays at that edge, across both.
TEST(Placement, SideBySideWithDifferentHeights) {
    Check({{0, 0, 1280, 1024}, {1280, 0, 2304, 768}},
          {
              {"grown wider than the small one at its right edge: across both", {1904, 300}, {1100, 110}, {1204, 300}},
              {"grown so, below the small one's bottom: up as well", {1904, 700}, {1100, 110}, {1204, 658}},
              {"below the small one: up onto it", {1500, 900}, Small, {1500, 743}},
              {"across the boundary, below the small one: left onto the primary", {1250, 900}, Small, {1168, 900}},
              {"wider than the small one, within both: stays", {700, 300}, {1500, 110}, {700, 300}},
              {"wider than either, off the far edge: back just to it", {1800, 300}, {1500, 110}, {804, 300}},
          });
}

// A 1920 by 1080 monitor below the primary, reaching further right.
TEST(Placement, Stacked) {
    Check({{0, 0, 1280, 1024}, {0, 1024, 1920, 2104}},
          {
              {"across the seam: stays", {500, 1000}, Small, {500, 1000}},
              {"across the seam, right of the primary: down onto the lower one", {1200, 1000}, Small, {1200, 1024}},
              {"a 72-point face across the seam: just left, still across", {100, 980}, Large, {90, 980}},
              {"wider than the primary: down onto the lower one", {0, 900}, {1500, 110}, {0, 1024}},
              {"below the lower one", {1700, 2200}, Small, {1700, 2079}},
          });
}

// A monitor left of the primary and one above it: negative places are as good as any.
TEST(Placement, LeftOfAndAboveThePrimary) {
    const std::vector<RECT> left = {{0, 0, 1280, 1024}, {-1920, 0, 0, 1080}};
    Check(left, {
                    {"on the left one: stays", {-800, 300}, Small, {-800, 300}},
                    {"across the primary's left edge: stays", {-50, 300}, Small, {-50, 300}},
                    {"across, below the primary: up, still across", {-50, 1050}, Small, {-50, 999}},
                    {"off the left one's left edge", {-1950, 300}, Small, {-1920, 300}},
                    {"a 72-point face across both: stays", {-600, 500}, Large, {-600, 500}},
                });
    const std::vector<RECT> above = {{0, 0, 1280, 1024}, {0, -1024, 1280, 0}};
    Check(above, {
                     {"on the one above: stays", {100, -200}, Small, {100, -200}},
                     {"across the seam: stays", {100, -10}, Small, {100, -10}},
                     {"off the top of the one above", {100, -1100}, Small, {100, -1024}},
                     {"off the right of both, across the seam", {1250, -10}, Small, {1168, -10}},
                 });
}

// Three monitors in an L: the primary, one on its right, one below it; nothing below the
// right one.
TEST(Placement, AnLShape) {
    Check({{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}, {0, 1024, 1280, 2048}},
          {
              {"in the missing corner, near the right one: up", {1300, 1050}, Small, {1300, 999}},
              {"in the missing corner, near the lower one: left", {1300, 1900}, Small, {1168, 1900}},
              {"over the inner corner: up, the shorter way", {1250, 1010}, Small, {1250, 999}},
              {"across the primary and the lower one: stays", {1100, 1010}, Small, {1100, 1010}},
              {"a 72-point face across the top two: stays", {700, 400}, Large, {700, 400}},
              {"too wide for the lower one: up, across the top two", {1200, 1500}, {1500, 110}, {1060, 914}},
          });
}

// 100 pixels between the monitors that neither shows.
TEST(Placement, AGapBetweenMonitors) {
    Check({{0, 0, 1280, 1024}, {1380, 0, 2404, 768}},
          {
              {"nearer the primary: onto it", {1250, 300}, Small, {1168, 300}},
              {"nearer the other: onto it", {1330, 300}, Small, {1380, 300}},
              {"as near to both: onto the primary", {1274, 300}, Small, {1168, 300}},
              {"wider than either, over the gap: the primary shows its start", {500, 300}, {1500, 110}, {0, 300}},
          });
}

// Where the monitors together are narrower than the window, it can be whole on none: its
// start is shown on the monitor nearest to it.
TEST(Placement, AWindowWiderThanEveryMonitorTogether) {
    Check({{0, 0, 1280, 1024}, {1280, 0, 2304, 768}},
          {
              {"on the primary", {200, 300}, {2500, 110}, {0, 300}},
              {"on the right one, below the primary's reach", {1500, 900}, {2500, 110}, {1280, 658}},
          });
}

}  // namespace
