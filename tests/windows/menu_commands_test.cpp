// Drives the window menu's commands on the real clock, answering the platform's choosers.
#include "clock_fixture.h"
#include <colordlg.h>
#include <dlgs.h>
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <functional>
#include <set>
#include <utility>

#include "tavrin_version.h"

namespace {

// The two ways a command arrives: as a system command, and as the WM_COMMAND of a pop-up menu.
struct Delivery {
    UINT message;
    const char* name;
};
// The id alone serves as the wParam for both messages. In a WM_COMMAND the high word then stays
// zero, which marks a menu choice rather than a control's notification. The name is for the trace
// of a failing case.
constexpr Delivery Deliveries[] = {{WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_COMMAND, "WM_COMMAND"}};

// Where a chooser is opened: away from the clock, which stands at the screen's top-left
// corner, so that closing the chooser uncovers nothing of the face.
constexpr POINT ChooserPlace = {320, 240};

// Answers the next chooser that the program opens, from inside the chooser's modal loop:
// `answer` works the dialog's controls and returns the button to press, IDOK or IDCANCEL.
class ChooserAnswer {
public:
    using Answer = std::function<int(HWND dialog)>;

    // The hook and timer callbacks carry no pointer of the caller's, so they find this object
    // through Current, which is set before either is installed. One answer can be live at a time
    // in the process. The object must exist before the command is sent, because the command
    // returns after the chooser has closed and the timer is dispatched by the chooser's own modal
    // loop.
    explicit ChooserAnswer(Answer answer) : answer_(std::move(answer)) {
        Current = this;
        hook_ = SetWindowsHookExA(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
        timer_ = SetTimer(nullptr, 0, 10, OnTimer);
    }
    // Both callbacks are stopped before Current is cleared. The timer is killed even if no chooser
    // opened, so that it cannot answer a chooser of a later case.
    ~ChooserAnswer() {
        KillTimer(nullptr, timer_);
        UnhookWindowsHookEx(hook_);
        Current = nullptr;
    }
    ChooserAnswer(const ChooserAnswer&) = delete;
    ChooserAnswer& operator=(const ChooserAnswer&) = delete;

    // This is 0 if no chooser appeared and 1 once one was answered. Tests check it because the
    // expectations inside an answer do not run when no chooser opens.
    int Answered() const { return answered_; }

private:
    static inline ChooserAnswer* Current = nullptr;

    // "#32770" is the window class of the platform's dialogs. The owner test keeps out a dialog
    // that belongs to another window.
    static bool IsChooser(HWND hwnd) {
        char name[16] = "";
        GetClassNameA(hwnd, name, sizeof name);
        return std::strcmp(name, "#32770") == 0 && GetWindow(hwnd, GW_OWNER) == ClockWindow;
    }

    // The chooser is created where it leaves the clock uncovered.
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam) {
        // At this point the window is not yet placed, and changes to the creation data still take
        // effect. The owner is therefore read from that data and not through IsChooser, which asks
        // the window itself.
        if (code == HCBT_CREATEWND) {
            CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
            char name[16] = "";
            GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
            if (std::strcmp(name, "#32770") == 0 && create->hwndParent == ClockWindow) {
                create->x = ChooserPlace.x;
                create->y = ChooserPlace.y;
            }
        }
        // The result has to be passed on: a nonzero return for a window's creation would prevent
        // that window from being made.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // Returning TRUE goes on to the next window and FALSE ends the search at the first match. A
    // dialog that exists but is still hidden is passed over, and a later tick finds it once it is
    // shown.
    static BOOL CALLBACK FindChooser(HWND hwnd, LPARAM found) {
        if (!IsWindowVisible(hwnd) || !IsChooser(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }

    // Runs every 10 milliseconds or so. A tick before the chooser is visible leaves things as they
    // are, so the answer waits as long as the dialog needs to open.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
        ChooserAnswer* self = Current;
        HWND dialog = nullptr;
        if (!self || self->answered_ > 0) return;
        EnumThreadWindows(GetCurrentThreadId(), FindChooser, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) return;
        // Counted before the answer runs: should the answer's messages let another tick through,
        // the test above turns it away instead of answering twice.
        ++self->answered_;
        const int button = self->answer_(dialog);
        // The message is what a click on the button would send. It is sent after the answer has
        // worked the controls, so the dialog closes with their values, and the command that opened
        // it can then return.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    }

    Answer answer_;
    HHOOK hook_ = nullptr;
    // A timer without a window gets its id from the system, so the returned id is the one that
    // KillTimer needs.
    UINT_PTR timer_ = 0;
    int answered_ = 0;
};

// A text longer than 63 characters is cut, and a control that does not exist gives an empty
// string.
std::string ControlText(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Chooses an entry of one of the font chooser's lists, as a click on it does.
bool PickFontItem(HWND dialog, int list, const std::string& text) {
    // The search starts at -1, before the first entry, and so covers the whole list. It matches
    // the whole text without regard to case. An entry that is not there returns false and leaves
    // the selection as it was.
    HWND combo = GetDlgItem(dialog, list);
    const LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR) return false;
    SendMessageA(combo, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL does not notify the parent, so without this message the list would show the new
    // entry while the dialog went on with the old one.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    return true;
}

// The colour that the colour chooser's red, green and blue fields show.
COLORREF ShownColor(HWND dialog) {
    // The fields are read as unsigned numbers. An empty or unreadable field counts as 0.
    return RGB(GetDlgItemInt(dialog, COLOR_RED, nullptr, FALSE), GetDlgItemInt(dialog, COLOR_GREEN, nullptr, FALSE),
               GetDlgItemInt(dialog, COLOR_BLUE, nullptr, FALSE));
}

// Types a colour into the colour chooser's red, green and blue fields.
void TypeColor(HWND dialog, COLORREF color) {
    // The fields change one after another, so the dialog passes through mixed colours. From (0,
    // 255, 190) to (255, 128, 0) it shows (255, 255, 190), then (255, 128, 190), then the colour
    // wanted.
    SetDlgItemInt(dialog, COLOR_RED, GetRValue(color), FALSE);
    SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(color), FALSE);
    SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(color), FALSE);
}

void ClickButton(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Clicks the first box of the colour chooser's custom colours.
void ClickFirstCustomColor(HWND dialog) {
    // The press is sent to the dialog and not to the control, so the point is turned from screen
    // into dialog coordinates. Two pixels in from the control's top-left corner lies inside the
    // first box and not on its border.
    RECT box;
    GetWindowRect(GetDlgItem(dialog, COLOR_CUSTOM1), &box);
    POINT p = {box.left + 2, box.top + 2};
    ScreenToClient(dialog, &p);
    SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

// Names that begin with '@' are the variants for vertical writing and are left out. The set drops
// a family that is reported more than once, and the nonzero return keeps the enumeration going.
int CALLBACK CollectFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM faces) {
    if ((type & TRUETYPE_FONTTYPE) && font->lfFaceName[0] != '@')
        reinterpret_cast<std::set<std::string>*>(faces)->insert(font->lfFaceName);
    return 1;
}

// Two TrueType faces of this machine, the same two on every call.
std::pair<std::string, std::string> TwoFaces() {
    // The set is sorted, so its first two names do not depend on the order in which the system
    // lists its fonts. The filter names no face and therefore asks for all families that have the
    // ANSI character set.
    std::set<std::string> faces;
    LOGFONTA filter = {};
    filter.lfCharSet = ANSI_CHARSET;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &filter, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, screen);
    // With fewer than two faces both strings are empty, so callers test the second one before they
    // use the pair.
    if (faces.size() < 2) return {};
    return {*faces.begin(), *std::next(faces.begin())};
}

// The FileVersion text of this program's version record, read as the platform reads it.
std::string ResourceFileVersion() {
    // The functions are looked up at run time, so the test needs no import library for them. A
    // failure yields a text in angle brackets, which the comparison with the expected version then
    // prints.
    HMODULE dll = LoadLibraryA("version.dll");
    if (!dll) return "<no version.dll>";
    using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    auto size = reinterpret_cast<SizeFn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoSizeA")));
    auto info = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoA")));
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(dll, "VerQueryValueA")));
    std::string version = "<no version record>";
    char path[MAX_PATH];
    DWORD ignored = 0;
    // A failure to get the path and a program without a version record both give length 0, which
    // skips the queries below and leaves the fallback text in place.
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path) ? size(path, &ignored) : 0;
    std::vector<char> record(length);
    char* value = nullptr;
    UINT valueLength = 0;
    // The value that the query returns points into the record's buffer. It is copied into the
    // string while that buffer still exists.
    if (length && info(path, 0, length, record.data()) &&
        query(record.data(), "\\StringFileInfo\\040904E4\\FileVersion", reinterpret_cast<void**>(&value),
              &valueLength) &&
        value)
        version = value;
    FreeLibrary(dll);
    return version;
}

