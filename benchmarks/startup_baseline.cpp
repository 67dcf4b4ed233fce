// The start-up probe's yardstick: a minimal Win32 window that paints one line of text.
#include <windows.h>

static LRESULT CALLBACK BaselineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint empties the update region, which startup_probe polls to tell that the window
        // has painted; without it WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        static const char line[] = " Y2k  3/04:05:06  ";
        // The array's 19 bytes include the terminating NUL, so 18 characters are drawn.
        TextOutA(dc, 0, 0, line, sizeof line - 1);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // The probe's WM_CLOSE ends up here: the default handling destroys the window, which brings
    // WM_DESTROY above.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BaselineProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "StartupBaseline";
    if (!RegisterClassA(&wc)) return 1;
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Baseline", WS_POPUP | WS_DLGFRAME | WS_SYSMENU, 200, 200, 160, 24,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    MSG msg;
    // Above 0 ends the loop both on WM_QUIT (0) and on an error (-1).
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
