// The platform's font and colour choosers, their library loaded when a command first needs one.
#include "choosers.h"
#include "clock_state.h"
#include "gdi_objects.h"
#include <cstring>
#include <cwchar>

// Most runs never open a chooser; linking the library would load it, and the libraries it
// needs, into every start.
constexpr wchar_t ChooserLibraryName[] = L"comdlg32.dll";
constexpr char ChooserLibraryMissing[] =
    "Can't load comdlg32.dll!\r\n\nThe font and color choosers are not available.";

using FontChooserEntry = BOOL(WINAPI*)(CHOOSEFONTA*);
using ColorChooserEntry = BOOL(WINAPI*)(CHOOSECOLORA*);
static FontChooserEntry ChooseFontEntry = nullptr;
static ColorChooserEntry ChooseColorEntry = nullptr;

static CHOOSECOLORA CharColorChooser;
static CHOOSECOLORA BackColorChooser;
static uint32_t Custom[CustomColorCount] = {};
const uint32_t (&CustomColors)[CustomColorCount] = Custom;

// Loads one of Windows' own libraries from the system folder alone, never from the
// program's folder or the current one. A system without LOAD_LIBRARY_SEARCH_SYSTEM32 refuses
// the flag; there the library is named by its full path in the system folder, and the
// libraries it needs are then looked for beside it first.
static HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return library;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + wcslen(name) >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    wcscpy(path + length + 1, name);
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
HMODULE (*LoadChooserLibrary)(const wchar_t* name) = LoadSystemLibrary;

void ForgetChooserEntries() {
    ChooseFontEntry = nullptr;
    ChooseColorEntry = nullptr;
}

template <typename Entry>
static Entry EntryPoint(HMODULE library, const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The library, once loaded, stays for the rest of the run.
static bool ChoosersReady(HWND owner) {
    if (ChooseFontEntry && ChooseColorEntry) return true;
    if (HMODULE library = LoadChooserLibrary(ChooserLibraryName)) {
        ChooseFontEntry = EntryPoint<FontChooserEntry>(library, "ChooseFontA");
        ChooseColorEntry = EntryPoint<ColorChooserEntry>(library, "ChooseColorA");
        if (ChooseFontEntry && ChooseColorEntry) return true;
        ForgetChooserEntries();
        FreeLibrary(library);
    }
    TellUser(owner, ChooserLibraryMissing, MB_ICONWARNING);
    return false;
}

static BOOL PlatformFontChooser(CHOOSEFONTA* chooser) {
    return ChoosersReady(chooser->hwndOwner) && ChooseFontEntry(chooser);
}
static BOOL PlatformColorChooser(CHOOSECOLORA* chooser) {
    return ChoosersReady(chooser->hwndOwner) && ChooseColorEntry(chooser);
}
BOOL (*RunFontChooser)(CHOOSEFONTA* chooser) = PlatformFontChooser;
BOOL (*RunColorChooser)(CHOOSECOLORA* chooser) = PlatformColorChooser;

static void InitColorChooser(CHOOSECOLORA* chooser, COLORREF color) {
    std::memset(chooser, 0, sizeof *chooser);
    chooser->lStructSize = sizeof *chooser;
    chooser->hwndOwner = ClockWindow;
    chooser->rgbResult = color;
    chooser->lpCustColors = reinterpret_cast<COLORREF*>(Custom);
    chooser->Flags = CC_RGBINIT | CC_FULLOPEN;
}

void InitColorChoosers(const uint32_t custom[CustomColorCount]) {
    std::memcpy(Custom, custom, sizeof Custom);
    InitColorChooser(&CharColorChooser, CharColor);
    InitColorChooser(&BackColorChooser, BackColor);
}

// The chooser works on a copy: a platform chooser may leave its last selection in the
// record even when the user cancels, and the description must keep matching the font in use.
bool ChooseClockFont(HWND owner, FontRecord* choice) {
    LOGFONTA font = ToLogFont(FontDescription);
    CHOOSEFONTA chooser;
    std::memset(&chooser, 0, sizeof chooser);
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpLogFont = &font;
    chooser.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    if (!RunFontChooser(&chooser)) return false;
    *choice = FromLogFont(font);
    return true;
}

static bool ChooseFrom(CHOOSECOLORA* chooser, uint32_t color, uint32_t* choice) {
    chooser->rgbResult = color;
    if (!RunColorChooser(chooser)) return false;
    *choice = chooser->rgbResult;
    return true;
}

bool ChooseCharColor(uint32_t* choice) { return ChooseFrom(&CharColorChooser, CharColor, choice); }
bool ChooseBackColor(uint32_t* choice) { return ChooseFrom(&BackColorChooser, BackColor, choice); }
