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

}  // namespace