// Message boxes recorded with their owner.
std::vector<HWND> BoxOwners;
// The owner goes into a list of its own, beside what RecordBox does with the call. Tests that
// compare owners clear both lists first, so that index 0 in each belongs to the same box.
int RecordOwnedBox(HWND owner, const char* text, const char* title, UINT style) {
    BoxOwners.push_back(owner);
    return RecordBox(owner, text, title, style);
}

// What the replaced choosers answer.
COLORREF ColorAnswer = RGB(0, 0, 0);
// Shared by the colour and the font answer: FALSE stands for a cancelled chooser. SetUp puts it
// back to TRUE, so a cancelled case does not leak into the next test.
BOOL ConfirmAnswer = TRUE;
// The colour is written even when the answer is a cancel. A caller that took the result without
// looking at the return value would then show it in the colour in use.
BOOL AnswerColor(CHOOSECOLORW* chooser) {
    chooser->rgbResult = ColorAnswer;
    return ConfirmAnswer;
}
LOGFONTW FontAnswer = {};
// As with the colours, the description is overwritten on a cancel too, so the caller has to keep
// it apart from the font in use until the choice is confirmed.
BOOL AnswerFont(CHOOSEFONTW* chooser) {
    *chooser->lpLogFont = FontAnswer;
    return ConfirmAnswer;
}
HFONT RefuseFont(const LOGFONTW*) { return nullptr; }

// Loads of the choosers' library: counted, or refused as on a system without it.
int LibraryLoads = 0;
// Captured at start-up, before a test replaces the pointer. CountedLoad replaces that very
// pointer, so if it called through it, it would call itself without end.
HMODULE (*const SystemLibraryLoad)(const wchar_t*) = LoadChooserLibrary;
HMODULE CountedLoad(const wchar_t* name) {
    ++LibraryLoads;
    return SystemLibraryLoad(name);
}
// A refused load counts as well, which lets a test tell a new attempt from a remembered failure.
HMODULE RefusedLoad(const wchar_t*) {
    ++LibraryLoads;
    return nullptr;
}

// Deletes as Windows does, where Wine does not: an object still selected into the clock's
// context is refused.
BOOL DeleteUnlessSelected(HGDIOBJ object) {
    // This relies on the clock's context keeping its selection from one GetDC to the next. The
    // object's own type chooses the slot to compare: a font is checked against the selected font,
    // a brush against the selected brush. On a refusal the object stays alive and shows up in the
    // count of live objects.
    HDC dc = GetDC(ClockWindow);
    const bool selected = GetCurrentObject(dc, GetObjectType(object)) == object;
    ReleaseDC(ClockWindow, dc);
    return selected ? FALSE : DeleteObject(object);
}

