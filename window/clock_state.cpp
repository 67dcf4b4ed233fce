// The clock window's process-wide values.
#include "clock_state.h"

HWND ClockWindow = nullptr;
HINSTANCE AppInstance = nullptr;
HMENU SystemMenu = nullptr;
