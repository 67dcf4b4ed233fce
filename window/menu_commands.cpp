// The window menu's own commands, the clock's font and the two colour choosers.
#include "menu_commands.h"
#include "clock_face.h"
#include "clock_state.h"
#include "events_dialog.h"
#include "gdi_objects.h"
#include "settings_keys.h"
#include "tavrin_version.h"
#include <cstring>

static_assert(sizeof(FontRecord) == sizeof(LOGFONTA), "FontRecord mirrors LOGFONTA field for field");

HFONT ClockFont = nullptr;
CHOOSECOLORA CharColorChooser;
CHOOSECOLORA BackColorChooser;

const char AboutText[] =
    "Tavrin " TAVRIN_VERSION_STRING " - an event clock\r\n\n"
    "Written by the Tavrin developers.\r\n\n"
    "Arrow keys or a press at the window's left end step through the events; "
    "the right button opens the menu.";

static BOOL PlatformFontChooser(CHOOSEFONTA* chooser) { return ChooseFontA(chooser); }
static BOOL PlatformColorChooser(CHOOSECOLORA* chooser) { return ChooseColorA(chooser); }
BOOL (*RunFontChooser)(CHOOSEFONTA* chooser) = PlatformFontChooser;
BOOL (*RunColorChooser)(CHOOSECOLORA* chooser) = PlatformColorChooser;

static LOGFONTA* Description() { return reinterpret_cast<LOGFONTA*>(&FontDescription); }

static void InitColorChooser(CHOOSECOLORA* chooser, COLORREF color) {
    std::memset(chooser, 0, sizeof *chooser);
    chooser->lStructSize = sizeof *chooser;
    chooser->hwndOwner = ClockWindow;
    chooser->rgbResult = color;
    chooser->lpCustColors = reinterpret_cast<COLORREF*>(CustomColors);
    chooser->Flags = CC_RGBINIT | CC_FULLOPEN;
}

void InitColorChoosers() {
    InitColorChooser(&CharColorChooser, CharColor);
    InitColorChooser(&BackColorChooser, BackColor);
}

// Selects font into the window's own context, which keeps it from then on.
static void SelectIntoWindow(HWND hwnd, HFONT font) {
    HDC dc = GetDC(hwnd);
    SelectObject(dc, font);
    ReleaseDC(hwnd, dc);
}

void CreateClockFont(HWND hwnd) {
    ClockFont = TrackedFont(Description());
    if (!ClockFont) ClockFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SelectIntoWindow(hwnd, ClockFont);
}

// The window's own context still holds the font: the stock font takes its place first, as
// the platform refuses to delete a font that is selected.
void DeleteClockFont() {
    if (ClockWindow) SelectIntoWindow(ClockWindow, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    TrackedDelete(ClockFont);
    ClockFont = nullptr;
}

// The chooser works on a copy: a platform chooser may leave its last selection in the
// record even when the user cancels, and the description must keep matching the font in use.
bool ChooseClockFont(HWND owner) {
    LOGFONTA choice = *Description();
    CHOOSEFONTA chooser;
    std::memset(&chooser, 0, sizeof chooser);
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpLogFont = &choice;
    chooser.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    if (!RunFontChooser(&chooser)) return false;
    *Description() = choice;
    return true;
}

// The new font is selected before the old one is deleted; a font the platform cannot make
// leaves the old one in use, its description restored, and nothing saved.
static void ApplyChosenFont(HWND hwnd, const FontRecord& previous) {
    HFONT font = TrackedFont(Description());
    if (!font) {
        FontDescription = previous;
        return;
    }
    SelectIntoWindow(hwnd, font);
    TrackedDelete(ClockFont);
    ClockFont = font;
    ForceNewLayout(hwnd);
    if (SettingsUsable) SaveFont();
}

void ApplyClockFont(HWND hwnd) { ApplyChosenFont(hwnd, FontDescription); }

static void FontCommand(HWND hwnd) {
    const FontRecord previous = FontDescription;
    if (ChooseClockFont(hwnd)) ApplyChosenFont(hwnd, previous);
}

static void CharColorCommand(HWND hwnd) {
    CharColorChooser.rgbResult = CharColor;
    if (!RunColorChooser(&CharColorChooser)) return;
    CharColor = CharColorChooser.rgbResult;
    HDC dc = GetDC(hwnd);
    SetTextColor(dc, CharColor);
    ReleaseDC(hwnd, dc);
    if (SettingsUsable && !SaveCharColor()) TellUser(hwnd, "Couldn't save character color.", MB_ICONINFORMATION);
}

static void BackColorCommand(HWND hwnd) {
    BackColorChooser.rgbResult = BackColor;
    if (!RunColorChooser(&BackColorChooser)) return;
    BackColor = BackColorChooser.rgbResult;
    HBRUSH brush = TrackedSolidBrush(BackColor);
    TrackedDelete(reinterpret_cast<HGDIOBJ>(
        SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush))));
    HDC dc = GetDC(hwnd);
    SetBkColor(dc, BackColor);
    ReleaseDC(hwnd, dc);
    if (SettingsUsable && !SaveBackColor()) TellUser(hwnd, "Couldn't save background color.", MB_ICONINFORMATION);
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
    DialogBoxParamA(AppInstance, "EventsBox", hwnd, EventsDialogProc, 0);
    ReleaseEventBlock(WorkingList);
    WorkingList = nullptr;
}

static void AlwaysOnTopCommand(HWND hwnd) {
    const bool topmost = (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    CheckMenuItem(SystemMenu, CmdAlwaysOnTop, MF_BYCOMMAND | (topmost ? MF_UNCHECKED : MF_CHECKED));
    if (!IsIconic(hwnd))
        SetWindowPos(hwnd, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void UpdateTopmostCheck(HWND hwnd) {
    const bool topmost = (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    CheckMenuItem(SystemMenu, CmdAlwaysOnTop, MF_BYCOMMAND | (topmost ? MF_CHECKED : MF_UNCHECKED));
}

static void NoborderCommand(HWND hwnd) {
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE) ^ WS_DLGFRAME;
    SetWindowLongA(hwnd, GWL_STYLE, style);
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
