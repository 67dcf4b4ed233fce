// The clock window's frame: NoborderFlag and the window style that shows it.
#pragma once
#include <windows.h>

extern const int& NoborderFlag;  // 1 without the dialog frame, 0 with it

// Sets NoborderFlag and gives the window the style to match; the caller lays it out anew.
void SetNoborder(HWND hwnd, bool noborder);
