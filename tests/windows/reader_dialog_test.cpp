// The Events dialog and the face in high contrast, as a screen reader and a user of the theme meet them.
#include "events_dialog.h"
#include "reader_fixture.h"

namespace {

bool ContrastOn = false;

TEST_F(ReaderTest, HighContrastDrawsTheFaceInTheSystemsWindowColoursAndTheStoredOnesStay) {
    WriteSettings("[Choice]\r\nBackRed=0\r\nBackGrn=0\r\nBackBlu=128\r\nCharRed=255\r\nCharGrn=255\r\nCharBlu=0\r\n");
    ContrastOn = false;
    HighContrastOn = [] { return ContrastOn; };
    Start(("\"" + Path() + "\"").c_str());
    const COLORREF back = RGB(0, 0, 128), chars = RGB(255, 255, 0);
    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    // If the system's window colours matched the stored ones, the cases below could not tell which
    // set was drawn.
    ASSERT_NE(window, back);
    ASSERT_NE(text, chars);
    struct Case {
        bool contrast;
        UINT message;
        COLORREF back, chars;
    };
    // Contrast flips from each case to the next, so a message that was ignored would leave the
    // previous case's colours on the face and fail.
    const Case cases[] = {
        {false, WM_SETTINGCHANGE, back, chars},
        {true, WM_SETTINGCHANGE, window, text},
        {false, WM_SETTINGCHANGE, back, chars},
        {true, WM_SYSCOLORCHANGE, window, text},
        {false, WM_SYSCOLORCHANGE, back, chars},
    };
    for (const Case& c : cases) {
        ContrastOn = c.contrast;
        SendMessageW(Clock, c.message, c.message == WM_SETTINGCHANGE ? SPI_SETHIGHCONTRAST : 0, 0);
        UpdateWindow(Clock);
        const std::vector<COLORREF> pixels = ClientPixels();
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels[0], c.back) << "high contrast " << c.contrast << ", message " << c.message;
        EXPECT_NE(std::find(pixels.begin(), pixels.end(), c.chars), pixels.end()) << "no text drawn in " << c.chars;
        // The drawn colours may switch, but the stored pair must hold in every case, or closing
        // could save the system's colours as the user's.
        EXPECT_EQ(BackColor, back);
        EXPECT_EQ(CharColor, chars);
    }
    HighContrastOn = PlatformContrast;
    Close();
    EXPECT_EQ(Value("Choice", "BackBlu"), "128");
    EXPECT_EQ(Value("Choice", "CharRed"), "255");
}

// The Events dialog's controls as the reader names them, and the name editor over row 2.
struct DialogReading {
    Keys Names, Editing;
    int Step = 0;
    bool Busy = false;
    std::string Output;
};
DialogReading* Reading = nullptr;

HWND OpenEventsBox() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM result) -> BOOL {
            char caption[16] = "";
            GetWindowTextA(hwnd, caption, sizeof caption);
            if (std::strcmp(caption, "Events") != 0 || !IsWindowVisible(hwnd)) return TRUE;
            *reinterpret_cast<HWND*>(result) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The probe asks this thread's windows for their names, so messages are dispatched until it exits;
// a plain wait would leave it without answers. Each run recreates the output file, which is parsed
// before the next run starts.
Keys ReadNames(HWND dialog, const std::string& output) {
    Started probe = StartProgram(ProbeCommand("names", dialog, 0), output);
    DispatchUntilEnded({&probe});
    return Finish(probe, output);
}

// One step per tick of a thread timer, which the dialog's modal loop dispatches.
void CALLBACK ReadDialogStep(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = Reading ? OpenEventsBox() : nullptr;
    // ReadNames dispatches messages, so the timer can fire again inside a step; Busy turns those
    // nested ticks away.
    if (!dialog || Reading->Busy) return;
    Reading->Busy = true;
    HWND names = GetDlgItem(dialog, IdEventNameList);
    switch (Reading->Step++) {
    case 0: Reading->Names = ReadNames(dialog, Reading->Output); break;
    case 1:
        // Index 1 is row 2. LB_SETCURSEL sends no LBN_SELCHANGE itself, so the dialog is told by
        // hand before Edit is clicked.
        SendMessageW(names, LB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IdEventNameList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
        SendMessageW(GetDlgItem(dialog, IdEdit), BM_CLICK, 0, 0);
        break;
    case 2: Reading->Editing = ReadNames(dialog, Reading->Output); break;
    case 3: SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); break;  // the editing ends
    default: SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); break;  // and the dialog
    }
    Reading->Busy = false;
}

TEST_F(ReaderTest, TheEventsDialogsListsButtonsAndNameEditorAreNamed) {
    WriteSettings(AheadAndPast);
    Start(("\"" + Path() + "\"").c_str());
    DialogReading reading;
    reading.Output = Output("names.txt");
    Reading = &reading;
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, ReadDialogStep);
    // Returns only once the steps have closed the dialog, so `reading` outlives every use through
    // the pointer.
    SendMessageW(Clock, WM_SYSCOMMAND, CmdEvents, 0);
    KillTimer(nullptr, timer);
    Reading = nullptr;
    const Keys expected = {
        {"name_1", "OK"},         {"name_2", "Cancel"},       {"name_200", "Event Names"}, {"name_201", "Add"},
        {"name_202", "Edit"},     {"name_203", "Remove"},     {"name_204", "Move Up"},     {"name_205", "Move Down"},
        {"name_206", "Mon"},      {"name_207", "Dy"},         {"name_208", "Year"},        {"name_209", "Hr"},
        {"name_210", "Mn"},       {"name_211", "Sc"},         {"name_212", "a/p"},         {"name_213", "Time Zone"},
    };
    for (const auto& [key, name] : expected) {
        // A control the probe did not list reads as an empty string here and fails the comparison.
        EXPECT_EQ(reading.Names[key], name) << key;
        EXPECT_EQ(reading.Editing[key], name) << key << ", while a name is edited";
    }
    EXPECT_EQ(reading.Names.count("name_" + std::to_string(IdNameEditor)), 0u);
    EXPECT_EQ(reading.Editing["name_" + std::to_string(IdNameEditor)], "Event name, row 2");
}

}  // namespace
