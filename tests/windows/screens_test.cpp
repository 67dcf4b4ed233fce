// The clock on its screen: wholly on the work area at start and after each layout, the
// position saved where it stands, a new scale taken, the face at the screen's scale.
#include "clock_fixture.h"

namespace {

class ScreensTest : public ClockTest {
protected:
    static RECT WorkArea() {
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        return work;
    }
    static bool Within(const RECT& r, const RECT& work) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    }
    static std::string PosText(const RECT& r) { return std::to_string(r.left) + ", " + std::to_string(r.top); }
    // The height of the face's characters in the window's own font.
    int FaceHeight() const { return TextExtent(Clock, "0").cy; }
    void SendDpiChange(UINT dpi, RECT suggested) {
        SendMessageA(Clock, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        Pump();
    }
};

// Saved positions partly or wholly off the work area, on each side: the window moves just
// far enough, to the nearest edge, and is saved where it then stands.
TEST_F(ScreensTest, ASavedPositionPartlyOffTheWorkAreaMovesJustFarEnoughToShowTheWholeWindow) {
    const RECT work = WorkArea();
    enum Move { Stays, ToStart, ToEnd };  // on one axis: where the window's edge ends up
    struct Case {
        const char* what;
        int x, y;  // the saved position
        Move across, down;
    };
    const Case cases[] = {
        {"well inside", work.right - 400, work.bottom - 300, Stays, Stays},
        {"5 by 5 pixels showing at the bottom-right corner", work.right - 5, work.bottom - 5, ToEnd, ToEnd},
        {"over the right edge", work.right - 40, work.bottom - 300, ToEnd, Stays},
        {"over the bottom edge", work.right - 400, work.bottom - 8, Stays, ToEnd},
        {"over the left edge", work.left - 40, work.top + 300, ToStart, Stays},
        {"over the top edge", work.left + 300, work.top - 8, Stays, ToStart},
        {"on no monitor, below and right", work.right + 30000, work.bottom + 20000, ToEnd, ToEnd},
        {"on no monitor, above and left", work.left - 30000, work.top - 20000, ToStart, ToStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings("[Choice]\r\nPos=" + std::to_string(c.x) + ", " + std::to_string(c.y) + "\r\n" + Events(1));
        Start();
        const RECT r = Outer();
        EXPECT_TRUE(Within(r, work)) << PosText(r);
        if (c.across == ToEnd) EXPECT_EQ(r.right, work.right);
        else EXPECT_EQ(r.left, c.across == Stays ? c.x : work.left);
        if (c.down == ToEnd) EXPECT_EQ(r.bottom, work.bottom);
        else EXPECT_EQ(r.top, c.down == Stays ? c.y : work.top);
        Close();
        EXPECT_EQ(Value("Choice", "Pos"), PosText(r)) << "saved where it stands";
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

// The monitors change under a running clock (one unplugged, a lower resolution, a task bar
// moved): the system announces it, and the clock is whole on what is left at once, before
// any paint, and is saved there.
TEST_F(ScreensTest, AChangeOfTheMonitorsKeepsTheClockWholeAtOnce) {
    const RECT work = WorkArea();
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"the displays changed", WM_DISPLAYCHANGE, 24, MAKELPARAM(work.right, work.bottom)},
        {"the work area changed", WM_SETTINGCHANGE, SPI_SETWORKAREA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings("[Choice]\r\nPos=100, 100\r\n" + Events(1));
        Start();
        const RECT before = Outer();
        // Where a monitor stood that has gone: nothing moved the clock there but the system.
        SetWindowPos(Clock, nullptr, work.right + 200, work.bottom - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_FALSE(Within(Outer(), work));
        SendMessageA(Clock, c.message, c.wParam, c.lParam);
        const RECT r = Outer();
        EXPECT_TRUE(Within(r, work)) << PosText(r);
        EXPECT_EQ(r.right, work.right);
        EXPECT_EQ(r.top, work.bottom - 40) << "moved left only, as far as it must";
        EXPECT_EQ(r.right - r.left, before.right - before.left) << "the same size";
        Close();
        EXPECT_EQ(Value("Choice", "Pos"), PosText(r));
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }

    // Minimised at the change: it stays minimised, and is whole once restored.
    WriteSettings("[Choice]\r\nPos=100, 100\r\n" + Events(1));
    Start();
    SetWindowPos(Clock, nullptr, work.right + 200, work.bottom - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(Clock, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ASSERT_TRUE(IsIconic(Clock));
    SendMessageA(Clock, WM_DISPLAYCHANGE, 24, MAKELPARAM(work.right, work.bottom));
    Pump();
    EXPECT_TRUE(IsIconic(Clock));
    SendMessageA(Clock, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_FALSE(IsIconic(Clock));
    EXPECT_TRUE(Within(Outer(), work)) << PosText(Outer());
    EXPECT_EQ(Outer().right, work.right);
}

// At the right and bottom edges a wider face (a longer name, a larger scale) grows the window
// toward the inside; a narrower one leaves its left edge where it was.
TEST_F(ScreensTest, AtTheEdgeOfTheScreenTheWindowGrowsTowardTheInside) {
    const RECT work = WorkArea();
    WriteSettings("[Choice]\r\nPos=30000, 20000\r\n" + Events(1) +
                  "[Event1]\r\nName=A much longer name than the first\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\n"
                  "Hour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Mon\r\n");
    Start();
    const RECT first = Outer();
    EXPECT_EQ(first.right, work.right);
    SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
    const RECT longer = Outer();
    EXPECT_GT(longer.right - longer.left, first.right - first.left);
    EXPECT_EQ(longer.right, work.right);
    EXPECT_EQ(longer.bottom, work.bottom);
    SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
    EXPECT_EQ(Outer().left, longer.left) << "a narrower face keeps the window's place";

    RECT suggested = Outer();
    SendDpiChange(192, suggested);
    const RECT larger = Outer();
    EXPECT_GT(larger.bottom - larger.top, longer.bottom - longer.top);
    EXPECT_TRUE(Within(larger, work)) << PosText(larger);
    EXPECT_EQ(larger.right - larger.left > longer.right - longer.left ? larger.bottom : work.bottom, work.bottom);
}

// Something other than the clock moved it (the system, after a change of displays or scale):
// closing keeps where it stands, and a minimised clock keeps where it stood before.
TEST_F(ScreensTest, ThePositionSavedIsWhereTheWindowStands) {
    WriteSettings("[Choice]\r\nPos=100, 100\r\n" + Events(1));
    Start();
    SetWindowPos(Clock, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    Close();
    EXPECT_EQ(Value("Choice", "Pos"), "123, 77");

    UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    Start();
    SetWindowPos(Clock, nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(Clock, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ASSERT_TRUE(IsIconic(Clock));
    Close();
    EXPECT_EQ(Value("Choice", "Pos"), "140, 90");
}

// A move to a monitor of another scale: the face's font is made again at that scale, the
// window takes the rectangle that the system suggests, and the face is laid out anew. The
// settings file's font keys stay as they were.
TEST_F(ScreensTest, ANewScaleRemakesTheFontTakesTheSuggestedRectangleAndLaysTheFaceOutAnew) {
    const char* const fonts[] = {"", "FontFace=Tahoma\r\nFontHeight=-13\r\nFontWeight=400\r\n"};
    for (const char* font : fonts) {
        SCOPED_TRACE(*font ? "Tahoma" : "the default font");
        WriteSettings(std::string("[Choice]\r\nPos=100, 100\r\n") + font + Events(1));
        Start();
        const UINT dpi = GetDeviceCaps(GetDC(Clock), LOGPIXELSY);
        const int height = FaceHeight();
        const SIZE size = WindowSize;
        const std::string keys = Value("Choice", "FontHeight");
        SendDpiChange(dpi * 3 / 2, {300, 200, 300 + size.cx * 3 / 2, 200 + size.cy * 3 / 2});
        EXPECT_GE(FaceHeight() * 10, height * 14) << "at 150 % at least 1.4 times as high";
        EXPECT_GT(WindowSize.cx, size.cx);
        EXPECT_NE(LayoutTextLength, 0) << "laid out anew";
        EXPECT_EQ(Outer().left, 300);
        EXPECT_EQ(Outer().top, 200);
        EXPECT_EQ(Outer().right - Outer().left, WindowSize.cx);
        SendDpiChange(dpi, {300, 200, 300 + size.cx, 200 + size.cy});
        EXPECT_EQ(FaceHeight(), height) << "back at the system's scale";
        EXPECT_EQ(WindowSize.cx, size.cx);
        Close();
        EXPECT_EQ(Value("Choice", "FontHeight"), keys);
        EXPECT_EQ(Value("Choice", "Pos"), "300, 200");
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

// The default face on a screen of any scale (run at 96, 120, 144 and 192 dpi): at least 1.4
// times as high at 144 dpi as the 16 pixels of 96 dpi, and as much in proportion at the
// others; and as wide in proportion, so that the window grows with it.
TEST_F(ScreensTest, TheDefaultFaceGrowsWithTheScreensScale) {
    Start();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    char face[LF_FACESIZE] = "";
    HDC dc = GetDC(Clock);
    GetTextFaceA(dc, sizeof face, face);
    ReleaseDC(Clock, dc);
    std::printf("%d dpi: the face is %s, %d pixels high; the window %ld x %ld\n", dpi, face, FaceHeight(),
                WindowSize.cx, WindowSize.cy);
    EXPECT_GE(FaceHeight() * 96 * 15, 16 * dpi * 14);
    const SIZE digits = TextExtent(Clock, "00:00:00");
    EXPECT_GE(digits.cx * 96 * 15, 56 * dpi * 14) << "eight characters of the system font are 56 pixels at 96 dpi";
}

}  // namespace