// The program reaches the choosers, the message box and the creation and deletion of drawing
// objects through function pointers. This fixture swaps them for recorders and fakes and puts the
// real functions back after each test. The pointers are global, so one left replaced would alter
// the tests that follow.
class MenuCommandTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        ShowMessageBox = RecordOwnedBox;
        DeleteDrawingObject = DeleteUnlessSelected;
        BoxOwners.clear();
        ConfirmAnswer = TRUE;
    }
    // The check on deletions stays in force through the base's tear-down, so objects deleted there
    // are held to the same rule. The other pointers go back first.
    void TearDown() override {
        RunFontChooser = DefaultFontChooser;
        RunColorChooser = DefaultColorChooser;
        CreateFontObject = DefaultFontObject;
        LoadChooserLibrary = DefaultLibraryLoad;
        ClockTest::TearDown();
        DeleteDrawingObject = DefaultDelete;
    }

    // A window class outlives its windows. Without the unregistering, the next start in the same
    // process would meet a class of the same name, still holding the brush of the last run.
    void Restart() {
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
        Start();
    }

    // Sent and not posted, so the command has run to its end on return, including a chooser's
    // whole modal loop. What a command leaves to a later paint still needs a Pump.
    void Command(UINT message, UINT id) { SendMessageA(Clock, message, id, 0); }

    bool Checked(UINT id) const { return (GetMenuState(SystemMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    bool Topmost() const { return (GetWindowLongA(Clock, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    // Releasing the context does not undo the selection here, so what this returns is what the
    // clock will draw with.
    HGDIOBJ SelectedInWindow(UINT type) const {
        HDC dc = GetDC(Clock);
        HGDIOBJ object = GetCurrentObject(dc, type);
        ReleaseDC(Clock, dc);
        return object;
    }

    // Keeps the clock above every other window, so that the screen shows what it paints.
    void ShowOnTop() {
        SetWindowPos(Clock, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        UpdateWindow(Clock);
        Pump();
    }

    // The screen's pixels of this colour in the client area, from client column `from` up to
    // (not including) column `to`.
    int Pixels(COLORREF color, int from = 0, int to = INT_MAX) const {
        // The pixels are read from the screen, not from the window's context, so a window lying
        // over the clock would be counted in its place: call ShowOnTop first. The comparison is
        // exact, so a blend of two colours at the edge of a glyph counts as neither.
        RECT client;
        GetClientRect(Clock, &client);
        // The default `to` is cut to the client's width here. The type is spelled out because
        // client.right is a LONG and `to` an int, from which std::min could not deduce one type.
        to = std::min<int>(to, client.right);
        HDC screen = GetDC(nullptr);
        int n = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = from; x < to; ++x) {
                POINT p = {x, y};
                ClientToScreen(Clock, &p);
                if (GetPixel(screen, p.x, p.y) == color) ++n;
            }
        ReleaseDC(nullptr, screen);
        return n;
    }

    // These five keep the real functions, read once at start-up before a test swaps them. TearDown
    // restores from them.
    static inline BOOL (*const DefaultFontChooser)(CHOOSEFONTW*) = RunFontChooser;
    static inline BOOL (*const DefaultColorChooser)(CHOOSECOLORW*) = RunColorChooser;
    static inline HFONT (*const DefaultFontObject)(const LOGFONTW*) = CreateFontObject;
    static inline BOOL (*const DefaultDelete)(HGDIOBJ) = DeleteDrawingObject;
    static inline HMODULE (*const DefaultLibraryLoad)(const wchar_t*) = LoadChooserLibrary;
};

// ---- Always on Top ----

// A plain window of another program, shown above everything that is not topmost.
class OtherWindow {
public:
    // It covers the corner where the clock stands. The window belongs to the test's own thread,
    // but for the order of windows it behaves as a stranger's would.
    OtherWindow() {
        hwnd_ = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    ~OtherWindow() { DestroyWindow(hwnd_); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    // HWND_TOP lifts the window to the top of its own group only: above a normal clock, but still
    // below a topmost one. It is not activated, so the clock's activation plays no part in the
    // result.
    void BringToTop() const { SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_;
};

// Walks down from the upper window to the bottom of the order. A window is not above itself, and
// two windows that are not siblings give false.
bool Above(HWND upper, HWND lower) {
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

// Each delivery switches the state on and off again, so the second one starts from a normal window
// as the first did.
TEST_F(MenuCommandTest, AlwaysOnTopKeepsTheClockAboveOtherWindowsAndTwiceReturnsToNormal) {
    Start();
    OtherWindow other;
    for (const Delivery& d : Deliveries) {
        SCOPED_TRACE(d.name);
        Command(d.message, CmdAlwaysOnTop);
        EXPECT_TRUE(Topmost());
        EXPECT_TRUE(Checked(CmdAlwaysOnTop));
        other.BringToTop();
        EXPECT_TRUE(Above(Clock, other.hwnd()));

        Command(d.message, CmdAlwaysOnTop);
        EXPECT_FALSE(Topmost());
        EXPECT_FALSE(Checked(CmdAlwaysOnTop));
        other.BringToTop();
        EXPECT_TRUE(Above(other.hwnd(), Clock));
    }
    EXPECT_TRUE(Boxes.empty());
}

// For a normal window the command sets the mark while the style stays normal, and restoring clears
// the mark again. For a topmost window it goes the other way round. The mark is compared at both
// moments because it alone changes.
TEST_F(MenuCommandTest, AlwaysOnTopWhileMinimisedFlipsOnlyTheMarkUntilTheWindowIsRestored) {
    Start();
    for (const Delivery& d : Deliveries)
        for (bool topmost : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (topmost ? ", topmost" : ", normal"));
            SetWindowPos(Clock, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SendMessageA(Clock, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            ASSERT_TRUE(IsIconic(Clock));
            Command(d.message, CmdAlwaysOnTop);
            EXPECT_EQ(Topmost(), topmost);
            EXPECT_EQ(Checked(CmdAlwaysOnTop), !topmost);
            SendMessageA(Clock, WM_SYSCOMMAND, SC_RESTORE, 0);
            ASSERT_FALSE(IsIconic(Clock));
            EXPECT_EQ(Topmost(), topmost);
            EXPECT_EQ(Checked(CmdAlwaysOnTop), topmost) << "the mark is back to the real state";
        }
}

TEST_F(MenuCommandTest, TheMarkFollowsAnotherProgramsChangeOfTheZOrder) {
    Start();
    for (bool topmost : {true, false, true}) {
        SCOPED_TRACE(topmost);
        // The change bypasses the command, so the mark can be right afterwards only if the clock
        // reacts to the change of its own position. The last round leaves it topmost for the
        // command below.
        SetWindowPos(Clock, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EXPECT_EQ(Checked(CmdAlwaysOnTop), topmost);
    }
    Command(WM_COMMAND, CmdAlwaysOnTop);  // starts from the real state: back to normal
    EXPECT_FALSE(Topmost());
    EXPECT_FALSE(Checked(CmdAlwaysOnTop));
}

// Chooses "Always on &Top" in the open pop-up menu by its mnemonic, as a user would; a
// menu still open a second later is closed, so that a failure cannot hang the test.
int PopUpTicks = 0;
// "#32768" is the window class of the platform's pop-up menus. Hidden ones are passed over and the
// search goes on.
BOOL CALLBACK FindPopUp(HWND hwnd, LPARAM found) {
    char name[16] = "";
    GetClassNameA(hwnd, name, sizeof name);
    if (std::strcmp(name, "#32768") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}
void CALLBACK ChooseAlwaysOnTopInPopUp(HWND, UINT, UINT_PTR, DWORD) {
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPopUp, reinterpret_cast<LPARAM>(&menu));
    if (!menu) return;
    // The first tick that sees the menu posts the key, once. Each later tick only counts, and at
    // the 101st, about a second on at 10 milliseconds a tick, the menu is closed.
    if (PopUpTicks++ == 0) PostMessageA(menu, WM_KEYDOWN, 'T', 0);
    else if (PopUpTicks > 100) EndMenu();
}

TEST_F(MenuCommandTest, TheRightButtonsPopUpRunsTheChosenCommand) {
    Start();
    PopUpTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, ChooseAlwaysOnTopInPopUp);
    // This call returns when the menu has closed, so the timer has to be running before it. The
    // Pump further down then lets a command that the menu left in the queue run.
    SendMessageA(Clock, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    KillTimer(nullptr, timer);
    EXPECT_GT(PopUpTicks, 0) << "the pop-up menu opened";
    Pump();
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(Checked(CmdAlwaysOnTop));
}

// What the open menu showed: its place, and the states of Restore, Move and Minimize.
struct ShownMenu {
    // Open is set by the first tick that finds the menu, and later ticks then leave the record
    // alone. The three states hold the grey and disabled bits of their items, so 0 means that the
    // item can be chosen.
    bool Open;
    RECT Place;
    UINT Restore, Move, Minimize;
};
ShownMenu Shown;
char KeyForShownMenu = 0;  // a mnemonic to choose in the open menu, or 0 to close it
void CALLBACK ReadShownMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPopUp, reinterpret_cast<LPARAM>(&menu));
    // A menu takes some ticks to appear and some to go away. Both cases end here, so the place and
    // the states are read a single time.
    if (!menu || Shown.Open) return;
    Shown.Open = true;
    GetWindowRect(menu, &Shown.Place);
    // The states are taken while the menu is open, which is when the system has just adjusted
    // them. The items are addressed by position.
    const auto gray = [](int position) { return GetMenuState(SystemMenu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED); };
    Shown.Restore = gray(RestorePosition);
    Shown.Move = gray(MovePosition);
    Shown.Minimize = gray(MinimizePosition);
    // The key is posted because the menu's own loop takes its input from the queue. With no key to
    // press, the menu has to be ended here, or the call that opened it would not return.
    if (KeyForShownMenu) PostMessageA(menu, WM_KEYDOWN, static_cast<WPARAM>(KeyForShownMenu), 0);
    else EndMenu();
}

// Every way to open the menu, restored and minimised: it opens, at the pointer for the right
// button and at the clock for the keys, with Restore and Minimize as the window's state wants
// them (the system sets them from the style as the menu opens).
TEST_F(MenuCommandTest, EveryWayToTheMenuOpensItWithTheItemsOfTheWindowsState) {
    Start();
    const auto rightButton = [this] { SendMessageA(Clock, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 3)); };
    const auto menuKey = [this] { SendMessageA(Clock, WM_KEYDOWN, VK_APPS, 1); };
    const auto shiftF10 = [this] {
        // An F10 message does not say whether Shift is down, so the state goes into the thread's
        // key table, where 0x80 marks a key as held. It is cleared afterwards, or the ways that
        // follow would run with Shift held.
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        SendMessageA(Clock, WM_SYSKEYDOWN, VK_F10, 1);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    };
    // This is the system command that Alt+Space turns into. Both place flags are false for it in
    // the table, so its position is not compared.
    const auto altSpace = [this] { SendMessageA(Clock, WM_SYSCOMMAND, SC_KEYMENU, ' '); };
    struct Way {
        const char* name;
        std::function<void()> open;
        bool atPointer, atClock;  // the right button's place; the keys' place
    } ways[] = {
        {"right button", rightButton, true, false},
        {"menu key", menuKey, false, true},
        {"Shift+F10", shiftF10, false, true},
        {"Alt+Space", altSpace, false, false},
    };
    // The clock is minimised at the start of the second pass and stays so, so all ways are tried
    // in one state before the other.
    for (bool minimised : {false, true}) {
        if (minimised) {
            SendMessageA(Clock, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            ASSERT_TRUE(IsIconic(Clock));
        }
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (minimised ? ", minimised" : ", restored"));
            Shown = {};
            KeyForShownMenu = 0;
            const UINT_PTR timer = SetTimer(nullptr, 0, 10, ReadShownMenu);
            way.open();
            KillTimer(nullptr, timer);
            Pump();
            ASSERT_TRUE(Shown.Open);
            EXPECT_EQ(Shown.Restore != 0, !minimised);
            if (!minimised) {
                EXPECT_EQ(Shown.Move, 0u);  // minimised, the system itself leaves Move enabled
            }
            EXPECT_EQ(Shown.Minimize != 0, minimised);
            // (7, 3) repeats the point that the right button sends. For the keys the menu's
            // top-left corner belongs at the client area's bottom-left corner, directly below the
            // face. Both are converted to the screen coordinates that GetWindowRect gave, and both
            // are compared only while the clock is restored.
            POINT pressed = {7, 3}, below = {0, 0};
            RECT client;
            GetClientRect(Clock, &client);
            below.y = client.bottom;
            ClientToScreen(Clock, &pressed);
            ClientToScreen(Clock, &below);
            const std::pair<LONG, LONG> place(Shown.Place.left, Shown.Place.top);
            if (way.atPointer && !minimised) {
                EXPECT_EQ(place, std::make_pair(pressed.x, pressed.y));
            }
            if (way.atClock && !minimised) {
                EXPECT_EQ(place, std::make_pair(below.x, below.y));
            }
        }
    }
}

// Minimize chosen in the menu that the menu key opens minimises the clock and stops its ticks.
TEST_F(MenuCommandTest, MinimizeChosenInTheMenuMinimisesTheClock) {
    Start();
    Shown = {};
    KeyForShownMenu = 'N';  // Mi&nimize
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, ReadShownMenu);
    SendMessageA(Clock, WM_KEYDOWN, VK_APPS, 1);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(Shown.Open);
    // The key only chooses the item, and the command may still be in the queue when the menu has
    // closed, so the state is waited for and not read at once.
    EXPECT_TRUE(WaitUntil([this] { return IsIconic(Clock) != 0; }));
    // The menu is closed by now, so these read the states that the clock carries while minimised:
    // Minimize grey, Restore free to choose.
    EXPECT_NE(GetMenuState(SystemMenu, MinimizePosition, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(SystemMenu, RestorePosition, MF_BYPOSITION) & MF_GRAYED, 0u);
}

// ---- Font ----

TEST_F(MenuCommandTest, AFontChosenInThePlatformsChooserIsUsedLaidOutAndSaved) {
    const auto [first, second] = TwoFaces();
    ASSERT_FALSE(second.empty()) << "two TrueType faces are needed";
    for (const Delivery& d : Deliveries) {
        SCOPED_TRACE(d.name);
        // The settings are written before the restart because the clock reads them as it starts.
        // Without a border the window is as wide as the laid-out text, which the comparison of the
        // outer width further down depends on.
        WriteSettings("[Choice]\r\nFontFace=" + first + "\r\nFontHeight=-16\r\nNoborder=1\r\n" + Events(1));
        Restart();
        const HFONT old = ClockFont;
        const int live = LiveGdiObjects();
        std::string shownFace;
        {
            ChooserAnswer answer([&](HWND dialog) {
                shownFace = ControlText(dialog, cmb1);
                // The face comes first, because the dialog refills its style and size lists for
                // the face that is chosen. The face in use is read before it is changed.
                EXPECT_TRUE(PickFontItem(dialog, cmb1, second));
                EXPECT_TRUE(PickFontItem(dialog, cmb2, "Bold Italic"));
                EXPECT_TRUE(PickFontItem(dialog, cmb3, "20"));
                return IDOK;
            });
            Command(d.message, CmdFont);
            EXPECT_EQ(answer.Answered(), 1);
        }
        EXPECT_EQ(shownFace, first) << "the chooser starts from the font in use";

        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        EXPECT_STREQ(FontDescription.lfFaceName, second.c_str());
        // The chooser's size is in points and a negative height counts the character without its
        // internal leading. At 96 dpi, 20 points are 20 * 96 / 72 = 26.67, rounded to 27, so the
        // height is -27.
        EXPECT_EQ(FontDescription.lfHeight, -MulDiv(20, dpi, 72));
        EXPECT_EQ(FontDescription.lfWeight, FW_BOLD);
        EXPECT_NE(FontDescription.lfItalic, 0);

        // The new font is in the window's context and the old one is gone.
        EXPECT_NE(ClockFont, old);
        EXPECT_EQ(SelectedInWindow(OBJ_FONT), ClockFont);
        EXPECT_EQ(GetObjectType(old), 0u);
        // One font was made and one deleted, so the count must not move. A leaked font would raise
        // it by one for each choice.
        EXPECT_EQ(LiveGdiObjects(), live);
        HDC dc = GetDC(Clock);
        char face[LF_FACESIZE] = "";
        // This asks for the face that really draws, which would differ from the description if the
        // system had substituted another font.
        GetTextFaceA(dc, sizeof face, face);
        ReleaseDC(Clock, dc);
        EXPECT_EQ(face, second);

        EXPECT_EQ(Value("Choice", "FontFace"), second);
        EXPECT_EQ(Value("Choice", "FontHeight"), std::to_string(FontDescription.lfHeight));
        EXPECT_EQ(Value("Choice", "FontWeight"), "700");
        EXPECT_EQ(Value("Choice", "FontItalic"), std::to_string(FontDescription.lfItalic));

        // Laid out anew at the next paint, one blank wider for the italic font.
        EXPECT_EQ(LayoutTextLength, 0);
        Pump();
        EXPECT_EQ(LayoutTextLength, 6);
        const SIZE italic = TextExtent(Clock, " E0 3/09:05:06  ");
        EXPECT_EQ(WindowSize.cx, italic.cx);
        // Guards the line before: if the last blank had no width, the two texts would measure the
        // same and the extra blank would prove nothing.
        EXPECT_GT(italic.cx, TextExtent(Clock, " E0 3/09:05:06 ").cx);
        EXPECT_EQ(Outer().right - Outer().left, WindowSize.cx);
        EXPECT_TRUE(Boxes.empty());
    }
}

TEST_F(MenuCommandTest, ACancelledFontChoiceChangesNothing) {
    const auto [first, second] = TwoFaces();
    ASSERT_FALSE(second.empty()) << "two TrueType faces are needed";
    WriteSettings("[Choice]\r\nFontFace=" + first + "\r\nFontHeight=-16\r\n" + Events(1));
    Start();
    std::string face = " E0 4/09:05:06 ";  // the face at the first new day, less its last blank
    // This clock has its border, so its width is the text's plus one frame on each side.
    const int frame = 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const FontRecord description = FontDescription;
    const HFONT font = ClockFont;
    const std::string file = ReadSettings();
    for (const Delivery& d : Deliveries) {
        SCOPED_TRACE(d.name);
        {
            ChooserAnswer answer([&](HWND dialog) {
                // All three lists are changed before the cancel, so a chooser that worked directly
                // on the description in use would leave its traces there.
                EXPECT_TRUE(PickFontItem(dialog, cmb1, second));  // changed, then thought better of
                EXPECT_TRUE(PickFontItem(dialog, cmb2, "Italic"));
                EXPECT_TRUE(PickFontItem(dialog, cmb3, "36"));
                return IDCANCEL;
            });
            Command(d.message, CmdFont);
            EXPECT_EQ(answer.Answered(), 1);
        }
        EXPECT_EQ(std::memcmp(&FontDescription, &description, sizeof description), 0)
            << "face " << FontDescription.lfFaceName << ", italic " << int(FontDescription.lfItalic);
        EXPECT_EQ(ClockFont, font);
        EXPECT_EQ(SelectedInWindow(OBJ_FONT), font);
        // Zero would mean that a new layout had been asked for, which a cancelled choice must not
        // do.
        EXPECT_NE(LayoutTextLength, 0);
        EXPECT_EQ(ReadSettings(), file);
        // The next layout (here at a new day) still measures the upright font in use.
        FakeNow += 86400;
        Tick();
        Pump();
        EXPECT_EQ(WindowSize.cx, TextExtent(Clock, face).cx + frame);
        // Index 4 is the digit of the day in the text. The first delivery moves the clock to day 4
        // and the second to day 5, and the expected text has to follow.
        face[4]++;
    }
}

TEST_F(MenuCommandTest, AFontThePlatformCannotMakeLeavesTheOldOneInUseAndSavesNothing) {
    WriteSettings(Events(1));
    Start();
    RunFontChooser = AnswerFont;
    // The chooser confirms its choice, so the failure comes afterwards, when the font is to be
    // made. By then a new description is at hand and must not replace the old one.
    CreateFontObject = RefuseFont;
    FontAnswer = {};
    std::wcscpy(FontAnswer.lfFaceName, L"Refused Face");
    FontAnswer.lfHeight = -30;
    FontAnswer.lfItalic = 1;
    const FontRecord description = FontDescription;
    const HFONT font = ClockFont;
    const int live = LiveGdiObjects();
    const std::string file = ReadSettings();
    for (const Delivery& d : Deliveries) {
        SCOPED_TRACE(d.name);
        Command(d.message, CmdFont);
        EXPECT_EQ(ClockFont, font);
        EXPECT_EQ(SelectedInWindow(OBJ_FONT), font);
        // The handle being unchanged is not enough: it must still name a living font, which it
        // would not if the old one had been deleted before the new one was made.
        EXPECT_NE(GetObjectType(font), 0u);
        EXPECT_EQ(std::memcmp(&FontDescription, &description, sizeof description), 0)
            << "the description still matches the font in use";
        EXPECT_EQ(LiveGdiObjects(), live);
        EXPECT_EQ(ReadSettings(), file);
        EXPECT_TRUE(Boxes.empty());
    }
}

// ---- The choosers' library ----

TEST_F(MenuCommandTest, TheChoosersLibraryIsLoadedByTheFirstChooserAndKept) {
    WriteSettings(Events(1));
    // The functions may have been found by an earlier test in the same process. Forgetting them
    // makes the load below the first one again.
    ForgetChooserEntries();
    LoadChooserLibrary = CountedLoad;
    LibraryLoads = 0;
    Start();
    // The two switches are sent twice each and so end where they began.
    for (UINT id : {CmdAlwaysOnTop, CmdAlwaysOnTop, CmdNoborder, CmdNoborder, CmdAbout}) Command(WM_SYSCOMMAND, id);
    EXPECT_EQ(LibraryLoads, 0) << "start-up and the other commands do without it";
    for (UINT id : {CmdCharColor, CmdFont, CmdBackColor, CmdCharColor}) {
        SCOPED_TRACE(id);
        ChooserAnswer answer([](HWND) { return IDCANCEL; });
        Command(WM_COMMAND, id);
        EXPECT_EQ(answer.Answered(), 1) << "the platform's chooser opened";
        // The first pass loads the library. The others, with different choosers and a repeated
        // one, have to find the count still at 1.
        EXPECT_EQ(LibraryLoads, 1);
    }
}

TEST_F(MenuCommandTest, WithoutTheChoosersLibraryEachChooserCommandTellsTheUserAndChangesNothing) {
    WriteSettings(Events(1));
    Start();
    // Without this a chooser found earlier would still open, and the refused load would not be
    // reached.
    ForgetChooserEntries();
    LoadChooserLibrary = RefusedLoad;
    LibraryLoads = 0;
    const FontRecord description = FontDescription;
    const HFONT font = ClockFont;
    const COLORREF characters = CharColor, background = BackColor;
    const LONG_PTR brush = GetClassLongPtrA(Clock, GCLP_HBRBACKGROUND);
    const std::string file = ReadSettings();
    int tries = 0;
    for (const Delivery& d : Deliveries)
        for (UINT id : {CmdFont, CmdCharColor, CmdBackColor}) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(id));
            Boxes.clear();
            BoxOwners.clear();
            Command(d.message, id);
            // The count grows from 1 to 6 over two deliveries of three commands. A failure that
            // was remembered would stop it at 1.
            EXPECT_EQ(LibraryLoads, ++tries) << "each command tries again";
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, "Can't load comdlg32.dll!\r\n\nThe font and color choosers are not available.");
            EXPECT_EQ(Boxes[0].Title, "Tavrin");
            EXPECT_EQ(Boxes[0].Style, static_cast<UINT>(MB_ICONWARNING | MB_OK));
            EXPECT_EQ(BoxOwners[0], Clock);
            EXPECT_EQ(std::memcmp(&FontDescription, &description, sizeof description), 0);
            EXPECT_EQ(ClockFont, font);
            EXPECT_EQ(CharColor, characters);
            EXPECT_EQ(BackColor, background);
            EXPECT_EQ(GetClassLongPtrA(Clock, GCLP_HBRBACKGROUND), brush);
        }
    EXPECT_EQ(ReadSettings(), file);
}

// ---- Character and background colour ----

TEST_F(MenuCommandTest, ACharacterColourReachesTheSecondsAtTheNextSecondAndTheFaceAtTheNextMinute) {
    WriteSettings("[Choice]\r\nNoborder=1\r\n" + Events(1));
    Start();
    ShowOnTop();
    const COLORREF before = RGB(0, 255, 190), chosen = RGB(255, 128, 0);
    // The seconds' rectangle divides the face: columns left of it hold the part that is redrawn by
    // the minute, the columns from it on hold the seconds. Counting each side separately shows
    // which part has taken the new colour.
    const int seconds = SecondsRect.left;
    ASSERT_GT(Pixels(before, 0, seconds), 0);
    ASSERT_GT(Pixels(before, seconds), 0);
    COLORREF shown = 0;
    {
        ChooserAnswer answer([&](HWND dialog) {
            shown = ShownColor(dialog);
            TypeColor(dialog, chosen);
            return IDOK;
        });
        Command(WM_COMMAND, CmdCharColor);
        EXPECT_EQ(answer.Answered(), 1);
    }
    EXPECT_EQ(shown, before) << "the chooser starts from the colour in use";
    EXPECT_EQ(CharColor, chosen);
    HDC dc = GetDC(Clock);
    // The context has the new colour at once although the screen does not, so whatever is drawn
    // next uses it.
    EXPECT_EQ(GetTextColor(dc), chosen);
    ReleaseDC(Clock, dc);
    EXPECT_EQ(Value("Choice", "CharRed"), "255");
    EXPECT_EQ(Value("Choice", "CharGrn"), "128");
    EXPECT_EQ(Value("Choice", "CharBlu"), "0");
    for (int i = 0; i < CustomColorCount; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "CustColor%02d", i);
        EXPECT_EQ(Value("Choice", key), "0") << key;  // all sixteen saved with the colour
    }
    // Choosing the characters' colour writes no key of the background's colour.
    EXPECT_EQ(Value("Choice", "BackRed"), "<missing>");

    Pump();
    EXPECT_EQ(Pixels(chosen), 0) << "nothing is repainted at once";
    ++FakeNow;
    Tick();
    Pump();
    EXPECT_GT(Pixels(chosen, seconds), 0);
    EXPECT_EQ(Pixels(before, seconds), 0);
    EXPECT_EQ(Pixels(chosen, 0, seconds), 0);
    EXPECT_GT(Pixels(before, 0, seconds), 0);
    // The clock started at 09:05:06 and has moved one second, so 7 + 53 = 60 takes it to 09:06:00.
    FakeNow += 53;  // the next minute repaints the whole face
    Tick();
    Pump();
    EXPECT_EQ(Pixels(before), 0);
    EXPECT_GT(Pixels(chosen, 0, seconds), 0);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(MenuCommandTest, ACustomColourOfOneChooserIsOfferedByTheOtherAndABackgroundShowsAtOnce) {
    WriteSettings("[Choice]\r\nNoborder=1\r\n" + Events(1));
    Start();
    ShowOnTop();
    const COLORREF custom = RGB(40, 90, 200), characters = RGB(250, 250, 0);
    {
        ChooserAnswer answer([&](HWND dialog) {
            // The first colour is typed only to be added to the custom colours, and the second is
            // the one confirmed. As they differ, the test can tell the stored custom colour from
            // the chosen one.
            TypeColor(dialog, custom);
            ClickButton(dialog, COLOR_ADD);
            TypeColor(dialog, characters);
            return IDOK;
        });
        Command(WM_SYSCOMMAND, CmdCharColor);
        EXPECT_EQ(answer.Answered(), 1);
    }
    EXPECT_EQ(CharColor, characters);
    EXPECT_EQ(CustomColors[0], custom);
    // The settings hold a custom colour as one decimal number with red in the lowest byte: 40 + 90
    // * 256 + 200 * 65536 = 13130280.
    EXPECT_EQ(Value("Choice", "CustColor00"), std::to_string(custom));

    const HGDIOBJ oldBrush = reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(Clock, GCLP_HBRBACKGROUND));
    // The value 1 is a colour other than the black expected below, so the comparison fails if the
    // answer did not run.
    COLORREF shown = 1;
    {
        ChooserAnswer answer([&](HWND dialog) {
            shown = ShownColor(dialog);
            // The box can give this colour only if the choosers share their custom colours: it was
            // added in the other one and is not typed here.
            ClickFirstCustomColor(dialog);
            return IDOK;
        });
        Command(WM_SYSCOMMAND, CmdBackColor);
        EXPECT_EQ(answer.Answered(), 1);
    }
    EXPECT_EQ(shown, RGB(0, 0, 0)) << "the chooser starts from the background in use";
    EXPECT_EQ(BackColor, custom);
    HDC dc = GetDC(Clock);
    EXPECT_EQ(GetBkColor(dc), custom);
    ReleaseDC(Clock, dc);
    EXPECT_EQ(GetObjectType(oldBrush), 0u) << "the replaced class brush is deleted";
    LOGBRUSH brush = {};
    GetObjectA(reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(Clock, GCLP_HBRBACKGROUND)), sizeof brush, &brush);
    EXPECT_EQ(brush.lbColor, custom);
    EXPECT_EQ(Value("Choice", "BackRed"), "40");
    EXPECT_EQ(Value("Choice", "BackGrn"), "90");
    EXPECT_EQ(Value("Choice", "BackBlu"), "200");
    EXPECT_EQ(Value("Choice", "CustColor00"), std::to_string(custom));

    Pump();  // no tick: the whole window is repainted at once
    EXPECT_EQ(Pixels(RGB(0, 0, 0)), 0);
    // The background has to cover more of the face than the characters do. The next line makes
    // sure that there are characters at all.
    EXPECT_GT(Pixels(custom), Pixels(characters));
    EXPECT_GT(Pixels(characters), 20);
}

TEST_F(MenuCommandTest, AColourThatCannotBeSavedStaysInUseAndTheUserIsTold) {
    WriteSettings(Events(1));
    Start();
    ASSERT_NE(SettingsUsable, 0);
    // The file becomes read-only after the start, so the settings count as usable and the clock
    // does try to save. The failure is met at the write itself.
    ASSERT_TRUE(SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string file = ReadSettings();
    RunColorChooser = AnswerColor;
    struct Case {
        UINT command;
        BOOL confirm;
        const char* message;  // nullptr: none
    } cases[] = {
        {CmdCharColor, TRUE, "Couldn't save character color."},
        {CmdBackColor, TRUE, "Couldn't save background color."},
        {CmdCharColor, FALSE, nullptr},
        {CmdBackColor, FALSE, nullptr},
    };
    COLORREF next = RGB(10, 20, 30);
    for (const Delivery& d : Deliveries)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(c.command) + (c.confirm ? " confirmed" : " cancelled"));
            Boxes.clear();
            BoxOwners.clear();
            const COLORREF previous = c.command == CmdCharColor ? CharColor : BackColor;
            // Red goes up by one in each case, cancelled ones included, from 11 to 18 over the
            // eight. Each answer is thus a new colour, and one left over from the case before
            // cannot pass for it.
            ColorAnswer = next = RGB(GetRValue(next) + 1, 20, 30);
            ConfirmAnswer = c.confirm;
            Command(d.message, c.command);
            HDC dc = GetDC(Clock);
            const COLORREF inContext = c.command == CmdCharColor ? GetTextColor(dc) : GetBkColor(dc);
            ReleaseDC(Clock, dc);
            const COLORREF inUse = c.command == CmdCharColor ? CharColor : BackColor;
            // A failed save does not undo the choice: a confirmed colour is in use although the
            // file does not have it. A cancelled one leaves the previous colour, and the context
            // must agree in both cases.
            EXPECT_EQ(inUse, c.confirm ? next : previous);
            EXPECT_EQ(inContext, inUse);
            if (!c.message) {
                EXPECT_TRUE(Boxes.empty());
                continue;
            }
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, std::string(c.message) + "\r\n\n" + Path() + ": the file is read-only.");
            EXPECT_EQ(Boxes[0].Title, "Tavrin");
            EXPECT_EQ(Boxes[0].Style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
            EXPECT_EQ(BoxOwners[0], Clock);
        }
    EXPECT_EQ(ReadSettings(), file);
}

// A settings file that could not be used at start: the choices apply but are not saved,
// while the frame is still written.
TEST_F(MenuCommandTest, WithoutUsableSettingsOnlyTheFrameIsWritten) {
    WriteSettings("[Choice]\r\nCharGrn=100\r\n");  // no events, and read-only at start
    ASSERT_TRUE(SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_READONLY));
    Start();
    ASSERT_EQ(SettingsUsable, 0);
    ASSERT_EQ(Boxes.size(), 1u);  // the warning at start
    Boxes.clear();
    // The file can be written from here on, so when the choices below leave it unchanged, that
    // comes from the state found at the start and not from the file's attribute.
    ASSERT_TRUE(SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_NORMAL));  // writable again
    const std::string file = ReadSettings();

    RunFontChooser = AnswerFont;
    RunColorChooser = AnswerColor;
    FontAnswer = {};
    std::wcscpy(FontAnswer.lfFaceName, L"Courier New");
    FontAnswer.lfHeight = -20;
    const HFONT font = ClockFont;
    Command(WM_COMMAND, CmdFont);
    ColorAnswer = RGB(1, 2, 3);
    Command(WM_SYSCOMMAND, CmdCharColor);
    ColorAnswer = RGB(4, 5, 6);
    Command(WM_COMMAND, CmdBackColor);
    EXPECT_NE(ClockFont, font);
    EXPECT_STREQ(FontDescription.lfFaceName, "Courier New");
    EXPECT_EQ(CharColor, RGB(1, 2, 3));
    EXPECT_EQ(BackColor, RGB(4, 5, 6));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(ReadSettings(), file);

    Command(WM_SYSCOMMAND, CmdNoborder);
    EXPECT_EQ(Value("Choice", "Noborder"), "1");
    // The green chosen above was 2. The file still has its own 100, so writing the frame did not
    // bring the other settings along.
    EXPECT_EQ(Value("Choice", "CharGrn"), "100");
    for (const char* key : {"FontFace", "FontHeight", "CharRed", "BackRed", "CustColor00", "Pos", "Event"})
        EXPECT_EQ(Value("Choice", key), "<missing>") << key;
    EXPECT_EQ(Value("Event0", "Name"), "<missing>");
}

