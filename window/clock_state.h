// The clock window's process-wide values, its menu's items and positions.
#pragma once
#include <windows.h>
#include <cstdint>
#include "message_box.h"

extern HWND ClockWindow;
extern HINSTANCE AppInstance;
extern HMENU SystemMenu;

// The program's own menu items; all multiples of 16, as the dispatch clears the low bits.
enum MenuCommand : UINT {
    CmdAlwaysOnTop = 32,
    CmdEvents = 48,
    CmdFont = 64,
    CmdCharColor = 80,
    CmdBackColor = 96,
    CmdNoborder = 112,
    CmdAbout = 128,
};

// The program's own items, appended in this order after a separator.
struct OwnMenuItem {
    MenuCommand Command;
    const char* Text;
};
inline constexpr OwnMenuItem OwnMenuItems[] = {
    {CmdAlwaysOnTop, "Always on &Top"},
    {CmdEvents, "&Events..."},
    {CmdFont, "&Font..."},
    {CmdCharColor, "C&haracter Color..."},
    {CmdBackColor, "&Background Color..."},
    {CmdNoborder, "&Noborder"},
    {CmdAbout, "&About..."},
};

// Positions in the platform's standard system menu: Restore, Move, Size, Minimize, Maximize,
// separator, Close. Start-up deletes Maximize, then Size.
constexpr UINT StandardSizePosition = 2;
constexpr UINT StandardMaximizePosition = 4;

// SystemMenu after start-up, by position: Restore, Move, Minimize, separator, Close, then a
// separator and OwnMenuItems.
enum MenuPosition : UINT {
    RestorePosition = 0,
    MovePosition = 1,
    MinimizePosition = 2,
};
