// The platform's font and colour choosers, their library loaded when a command first needs one.
#include "choosers.h"
#include "clock_state.h"
#include "gdi_objects.h"
#include "system_library.h"
#include <cstring>
#include <cwchar>

// Most runs never open a chooser; linking the library would load it, and the libraries it
// needs, into every start.
constexpr wchar_t ChooserLibraryName[] = L"comdlg32.dll";
constexpr char ChooserLibraryMissing[] =
    "Can't load comdlg32.dll!\r\n\nThe font and color choosers are not available.";

using FontChooserEntry = BOOL(WINAPI*)(CHOOSEFONTW*);
using ColorChooserEntry = BOOL(WINAPI*)(CHOOSECOLORW*);
static FontChooserEntry ChooseFontEntry = nullptr;
static ColorChooserEntry ChooseColorEntry = nullptr;

static CHOOSECOLORW CharColorChooser;
static CHOOSECOLORW BackColorChooser;
static uint32_t Custom[CustomColorCount] = {};
const uint32_t (&CustomColors)[CustomColorCount] = Custom;

HMODULE (*LoadChooserLibrary)(const wchar_t* name) = LoadSystemLibrary;

void ForgetChooserEntries() {
    ChooseFontEntry = nullptr;
    ChooseColorEntry = nullptr;
}

// The library, once loaded, stays for the rest of the run.
static bool ChoosersReady(HWND owner) {
    if (ChooseFontEntry && ChooseColorEntry) return true;
    if (HMODULE library = LoadChooserLibrary(ChooserLibraryName)) {
        ChooseFontEntry = EntryPoint<FontChooserEntry>(library, "ChooseFontW");
        ChooseColorEntry = EntryPoint<ColorChooserEntry>(library, "ChooseColorW");
        if (ChooseFontEntry && ChooseColorEntry) return true;
        ForgetChooserEntries();
        FreeLibrary(library);
    }
    TellUser(owner, ChooserLibraryMissing, MB_ICONWARNING);
    return false;
}

static BOOL PlatformFontChooser(CHOOSEFONTW* chooser) {
    return ChoosersReady(chooser->hwndOwner) && ChooseFontEntry(chooser);
}
static BOOL PlatformColorChooser(CHOOSECOLORW* chooser) {
    return ChoosersReady(chooser->hwndOwner) && ChooseColorEntry(chooser);
}
BOOL (*RunFontChooser)(CHOOSEFONTW* chooser) = PlatformFontChooser;
BOOL (*RunColorChooser)(CHOOSECOLORW* chooser) = PlatformColorChooser;

static void InitColorChooser(CHOOSECOLORW* chooser, COLORREF color) {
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
    LOGFONTW font = ToLogFont(FontDescription);
    CHOOSEFONTW chooser;
    std::memset(&chooser, 0, sizeof chooser);
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpLogFont = &font;
    chooser.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    if (!RunFontChooser(&chooser)) return false;
    *choice = FromLogFont(font);
    return true;
}

static bool ChooseFrom(CHOOSECOLORW* chooser, uint32_t color, uint32_t* choice) {
    chooser->rgbResult = color;
    if (!RunColorChooser(chooser)) return false;
    *choice = chooser->rgbResult;
    return true;
}

bool ChooseCharColor(uint32_t* choice) { return ChooseFrom(&CharColorChooser, CharColor, choice); }
bool ChooseBackColor(uint32_t* choice) { return ChooseFrom(&BackColorChooser, BackColor, choice); }