// ---- Noborder ----

TEST_F(MenuCommandTest, NoborderDropsTheFrameAndGivesItBack) {
    WriteSettings(Events(1));
    Start();
    const int frameWidth = 2 * GetSystemMetrics(SM_CXDLGFRAME), frameHeight = 2 * GetSystemMetrics(SM_CYDLGFRAME);
    // The third case sends the id with its low four bits set, as the system may do for a system
    // command, and it must act like the plain id.
    struct Case {
        UINT message;
        WPARAM lowBits;  // the dispatch ignores the low four bits of the id
    } cases[] = {{WM_SYSCOMMAND, 0}, {WM_COMMAND, 0}, {WM_SYSCOMMAND, 0xf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " low bits " + std::to_string(c.lowBits));
        // Round 0 takes the frame away and round 1 puts it back, so each case begins with a framed
        // window.
        for (int round = 0; round < 2; ++round) {
            const bool framed = round == 1;  // after this switch
            const RECT before = Outer();
            RECT client;
            GetClientRect(Clock, &client);
            SendMessageA(Clock, c.message, CmdNoborder | c.lowBits, 0);
            EXPECT_EQ((GetWindowLongA(Clock, GWL_STYLE) & WS_DLGFRAME) != 0, framed);
            EXPECT_EQ(NoborderFlag, framed ? 0 : 1);
            EXPECT_EQ(Checked(CmdNoborder), !framed);
            EXPECT_EQ(Value("Choice", "Noborder"), framed ? "0" : "1");
            // The command leaves the new size to the next paint, so the outer rectangle is read
            // after the Pump.
            EXPECT_EQ(LayoutTextLength, 0);
            Pump();
            const RECT after = Outer();
            // The window shrinks by both frames when they go and grows by the same amount when
            // they return. The client area, compared below, stays as it was.
            const int sign = framed ? 1 : -1;
            EXPECT_EQ(after.right - after.left, before.right - before.left + sign * frameWidth);
            EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + sign * frameHeight);
            EXPECT_EQ(after.left, WindowPos.x);
            EXPECT_EQ(after.top, WindowPos.y);
            RECT now;
            GetClientRect(Clock, &now);
            EXPECT_EQ(now.right, client.right) << "the face keeps its size";
            EXPECT_EQ(now.bottom, client.bottom);
        }
    }
}

