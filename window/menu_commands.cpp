// The window menu's own commands: keep on top, Events, font, colours, frame and About.
#include "menu_commands.h"
#include "choosers.h"
#include "clock_face.h"
#include "clock_state.h"
#include "events_dialog.h"
#include "frame.h"
#include "gdi_objects.h"
#include "settings_keys.h"
#include "tavrin_version.h"

static const char AboutText[] =
    "Tavrin " TAVRIN_VERSION_STRING " - an event clock\r\n\n"
    "Written by the Tavrin developers.\r\n\n"
    "Arrow keys or a press at the window's left end step through the events; "
    "the right button opens the menu.";

// A font the platform cannot make leaves the old one and its description in use, and
// nothing saved.
static void FontCommand(HWND hwnd) {
    FontRecord choice;
    if (!ChooseClockFont(hwnd, &choice) || !ReplaceClockFont(hwnd, choice)) return;
    ForceNewLayout(hwnd);
    SaveFont(FontDescription);
    TellSaveFailure(hwnd, nullptr);
}

// No repaint: the new colour shows as the ticks repaint the face.
static void CharColorCommand(HWND hwnd) {
    uint32_t color;
    if (!ChooseCharColor(&color)) return;
    SetCharColor(hwnd, color);
    if (!SaveCharColor(CharColor, CustomColors)) TellSaveFailure(hwnd, "Couldn't save character color.");
}

static void BackColorCommand(HWND hwnd) {
    uint32_t color;
    if (!ChooseBackColor(&color)) return;
    SetBackColor(hwnd, color);
    if (!SaveBackColor(BackColor, CustomColors)) TellSaveFailure(hwnd, "Couldn't save background color.");
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The dialog owns the WorkingList and releases it at its end; one left over means the
// dialog could not be made at all. After OK the list may measure differently.
static void EventsCommand(HWND hwnd) {
    WorkingList = AllocateEventBlock();
    if (!WorkingList) {
        TellUser(hwnd, "Can't allocate temporary list memory!", MB_ICONWARNING);
        return;
    }
    const INT_PTR result = DialogBoxParamW(AppInstance, L"EventsBox", hwnd, EventsDialogProc, 0);
    ReleaseEventBlock(WorkingList);
    WorkingList = nullptr;
    if (result == IDOK) ForceNewLayout(hwnd);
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
    SetNoborder(hwnd, !NoborderFlag);
    CheckMenuItem(SystemMenu, CmdNoborder, MF_BYCOMMAND | (NoborderFlag ? MF_CHECKED : MF_UNCHECKED));
    SaveNoborder(NoborderFlag);
    ForceNewLayout(hwnd);
    TellSaveFailure(hwnd, nullptr);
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
