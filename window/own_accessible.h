// An accessible object of the program's own for one window: a few answers of its own, every other one the system's standard object's.
#pragma once
#include <windows.h>
#include <cstddef>

// What the object answers itself about the window as a whole; a null text operation or a
// zero role leaves that answer to the standard object.
struct AccessibleAnswers {
    LONG Role;
    // Each writes a UTF-8 text into out (width bytes) and gives true, or gives false to leave
    // the answer to the standard object.
    bool (*Name)(HWND hwnd, char* out, size_t width);
    bool (*Value)(HWND hwnd, char* out, size_t width);
    bool (*Description)(HWND hwnd, char* out, size_t width);
    // Focusable (and focused when it has the focus), located at the window's outer rectangle,
    // and no default action to do.
    bool OwnStateAndPlace;
};

// Answers WM_GETOBJECT for the window's client object with an object that gives these
// answers. The accessibility libraries are loaded from the system folder at the first
// request. 0 for any other object, or when the object cannot be made: the caller then
// leaves the message to the default processing, which gives the standard object.
LRESULT AnswerAccessibleObject(HWND hwnd, WPARAM wParam, LPARAM lParam, const AccessibleAnswers& answers);

// Tells readers that the window's client object changed (an EVENT_OBJECT_ constant).
void TellAccessibleChange(HWND hwnd, DWORD event);