// ---- About ----

// The paragraphs of a text, as "\r\n\n" separates them.
std::vector<std::string> Paragraphs(const std::string& text) {
    // The separator is three characters long, hence the step of 3: for "A\r\n\nB" it is found at 1
    // and the next part starts at 4. A text without one is a single part, and a separator at the
    // end yields an empty last part.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n\n", start)) != std::string::npos; start = at + 3)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST_F(MenuCommandTest, AboutNamesTheProgramAndTheVersionOfItsVersionRecord) {
    WriteSettings(Events(1));
    Start();
    const std::string file = ReadSettings();
    const std::string version = ResourceFileVersion();
    EXPECT_EQ(version, TAVRIN_VERSION_STRING);
    for (const Delivery& d : Deliveries) {
        SCOPED_TRACE(d.name);
        Boxes.clear();
        BoxOwners.clear();
        Command(d.message, CmdAbout);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Title, "Tavrin");
        EXPECT_EQ(Boxes[0].Style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
        EXPECT_EQ(BoxOwners[0], Clock);
        const std::vector<std::string> paragraphs = Paragraphs(Boxes[0].Text);
        ASSERT_EQ(paragraphs.size(), 3u) << Boxes[0].Text;
        for (const std::string& p : paragraphs) {
            EXPECT_FALSE(p.empty());
            // A line break of another form inside a paragraph would not have been split off, and
            // is caught here.
            EXPECT_EQ(p.find_first_of("\r\n"), std::string::npos) << p;
        }
        EXPECT_EQ(paragraphs[0].find("Tavrin"), 0u) << paragraphs[0];
        // The version has to stand as a word of its own, with a blank on both sides: "1.2" is not
        // found in "1.20". The added blank lets it also be the paragraph's last word.
        EXPECT_NE((paragraphs[0] + " ").find(" " + version + " "), std::string::npos) << paragraphs[0];
    }
    EXPECT_EQ(ReadSettings(), file);
}

