// The window menu's own commands: keep on top, Events, font, colours, frame and About.
#pragma once
#include <windows.h>

// Runs one of the commands of OwnMenuItems; false for any other id.
bool RunMenuCommand(HWND hwnd, UINT command);
// Checks the keep-on-top item when the window really is topmost.
void UpdateTopmostCheck(HWND hwnd);
