// The tick timer: polling for the new second, the smallest repaint, minimise and restore.
#pragma once
#include <windows.h>
#include <cstdint>

constexpr UINT_PTR TickTimerId = 1;
constexpr UINT PollInterval = 54;         // while the second is unchanged, and after start or restore
constexpr UINT NextSecondInterval = 933;  // after a tick that saw a new second

extern int64_t LastInstant;  // the instant the face shows; only this file's operations set it
extern int SlowFlag;         // nonzero: every new second repaints the whole face

void TakeCurrentInstant();  // LastInstant becomes the clock's instant now, as at start

// Starts timer 1; asks Retry or Cancel while the platform refuses. 1 when running, 0 on Cancel.
int StartTickTimer(HWND hwnd, UINT milliseconds);
LRESULT OnTick(HWND hwnd);
void StopTickTimer(HWND hwnd);

void SetMinimizedMenu();  // Restore enabled; Move and Minimize grayed
void SetRestoredMenu();   // the reverse
LRESULT OnMinimizeCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT OnRestoreCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);

// Tests may replace the timer start to make the platform refuse it.
extern UINT_PTR (*StartPlatformTimer)(HWND hwnd, UINT_PTR id, UINT milliseconds);
