// The clock face as an accessible clock: its name, its value in words, its event's time, and what it tells readers.
#pragma once
#include <windows.h>
#include <cstdint>

// WM_GETOBJECT: the clock's own object for its client area; 0 leaves the message to the
// default processing.
LRESULT AnswerClockObject(HWND hwnd, WPARAM wParam, LPARAM lParam);

// After another event was selected: its name and value changed.
void TellClockSelection(HWND hwnd);
// After a tick from instant `before` to `now`: the value changes only when the face in
// words does, at a turn of the distance's minute or when the event's instant passes.
void TellClockTicked(HWND hwnd, int64_t before, int64_t now);
