// Pointer and keyboard control: the step zone, dragging, double-click minimise, the menu, keys.
#pragma once
#include <windows.h>

constexpr DWORD NoDrag = 0xffffffffu;
extern DWORD DragOrigin;  // packed screen position of the last drag step, or NoDrag

void ResetPointer();  // no drag, no press held
void OnLeftPress(HWND hwnd, LPARAM lParam);
bool OnLeftDoubleClick(HWND hwnd, LPARAM lParam);  // true when it minimised the window
LRESULT OnPointerMove(HWND hwnd, WPARAM wParam);
void OnLeftRelease();
void OnCaptureChanged(HWND hwnd, LPARAM newCapture);  // a lost capture ends the press
LRESULT OnRightPress(HWND hwnd, LPARAM lParam);
// The arrow keys step; the menu key opens the right button's menu at the clock.
LRESULT OnKey(HWND hwnd, WPARAM key);
LRESULT OnMoveCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
