// The clock window's frame: NoborderFlag and the window style that shows it.
#include "frame.h"

static int Noborder = 0;
const int& NoborderFlag = Noborder;

void SetNoborder(HWND hwnd, bool noborder) {
    Noborder = noborder ? 1 : 0;
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    SetWindowLongA(hwnd, GWL_STYLE, noborder ? (style & ~WS_DLGFRAME) : (style | WS_DLGFRAME));
}
