// Counts the whole-face paints of a step: one, made before the step's save, whatever steps it.
#include "clock_fixture.h"

namespace {

using StepPaintTest = ClockTest;

// The clock's own window procedure, and the whole-face paints seen in front of it.
WNDPROC ClockProcedure = nullptr;
int WholePaints = 0;

LRESULT CALLBACK CountingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        RECT update = {}, client = {};
        GetUpdateRect(hwnd, &update, FALSE);
        GetClientRect(hwnd, &client);
        if (EqualRect(&update, &client)) ++WholePaints;
    }
    return CallWindowProcW(ClockProcedure, hwnd, message, wParam, lParam);
}

TEST_F(StepPaintTest, AStepPaintsTheWholeFaceOnceBeforeItsSaveReturns) {
    WriteSettings("[Choice]\r\nEvent=0\r\n" + Events(3));
    Start();
    ClockProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Clock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProcedure)));
    struct Step {
        UINT Key;
        const char* Saved;
    } steps[] = {{VK_RIGHT, "1"}, {VK_DOWN, "2"}, {VK_LEFT, "1"}, {VK_UP, "0"}, {VK_LEFT, "2"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Saved);
        WholePaints = 0;
        SendMessageA(Clock, WM_KEYDOWN, s.Key, 0);
        EXPECT_EQ(WholePaints, 1);  // painted within the step, before its save waited on the file
        Pump();
        EXPECT_EQ(WholePaints, 1);  // and nothing left to paint behind it
        EXPECT_EQ(Value("Choice", "Event"), s.Saved);
    }
    SetWindowLongPtrW(Clock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClockProcedure));
    Close();
}

}  // namespace
