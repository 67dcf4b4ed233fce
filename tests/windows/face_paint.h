// The clock face painted on one event of a chosen name and font, for the tests of how names are drawn.
#pragma once
#include "clock_fixture.h"

// The face as painted: its client area's pixels, row by row, and where the counter starts.
struct Painted {
    std::vector<COLORREF> Pixels;
    LONG Width = 0, Height = 0;
    int Counter = 0;

    // The columns [left, left + width) of every row.
    std::vector<COLORREF> Columns(int left, int width) const {
        std::vector<COLORREF> part;
        for (LONG y = 0; y < Height; ++y)
            for (int x = left; x < left + width; ++x) part.push_back(x < Width ? Pixels[size_t(y * Width + x)] : 0);
        return part;
    }

    // The same columns less the rows above and below their ink: a line drawn lower, to make
    // room for a taller font beside it, gives the same.
    std::vector<COLORREF> InkRows(int left, int width) const {
        const std::vector<COLORREF> part = Columns(left, width);
        const COLORREF background = Pixels[0];
        size_t first = part.size(), last = 0;
        for (size_t i = 0; i < part.size(); ++i)
            if (part[i] != background) first = std::min(first, i / size_t(width)), last = i / size_t(width);
        if (first > last) return {};
        return std::vector<COLORREF>(part.begin() + long(first * size_t(width)), part.begin() + long((last + 1) * size_t(width)));
    }
};

class FacePaintTest : public ClockTest {
protected:
    // Starts the clock on one event of this name, 3 days 09:05:08 from its instant (after it,
    // or with future before it), in the font of these Choice lines.
    Painted Paint(const std::string& name, bool future, const std::string& choice = "") {
        WriteSettings("[Choice]\r\nNoborder=1\r\n" + choice + EventNamed(name));
        const int64_t distance = 3 * 86400 + 9 * 3600 + 5 * 60 + 8;
        FakeNow = 946684800 + (future ? -distance : distance);
        Painted painted;
        Start();
        if (HasFatalFailure()) return painted;
        UpdateWindow(Clock);
        RECT client;
        GetClientRect(Clock, &client);
        painted.Pixels = ClientPixels();
        painted.Width = client.right;
        painted.Height = client.bottom;
        painted.Counter = CounterLeft;
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
        return painted;
    }
};
