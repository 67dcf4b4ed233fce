// The clock window's process-wide values and the message boxes it shows.
#include "clock_state.h"
#include "wide_text.h"

HWND ClockWindow = nullptr;
HINSTANCE AppInstance = nullptr;
HMENU SystemMenu = nullptr;

static int PlatformMessageBox(HWND owner, const char* text, const char* title, UINT style) {
    return MessageBoxW(owner, WideText<ShortTextUnits>(text), WideText<ShortTextUnits>(title), style);
}
int (*ShowMessageBox)(HWND owner, const char* text, const char* title, UINT style) = PlatformMessageBox;

int TellUser(HWND owner, const char* text, UINT icon) { return ShowMessageBox(owner, text, ProgramName, icon); }
