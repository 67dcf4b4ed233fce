// The program's message boxes, shared by the clock window and the Events dialog.
#include "message_box.h"

static int PlatformMessageBox(HWND owner, const char* text, const char* title, UINT style) {
    return MessageBoxA(owner, text, title, style);
}
int (*ShowMessageBox)(HWND owner, const char* text, const char* title, UINT style) = PlatformMessageBox;

int TellUser(HWND owner, const char* text, UINT icon) { return ShowMessageBox(owner, text, ProgramName, icon); }
