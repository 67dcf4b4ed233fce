// The window menu's own commands: keep on top, Events, font, colours, frame and About.
#include "menu_commands.h"
#include "choosers.h"
#include "clock_face.h"
#include "clock_state.h"
#include "events_dialog.h"
#include "gdi_objects.h"
#include "settings_keys.h"
#include "tavrin_version.h"

static const char AboutText[] =
    "Tavrin " TAVRIN_VERSION_STRING " - an event clock\r\n\n"
    "Written by the Tavrin developers.\r\n\n"
    "Arrow keys or a press at the window's left end step through the events; "
    "the right button opens the menu.";

// A font the platform cannot make leaves the old one in use, its description restored,
// and nothing saved.
static void FontCommand(HWND hwnd) {
    const FontRecord previous = FontDescription;
    if (!ChooseClockFont(hwnd)) return;
    if (!ReplaceClockFont(hwnd)) {
        FontDescription = previous;
        return;
    }
    ForceNewLayout(hwnd);
    SaveFont();
}

// No repaint: the new colour shows as the ticks repaint the face.
static void CharColorCommand(HWND hwnd) {
    if (!ChooseCharColor()) return;
    ApplyClockColors(hwnd, false);
    if (!SaveCharColor()) TellUser(hwnd, "Couldn't save character color.", MB_ICONINFORMATION);
}

static void BackColorCommand(HWND hwnd) {
    if (!ChooseBackColor()) return;
    ApplyClockColors(hwnd, true);
    if (!SaveBackColor()) TellUser(hwnd, "Couldn't save background color.", MB_ICONINFORMATION);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The dialog owns the WorkingList and releases it at its end; one left over means the
// dialog could not be made at all.
static void EventsCommand(HWND hwnd) {
    WorkingList = AllocateEventBlock();
    if (!WorkingList) {
        TellUser(hwnd, "Can't allocate temporary list memory!", MB_ICONWARNING);
        return;
    }
    DialogBoxParamW(AppInstance, L"EventsBox", hwnd, EventsDialogProc, 0);
    ReleaseEventBlock(WorkingList);
    WorkingList = nullptr;
}

static void AlwaysOnTopCommand(HWND hwnd) {
    const bool topmost = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    CheckMenuItem(SystemMenu, CmdAlwaysOnTop, MF_BYCOMMAND | (topmost ? MF_UNCHECKED : MF_CHECKED));
    if (!IsIconic(hwnd))
        SetWindowPos(hwnd, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void UpdateTopmostCheck(HWND hwnd) {
    const bool topmost = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    CheckMenuItem(SystemMenu, CmdAlwaysOnTop, MF_BYCOMMAND | (topmost ? MF_CHECKED : MF_UNCHECKED));
}

static void NoborderCommand(HWND hwnd) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE) ^ WS_DLGFRAME;
    SetWindowLongW(hwnd, GWL_STYLE, style);
    NoborderFlag = (style & WS_DLGFRAME) ? 0 : 1;
    CheckMenuItem(SystemMenu, CmdNoborder, MF_BYCOMMAND | (NoborderFlag ? MF_CHECKED : MF_UNCHECKED));
    SaveNoborder();
    ForceNewLayout(hwnd);
}

bool RunMenuCommand(HWND hwnd, UINT command) {
    switch (command) {
    case CmdAlwaysOnTop: AlwaysOnTopCommand(hwnd); return true;
    case CmdEvents: EventsCommand(hwnd); return true;
    case CmdFont: FontCommand(hwnd); return true;
    case CmdCharColor: CharColorCommand(hwnd); return true;
    case CmdBackColor: BackColorCommand(hwnd); return true;
    case CmdNoborder: NoborderCommand(hwnd); return true;
    case CmdAbout: TellUser(hwnd, AboutText, MB_ICONINFORMATION); return true;
    default: return false;
    }
}