// ---- Drawing objects ----

TEST_F(MenuCommandTest, AHundredFontAndColourChangesLeaveNoDrawingObjectBehind) {
    // Counted before the start, so that the last line can require the clock to give back all that
    // it took.
    const int before = LiveGdiObjects();
    WriteSettings(Events(1));
    Start();
    const int running = LiveGdiObjects();
    EXPECT_EQ(running, before + 2);  // the class brush and the font
    RunFontChooser = AnswerFont;
    RunColorChooser = AnswerColor;
    for (int i = 0; i < 100; ++i) {
        const Delivery& d = Deliveries[i % 2];
        FontAnswer = {};
        // Face, height and slant change with different periods, three, twenty and two, so
        // successive fonts differ. The heights run from -10 to -29.
        std::wcscpy(FontAnswer.lfFaceName, i % 3 ? L"Courier New" : L"Times New Roman");
        FontAnswer.lfHeight = -(10 + i % 20);
        FontAnswer.lfItalic = i % 2;
        // Zero and the multiples of seven up to 98 are cancelled, fifteen rounds in all. In those
        // rounds the font and brush stay in use, so their deletion is not expected.
        ConfirmAnswer = i % 7 != 0;  // now and then a cancelled choice
        const HGDIOBJ font = ClockFont;
        Command(d.message, CmdFont);
        if (ConfirmAnswer) {
            ASSERT_EQ(GetObjectType(font), 0u) << "the replaced font is deleted";
        }
        ColorAnswer = RGB(i, 255 - i, 2 * i);
        Command(d.message, CmdCharColor);
        // The handle is taken before the command replaces the class brush, because afterwards the
        // class no longer leads to the old one.
        const HGDIOBJ brush = reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(Clock, GCLP_HBRBACKGROUND));
        Command(d.message, CmdBackColor);
        if (ConfirmAnswer) {
            ASSERT_EQ(GetObjectType(brush), 0u) << "the replaced brush is deleted";
        }
        ++FakeNow;
        Tick();
        UpdateWindow(Clock);
        // Checked after each round, past a tick and a repaint, so a leak is reported with the
        // number of the change that caused it, and one made while drawing is found too.
        ASSERT_EQ(LiveGdiObjects(), running) << "after change " << i;
    }
    Close();
    EXPECT_EQ(LiveGdiObjects(), before);
}

}  // namespace
