// Drives the Events dialog as a user would, through the window menu's Events command.
#include "clock_fixture.h"
#include "events_box_fit.h"
#include "events_dialog.h"
#include "zone.h"
#include <cstring>
#include <functional>
#include <iterator>
#include <map>

namespace {

// The open dialog, as a script step sees it.
struct EventsBox {
    HWND Dialog;

    HWND Item(int id) const { return GetDlgItem(Dialog, id); }
    HWND Names() const { return Item(IdEventNameList); }
    HWND Editor() const { return GetDlgItem(Names(), IdNameEditor); }
    int Count(int id) const { return static_cast<int>(SendMessageA(Item(id), LB_GETCOUNT, 0, 0)); }
    int Top(int id) const { return static_cast<int>(SendMessageA(Item(id), LB_GETTOPINDEX, 0, 0)); }
    int Selected() const { return static_cast<int>(SendMessageA(Names(), LB_GETCURSEL, 0, 0)); }
    // A row's text in UTF-8.
    std::string Text(int id, int row) const {
        wchar_t text[128] = L"";
        if (SendMessageW(Item(id), LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) < LRESULT(std::size(text)))
            SendMessageW(Item(id), LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
        return Utf8Of(text);
    }
    std::string Shown(int id) const { return Text(id, Top(id)); }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int r = 0; r < Count(IdEventNameList); ++r) rows.push_back(Text(IdEventNameList, r));
        return rows;
    }
    // The eight values the lists show, the zone cut to the width of a TZ field.
    std::vector<std::string> Time() const {
        std::vector<std::string> time;
        for (int id = IdMonthList; id <= IdZoneList; ++id) time.push_back(Shown(id).substr(0, TzWidth - 1));
        return time;
    }
    // A notification or command from a control, as the control itself sends it.
    void Notify(int id, int code) const {
        SendMessageA(Dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
    }
};

using Step = std::function<void(const EventsBox&)>;

// The user's actions.
Step Select(int row) {
    return [row](const EventsBox& box) {
        SendMessageA(box.Names(), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        box.Notify(IdEventNameList, LBN_SELCHANGE);
    };
}
Step DoubleClick(int row) {
    return [row](const EventsBox& box) {
        Select(row)(box);
        box.Notify(IdEventNameList, LBN_DBLCLK);
    };
}
Step Press(int button) {
    return [button](const EventsBox& box) { SendMessageA(box.Item(button), BM_CLICK, 0, 0); };
}
// Clicks on a value list's scroll bar: up shows larger values, down smaller ones. The
// list sends no notification for it.
Step Scroll(int list, int lines) {
    return [list, lines](const EventsBox& box) {
        for (int i = 0; i < (lines < 0 ? -lines : lines); ++i)
            SendMessageA(box.Item(list), WM_VSCROLL, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    };
}
// Replaces the editor's text by typing: everything selected, then each UTF-16 unit of the
// UTF-8 text, as the platform delivers a typed character (a pair as two messages).
Step Type(const std::string& text) {
    return [text](const EventsBox& box) {
        HWND editor = box.Editor();
        ASSERT_NE(editor, nullptr) << "no name editor to type into";
        SendMessageW(editor, EM_SETSEL, 0, -1);
        SendMessageW(editor, WM_CHAR, VK_BACK, 1);
        for (const wchar_t unit : WideOf(text)) SendMessageW(editor, WM_CHAR, unit, 1);
    };
}
// A key pressed and released where the focus is; the dialog's modal loop reads it.
Step Key(UINT key) {
    return [key](const EventsBox&) {
        HWND focus = GetFocus();
        PostMessageA(focus, WM_KEYDOWN, key, 1);
        PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
    };
}
// The platform's messages of a double click on a row.
Step MouseDoubleClick(int row) {
    return [row](const EventsBox& box) {
        RECT r;
        SendMessageA(box.Names(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM(r.left + 4, r.top + 2);
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
            PostMessageA(box.Names(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    };
}
// Enter and Escape, as the dialog manager turns them into commands.
Step Enter() { return [](const EventsBox& box) { box.Notify(IDOK, BN_CLICKED); }; }
Step Escape() { return [](const EventsBox& box) { box.Notify(IDCANCEL, BN_CLICKED); }; }
// The close box of the caption.
Step CloseBox() {
    return [](const EventsBox& box) { SendMessageA(box.Dialog, WM_SYSCOMMAND, SC_CLOSE, 0); };
}
Step Ok() { return Press(IDOK); }
Step Cancel() { return Press(IDCANCEL); }

// Renames row i to names[i], for each name in turn: select, Edit, type, Enter.
std::vector<Step> RenameRows(const std::vector<std::string>& names) {
    std::vector<Step> steps;
    for (size_t i = 0; i < names.size(); ++i) {
        steps.push_back(Select(static_cast<int>(i)));
        steps.push_back(Press(IdEdit));
        steps.push_back(Type(names[i]));
        steps.push_back(Enter());
    }
    return steps;
}

// The test's own checks between the steps.
Step Check(std::function<void(const EventsBox&)> check) { return check; }

HWND FindEventsBox() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM result) -> BOOL {
            char cls[16] = "", caption[16] = "";
            GetClassNameA(hwnd, cls, sizeof cls);
            GetWindowTextA(hwnd, caption, sizeof caption);
            if (std::strcmp(cls, "#32770") != 0 || std::strcmp(caption, "Events") != 0) return TRUE;
            *reinterpret_cast<HWND*>(result) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The script being played: one step per tick of a thread timer, which the dialog's own
// modal loop dispatches, so that every step sees the dialog as the platform left it.
struct Player {
    std::vector<Step> Steps;
    size_t Next = 0;
    bool Opened = false;
    bool Busy = false;
};
Player* Playing = nullptr;

void CALLBACK PlayNextStep(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = Playing ? FindEventsBox() : nullptr;
    if (!dialog || Playing->Busy || !IsWindowVisible(dialog)) return;
    Playing->Opened = true;
    if (Playing->Next == Playing->Steps.size()) {
        ADD_FAILURE() << "the dialog is still open after the script's last step";
        EndDialog(dialog, -1);
        return;
    }
    Playing->Busy = true;
    Playing->Steps[Playing->Next++](EventsBox{dialog});
    Playing->Busy = false;
}

// Boxes with their owners; the fixture's recorder answers them.
std::vector<HWND> BoxOwners;
int RecordBoxAndOwner(HWND owner, const char* text, const char* title, UINT style) {
    BoxOwners.push_back(owner);
    return RecordBox(owner, text, title, style);
}

// The machine zone that the host's TZ should give: its label, the ZoneList row that shows
// it and the ZoneList's row count, as "label|row|count" in TAVRIN_LOCAL_ZONE.
struct ExpectedZone {
    bool Known = false;
    std::string Label;
    int Row = -1, Rows = 0;
};
ExpectedZone HostZone() {
    char text[128] = "";
    ExpectedZone zone;
    if (!GetEnvironmentVariableA("TAVRIN_LOCAL_ZONE", text, sizeof text)) return zone;
    const std::string s = text;
    const size_t bar = s.find('|'), bar2 = s.find('|', bar + 1);
    if (bar == std::string::npos || bar2 == std::string::npos) return zone;
    zone.Known = true;
    zone.Label = s.substr(0, bar);
    zone.Row = std::stoi(s.substr(bar + 1));
    zone.Rows = std::stoi(s.substr(bar2 + 1));
    return zone;
}

std::string Two(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Event i of a sample list, its fields unlike those of its neighbours.
struct Sample {
    std::string Name, Month, Day, Year, Hour, Min, Sec, AmPm, TZ;
    std::vector<std::string> Time() const { return {Month, Day, Year, Hour, Min, Sec, AmPm, TZ}; }
};
Sample SampleEvent(int i) {
    static const char* const ampm[3] = {"am", "pm", "24"};
    return {"E" + std::to_string(i), MonthNames[i % 12], Two(i % 28 + 1), std::to_string(1980 + i),
            Two(i % 12 + 1), Two(i * 7 % 60), Two(i * 11 % 60), ampm[i % 3],
            std::string(ZoneTable[i * 5 % ZoneCount].Label).substr(0, TzWidth - 1)};
}
std::string Section(int i, const Sample& e) {
    return "[Event" + std::to_string(i) + "]\r\nName=" + e.Name + "\r\nMonth=" + e.Month + "\r\nDay=" + e.Day +
           "\r\nYear=" + e.Year + "\r\nHour=" + e.Hour + "\r\nMin=" + e.Min + "\r\nSec=" + e.Sec +
           "\r\nAmPm=" + e.AmPm + "\r\nTZ=" + e.TZ + "\r\n";
}
// A settings file with n sample events, the current one saved.
std::string Samples(int n, int current = 0) {
    std::string text = "[Choice]\r\nEvent=" + std::to_string(current) + "\r\n";
    for (int i = 0; i < n; ++i) text += Section(i, SampleEvent(i));
    return text;
}

std::vector<std::string> Fields(const EventRecord& e) {
    return {e.Month, e.Day, e.Year, e.Hour, e.Min, e.Sec, e.AmPm, e.TZ};
}
std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("E" + std::to_string(i));
    return names;
}

// What one control of the dialog needs to show its text whole, and the room it has, in pixels.
struct Room {
    std::string What;
    SIZE Need, Has;
};

// The size of a text drawn on one line in the control's own font; prefix marks ("&") as the
// control itself takes them when `format` leaves them on.
SIZE TextSize(HWND control, const std::string& text, UINT format) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT r = {0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | format);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

// Every child control of the dialog with its need and its room. A label needs its text; a
// push button its text inside the raised edge and the focus frame (two edges a side); a
// group box its caption and half a line either side. A value list needs its widest row (the
// value it shows once scrolled there) and a pixel of indent, beside its scroll bar, which
// the client area leaves out; one whose rows scroll sideways needs them within its scrolling
// width instead. Every list needs one row's height.
std::vector<Room> Rooms(HWND dialog) {
    std::vector<Room> rooms;
    const int edge = GetSystemMetrics(SM_CXEDGE);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "", text[128] = "";
        GetClassNameA(c, cls, sizeof cls);
        GetWindowTextA(c, text, sizeof text);
        RECT client;
        GetClientRect(c, &client);
        const LONG style = GetWindowLongA(c, GWL_STYLE);
        Room room = {std::to_string(GetDlgCtrlID(c)) + " " + cls + " \"" + text + "\"", {0, 0}, {client.right, client.bottom}};
        if (lstrcmpiA(cls, "Static") == 0) {
            room.Need = TextSize(c, text, 0);
        } else if (lstrcmpiA(cls, "Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX) {
            room.Need = TextSize(c, text, 0);
            room.Need.cx += room.Need.cy;
        } else if (lstrcmpiA(cls, "Button") == 0) {
            room.Need = TextSize(c, text, 0);
            room.Need.cx += 4 * edge;
        } else if (lstrcmpiA(cls, "ListBox") == 0) {
            room.Need.cy = static_cast<LONG>(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0));
            if (GetDlgCtrlID(c) == IdEventNameList) {
                rooms.push_back(room);
                continue;
            }
            if (style & WS_HSCROLL) room.Has.cx = static_cast<LONG>(SendMessageA(c, LB_GETHORIZONTALEXTENT, 0, 0));
            const int rows = static_cast<int>(SendMessageA(c, LB_GETCOUNT, 0, 0));
            for (int r = 0; r < rows; ++r) {
                char row[128] = "";
                if (SendMessageA(c, LB_GETTEXTLEN, static_cast<WPARAM>(r), 0) >= LRESULT(sizeof row)) continue;
                SendMessageA(c, LB_GETTEXT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(row));
                room.Need.cx = std::max(room.Need.cx, TextSize(c, row, DT_NOPREFIX).cx + 1);
            }
        }
        rooms.push_back(room);
    }
    return rooms;
}

class EventsDialogTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        ShowMessageBox = RecordBoxAndOwner;
        BoxOwners.clear();
    }
    void TearDown() override {
        EventBlockAllocator = SavedAllocator;
        MachineZoneSource = SavedZoneSource;
        ClockTest::TearDown();
    }

    // Chooses Events in the window menu and plays the steps in the dialog; the last step
    // should end it.
    void RunEvents(std::vector<Step> steps) {
        Player player;
        player.Steps = std::move(steps);
        Playing = &player;
        const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, PlayNextStep);
        SendMessageA(Clock, WM_SYSCOMMAND, CmdEvents, 0);
        KillTimer(nullptr, timer);
        Playing = nullptr;
        EXPECT_TRUE(player.Opened) << "the Events dialog did not open";
        EXPECT_EQ(player.Next, player.Steps.size()) << "the dialog ended before the script did";
        EXPECT_EQ(WorkingList, nullptr) << "the working list outlived the dialog";
    }

    std::vector<std::string> ListNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < EventCapacity && EventList[i].Name[0] != '\0'; ++i) names.push_back(EventList[i].Name);
        return names;
    }

    void* (*const SavedAllocator)(unsigned long) = EventBlockAllocator;
    MachineZone (*const SavedZoneSource)() = MachineZoneSource;
};

TEST_F(EventsDialogTest, OpensOverTheClockOnTheCurrentEventWithAllValueRows) {
    WriteSettings(Samples(3, 1));
    Start();
    RunEvents({
        Check([&](const EventsBox& box) {
            EXPECT_EQ(GetWindow(box.Dialog, GW_OWNER), Clock);
            EXPECT_FALSE(IsWindowEnabled(Clock)) << "the owner is disabled while the dialog is open";
            // 262 x 148 dialog units, placed 40 units below the top left of the clock's client
            // area. In the shell dialog font "Move Down" lacks a few pixels, so the fit widens
            // the dialog by less than two units; nothing else needs to grow.
            RECT size = {0, 0, 262, 148}, place = {0, 40, 0, 0}, slack = {0, 0, 2, 0}, client;
            MapDialogRect(box.Dialog, &size);
            MapDialogRect(box.Dialog, &place);
            MapDialogRect(box.Dialog, &slack);
            GetClientRect(box.Dialog, &client);
            EXPECT_GE(client.right, size.right);
            EXPECT_LT(client.right, size.right + slack.right);
            EXPECT_EQ(client.bottom, size.bottom);
            POINT origin = {0, 0};
            ClientToScreen(box.Dialog, &origin);
            const POINT corner = ClientToScreenPoint(0, 0);
            EXPECT_EQ(origin.x, corner.x);
            EXPECT_EQ(origin.y, corner.y + place.top);

            EXPECT_EQ(box.Rows(), Names(3));
            EXPECT_EQ(box.Selected(), 1);
            EXPECT_EQ(GetFocus(), box.Names());
            EXPECT_EQ(box.Time(), SampleEvent(1).Time());
            EXPECT_EQ(WorkingList[3].Name[0], '\0');

            // Each value list's first and last rows and how many, largest values first.
            struct Rows {
                int list;
                const char *first, *last;
                int count;
            } rows[] = {{IdMonthList, "Dec", "Jan", 12},  {IdDayList, "31", "01", 31},
                        {IdYearList, "2035", "1971", 65}, {IdHourList, "23", "00", 24},
                        {IdMinuteList, "59", "00", 60},   {IdSecondList, "59", "00", 60},
                        {IdAmPmList, "pm", "am", 3}};
            for (const Rows& r : rows) {
                SCOPED_TRACE(r.list);
                EXPECT_EQ(box.Text(r.list, 0), r.first);
                EXPECT_EQ(box.Text(r.list, box.Count(r.list) - 1), r.last);
                EXPECT_EQ(box.Count(r.list), r.count);
            }
            EXPECT_EQ(box.Text(IdMonthList, 10), "Feb");
            EXPECT_EQ(box.Text(IdAmPmList, 1), "24");
            // The zone rows, less the machine zone's own, in reverse table order.
            std::vector<std::string> zones, table;
            for (int r = 0; r < box.Count(IdZoneList); ++r)
                if (box.Text(IdZoneList, r) != LocalZoneLabel) zones.push_back(box.Text(IdZoneList, r));
            for (int i = ZoneCount - 1; i >= 0; --i) table.push_back(ZoneTable[i].Label);
            EXPECT_EQ(zones, table);
        }),
        Cancel(),
    });
    EXPECT_TRUE(IsWindowEnabled(Clock));
    EXPECT_TRUE(Boxes.empty());
}

// Typing in the name editor, then Enter or Escape, after Edit on row 1 or after Add.
TEST_F(EventsDialogTest, EditAndAddEndWithEnterOrEscapeOnATypedOrEmptyName) {
    struct Case {
        const char* story;
        int events, button;
        const char* typed;
        Step end;
        std::vector<std::string> rows;
        int selected, top;
    } cases[] = {
        {"rename", 3, IdEdit, "Party", Enter(), {"E0", "Party", "E2"}, 1, 0},
        {"clear to remove", 3, IdEdit, "", Enter(), {"E0", "E2"}, 1, 0},
        {"clear the only event", 1, IdEdit, "", Enter(), {"E0"}, 0, 0},
        {"rename, then escape", 3, IdEdit, "Party", Escape(), {"E0", "E1", "E2"}, 1, 0},
        {"clear, then escape", 3, IdEdit, "", Escape(), {"E0", "E1", "E2"}, 1, 0},
        {"rename, then the close box", 3, IdEdit, "Party", CloseBox(), {"E0", "E1", "E2"}, 1, 0},
        {"add", 3, IdAdd, "Party", Enter(), {"E0", "E1", "E2", "Party"}, 3, 0},
        {"add an empty name", 3, IdAdd, "", Enter(), {"E0", "E1", "E2"}, 2, 0},
        {"add, then escape", 3, IdAdd, "Party", Escape(), {"E0", "E1", "E2"}, 2, 0},
        {"add nothing, then escape", 3, IdAdd, "", Escape(), {"E0", "E1", "E2"}, 2, 0},
        // The former last row is brought to the bottom of the eight rows in view.
        {"add to a long list, then escape", 20, IdAdd, "Party", Escape(), Names(20), 19, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        WriteSettings(Samples(c.events));
        Start();
        const int row = c.events > 1 ? 1 : 0;
        RunEvents({
            Select(row),
            Press(c.button),
            Check([&](const EventsBox& box) { EXPECT_EQ(GetFocus(), box.Editor()); }),
            Type(c.typed),
            c.end,
            Check([&](const EventsBox& box) {
                EXPECT_EQ(box.Editor(), nullptr);
                EXPECT_EQ(GetFocus(), box.Names());
                EXPECT_EQ(box.Rows(), c.rows);
                EXPECT_EQ(box.Selected(), c.selected);
                EXPECT_EQ(box.Top(IdEventNameList), c.top);
                for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_STREQ(WorkingList[i].Name, c.rows[i].c_str()) << i;
                EXPECT_EQ(WorkingList[c.rows.size()].Name[0], '\0');
            }),
            Ok(),
        });
        EXPECT_EQ(ListNames(), c.rows);
        EXPECT_EQ(CurrentEvent, c.selected);
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

TEST_F(EventsDialogTest, TheNameEditorLiesOverItsRowAndTakesFiftyCharacters) {
    WriteSettings(Samples(3));
    Start();
    const std::string fifty(50, 'x');
    RunEvents({
        Select(2),
        Press(IdEdit),
        Check([&](const EventsBox& box) {
            HWND editor = box.Editor();
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(GetParent(editor), box.Names());
            RECT row, placed;
            SendMessageA(box.Names(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
            GetWindowRect(editor, &placed);
            MapWindowPoints(nullptr, box.Names(), reinterpret_cast<POINT*>(&placed), 2);
            EXPECT_TRUE(EqualRect(&row, &placed));
            EXPECT_EQ(WindowText(editor), "E2") << "editing starts from the row's name";
        }),
        Type(fifty + "y"),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(WindowText(box.Editor()), fifty) << "the 51st character is refused";
        }),
        Key(VK_RETURN),
        Check([&](const EventsBox& box) { EXPECT_EQ(box.Text(IdEventNameList, 2), fifty); }),
        Ok(),
    });
    EXPECT_EQ(EventList[2].Name, fifty);
    EXPECT_EQ(Value("Event2", "Name"), fifty);
}

TEST_F(EventsDialogTest, AddGivesTheDefaultTimeUntilTheListIsFull) {
    WriteSettings(Samples(48, 5));
    Start();
    const ExpectedZone zone = HostZone();
    if (!zone.Known) GTEST_SKIP() << "TAVRIN_LOCAL_ZONE does not say what the host's zone shows";
    const std::vector<std::string> defaults = {"Jan", "01", "2006", "12", "00", "00", "am",
                                               zone.Label.substr(0, TzWidth - 1)};
    std::string scrolledYear;
    RunEvents({
        Press(IdAdd),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Count(IdEventNameList), 49);
            EXPECT_EQ(box.Selected(), 48);
            EXPECT_EQ(box.Time(), defaults);
            EXPECT_EQ(box.Top(IdZoneList), zone.Row);
        }),
        Type("Forty-nine"),
        Enter(),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Text(IdEventNameList, 48), "Forty-nine");
            EXPECT_EQ(box.Selected(), 48);
            EXPECT_EQ(box.Time(), defaults);
            EXPECT_EQ(Fields(WorkingList[48]), defaults) << "the end of editing stores the default time";
        }),
        // With the focus on a button, a year changed by the scroll bar reaches the record
        // only through the store that Add makes before it finds the list full.
        Press(IdMoveDown),
        Scroll(IdYearList, 3),
        Check([&](const EventsBox& box) { scrolledYear = box.Shown(IdYearList); }),
        Press(IdAdd),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Count(IdEventNameList), 49);
            EXPECT_EQ(box.Editor(), nullptr);
            EXPECT_STREQ(WorkingList[48].Year, "2009");
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, "Can't Add: The list is full.");
            EXPECT_EQ(Boxes[0].Title, "Tavrin");
            EXPECT_EQ(Boxes[0].Style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
            EXPECT_EQ(BoxOwners[0], box.Dialog);
        }),
        Ok(),
    });
    EXPECT_EQ(scrolledYear, "2009");
    EXPECT_EQ(CurrentEvent, 48);
    EXPECT_EQ(Title(), "Forty-nine Tavrin");
    EXPECT_EQ(Value("Event48", "Name"), "Forty-nine");
    EXPECT_EQ(Value("Event48", "Year"), "2009");
    EXPECT_EQ(Value("Event48", "TZ"), zone.Label.substr(0, TzWidth - 1));
    EXPECT_EQ(Value("Choice", "Event"), "48");
}

TEST_F(EventsDialogTest, RemoveSelectsTheRowThatTakesThePlaceOrTheNewLastRow) {
    struct Case {
        int events, row;
        int selected, top;
    } cases[] = {{5, 2, 2, 0}, {5, 0, 0, 0}, {5, 4, 3, 0}, {20, 19, 18, 11}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " of " + std::to_string(c.events));
        WriteSettings(Samples(c.events));
        Start();
        std::vector<std::string> rows = Names(c.events);
        std::vector<std::string> shown = SampleEvent(c.row).Time();
        if (c.events > 1) {
            rows.erase(rows.begin() + c.row);
            shown = SampleEvent(c.row + (c.row < c.events - 1 ? 1 : -1)).Time();
        }
        RunEvents({
            Select(c.row),
            Press(IdRemove),
            Check([&](const EventsBox& box) {
                EXPECT_EQ(box.Rows(), rows);
                EXPECT_EQ(box.Selected(), c.selected);
                EXPECT_EQ(box.Top(IdEventNameList), c.top);
                EXPECT_EQ(box.Time(), shown);
                EXPECT_EQ(WorkingList[rows.size()].Name[0], '\0');
                for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(box.Text(IdEventNameList, int(i)), WorkingList[i].Name);
            }),
            Ok(),
        });
        EXPECT_EQ(ListNames(), rows);
        EXPECT_EQ(CurrentEvent, c.selected);
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

TEST_F(EventsDialogTest, MovesCarryTheEventWithAValueChangedJustBefore) {
    WriteSettings(Samples(5));
    Start();
    Sample e3 = SampleEvent(3), e4 = SampleEvent(4);
    e4.Day = Two(std::stoi(e4.Day) + 2);  // scrolled up twice
    e3.Hour = Two(std::stoi(e3.Hour) - 1);
    RunEvents({
        Select(4),
        Press(IdMoveUp),  // the button keeps the focus from here on
        Scroll(IdDayList, 2),
        Press(IdMoveUp),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Rows(), (std::vector<std::string>{"E0", "E1", "E4", "E2", "E3"}));
            EXPECT_EQ(box.Selected(), 2);
            EXPECT_EQ(box.Time(), e4.Time());
        }),
        Select(4),
        Scroll(IdHourList, -1),
        Press(IdMoveDown),  // already the last row: nothing moves
        Select(0),          // the change of row stores the hour
        Press(IdMoveUp),  // already the first row
        Press(IdMoveDown),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Rows(), (std::vector<std::string>{"E1", "E0", "E4", "E2", "E3"}));
            EXPECT_EQ(box.Selected(), 1);
            EXPECT_EQ(box.Time(), SampleEvent(0).Time());
            EXPECT_EQ(Fields(WorkingList[4]), e3.Time());
        }),
        Ok(),
    });
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"E1", "E0", "E4", "E2", "E3"}));
    EXPECT_EQ(Fields(EventList[2]), e4.Time());
    EXPECT_EQ(Fields(EventList[4]), e3.Time());
    EXPECT_EQ(Value("Event2", "Day"), e4.Day);
    EXPECT_EQ(CurrentEvent, 1);
}

TEST_F(EventsDialogTest, AValueChangedBeforeAnotherRowIsChosenGoesIntoTheEventShown) {
    WriteSettings(Samples(3));
    Start();
    Sample e0 = SampleEvent(0);
    e0.Month = "Mar", e0.Year = "1978", e0.AmPm = "pm";
    RunEvents({
        Scroll(IdMonthList, 2),
        Scroll(IdYearList, -2),
        Scroll(IdAmPmList, 5),  // stops at the first row
        Select(2),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Time(), SampleEvent(2).Time());
            EXPECT_EQ(Fields(WorkingList[0]), e0.Time());
        }),
        Select(0),
        Check([&](const EventsBox& box) { EXPECT_EQ(box.Time(), e0.Time()); }),
        Cancel(),
    });
    EXPECT_EQ(Fields(EventList[0]), SampleEvent(0).Time());
}

// Nothing notifies between a scroll-bar change and a click on OK when a button holds the
// focus; OK still keeps the value.
TEST_F(EventsDialogTest, OkKeepsAValueScrolledJustBefore) {
    WriteSettings(Samples(3, 2));
    Start();
    RunEvents({
        Press(IdMoveDown),
        Scroll(IdMinuteList, 1),
        Ok(),
    });
    EXPECT_EQ(EventList[2].Min, Two(std::stoi(SampleEvent(2).Min) + 1));
    EXPECT_EQ(Value("Event2", "Min"), EventList[2].Min);
}

// The keyboard steps a value list on from the value it shows, also one set with the scroll
// bar, and each step is stored.
TEST_F(EventsDialogTest, TheArrowKeysStepAValueListFromTheValueShown) {
    WriteSettings(Samples(3, 1));
    Start();
    const Sample e1 = SampleEvent(1), e2 = SampleEvent(2);
    std::vector<std::string> e1Time = e1.Time(), e2Time = e2.Time();
    e1Time[2] = std::to_string(std::stoi(e1.Year) + 2);
    e2Time[0] = MonthNames[3], e2Time[3] = Two(std::stoi(e2.Hour) - 1);
    RunEvents({
        Scroll(IdYearList, 3),
        Check([](const EventsBox& box) { SetFocus(box.Item(IdYearList)); }),  // as Tab would
        Key(VK_DOWN),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Shown(IdYearList), e1Time[2]);
            EXPECT_EQ(Fields(WorkingList[1]), e1Time) << "stored at once";
        }),
        Select(2),
        Check([](const EventsBox& box) { SetFocus(box.Item(IdHourList)); }),
        Key(VK_DOWN),
        Check([](const EventsBox& box) { SetFocus(box.Item(IdMonthList)); }),
        Key(VK_UP),
        Check([&](const EventsBox&) { EXPECT_EQ(Fields(WorkingList[2]), e2Time); }),
        Cancel(),
    });
}

TEST_F(EventsDialogTest, AStoredValueThatNoRowBeginsWithGivesWayToTheRowShown) {
    // E0 holds values that the lists do not hold as written; E1 is ordinary.
    const std::string e0 =
        "[Event0]\r\nName=Odd\r\nMonth=JUN\r\nDay=7\r\nYear=1970\r\nHour=5\r\nMin=0\r\nSec=00\r\nAmPm=PM\r\nTZ=Nowhere\r\n";
    const ExpectedZone zone = HostZone();
    if (!zone.Known) GTEST_SKIP() << "TAVRIN_LOCAL_ZONE does not say what the host's zone shows";
    const std::string local = zone.Label.substr(0, TzWidth - 1);
    struct Case {
        int current;
        std::vector<std::string> stored;  // Odd's fields after the dialog
    } cases[] = {
        // Opened on Odd: each value not found stays on the list's first row, and the store
        // of the opening writes that row at once.
        {0, {"Jun", "31", "2035", "23", "09", "00", "pm", local}},
        // Opened on E1, then Odd chosen: the lists keep E1's values where Odd's are not found.
        {1, {"Jun", SampleEvent(1).Day, SampleEvent(1).Year, SampleEvent(1).Hour, "09", "00", "pm", local}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        WriteSettings("[Choice]\r\nEvent=" + std::to_string(c.current) + "\r\n" + e0 + Section(1, SampleEvent(1)));
        Start();
        RunEvents({
            Select(0),
            Select(1),
            Check([&](const EventsBox&) { EXPECT_EQ(Fields(WorkingList[0]), c.stored); }),
            Ok(),
        });
        EXPECT_EQ(Fields(EventList[0]), c.stored);
        EXPECT_EQ(Fields(EventList[1]), SampleEvent(1).Time());
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

TEST_F(EventsDialogTest, ShowValueFindsTheFirstRowFromTheSecondOnThatBeginsWithTheText) {
    WriteSettings(Samples(1));
    Start();
    RunEvents({
        Check([](const EventsBox& box) {
            const char* const bombay = "(GMT+05:30) Bombay, Calcutta, Madras, New Delhi, Colombo";
            struct Case {
                int list;
                const char *from, *text;
                bool found;
                const char* shown;
            } cases[] = {
                {IdDayList, "01", "3", true, "30"},  // the first row is searched last
                {IdDayList, "01", "31", true, "31"},
                {IdDayList, "12", "7", false, "12"},  // not found: the list stays where it was
                {IdYearList, "1971", "20", true, "2034"},
                {IdMonthList, "Jan", "dEC", true, "Dec"},
                {IdAmPmList, "am", "P", true, "pm"},
                {IdZoneList, "(GMT) Monrovia", "(gmt+05:30", true, bombay},
                {IdZoneList, "(GMT+05:30)", "(GMT+05:30) Bombay, Calcutta, Madras, New Delhi, Colombo, Male", false,
                 bombay},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.text);
                ASSERT_TRUE(ShowValue(box.Item(c.list), c.from));
                EXPECT_EQ(ShowValue(box.Item(c.list), c.text), c.found);
                EXPECT_EQ(box.Shown(c.list), c.shown);
            }
        }),
        Cancel(),
    });
}

// How the machine's own zone shows in the zone list, for zones that the host cannot give.
TEST_F(EventsDialogTest, TheLocalZoneLabelTakesATableLabelOrTheOffsetAndItsRowKeepsTheCodeOrder) {
    WriteSettings("[Event0]\r\nName=Here\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\n"
                  "AmPm=24\r\nTZ=Local (GMT-05:0\r\n");
    Start();
    static MachineZone faked;
    MachineZoneSource = [] { return faked; };
    const ZoneTransitionDate usOldStart = {0, 4, 0, 1, 2}, usOldEnd = {0, 10, 0, 5, 2};
    const ZoneTransitionDate north = {0, 3, 0, 2, 2}, south = {0, 4, 0, 1, 3};
    struct Case {
        const char* story;
        MachineZone zone;
        const char* label;
        int row, rows;
        const char* above;  // the row above the label's, or null
    } cases[] = {
        {"the table's Eastern zone", {MachineZoneWithDaylight, 300, usOldStart, usOldEnd}, "(GMT-05:00) Eas", 11, 49,
         "(GMT-06:00) Saskatchewan"},
        {"no daylight time", {MachineZoneNoDaylight, -330, {}, {}}, "(GMT-05:00) Eas", 11, 49, nullptr},
        {"unreadable", {MachineZoneUnreadable, 0, {}, {}}, "(GMT-05:00) Eas", 11, 49, nullptr},
        {"3:30 west", {MachineZoneWithDaylight, 210, north, usOldEnd}, "Local (GMT-03:30)", 16, 50,
         "(GMT-03:30) Newfoundland"},
        {"Greenwich, other rules", {MachineZoneWithDaylight, 0, north, usOldEnd}, "Local (GMT-00:00)", 23, 50,
         "(GMT-01:00) std"},
        {"9:30 east", {MachineZoneWithDaylight, -570, north, south}, "Local (GMT+09:30)", 41, 50,
         "(GMT+09:00) Tokyo, Osaka, Sapporo, Seoul, Yakutsk"},
        {"13 east", {MachineZoneWithDaylight, -780, north, south}, "Local (GMT+13:00)", 49, 50,
         "(GMT+12:00) Kamchatka, Marshall Is."},
        {"12 west with daylight time", {MachineZoneWithDaylight, 720, north, usOldEnd}, "Local (GMT-12:00)", 0, 50,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        faked = c.zone;
        RunEvents({
            Check([&](const EventsBox& box) {
                EXPECT_STREQ(LocalZoneLabel, c.label);
                EXPECT_EQ(box.Count(IdZoneList), c.rows);
                // Here's TZ is the cut form of a local label, which no table row begins with:
                // the row of the machine's label is shown.
                EXPECT_EQ(box.Top(IdZoneList), c.row);
                EXPECT_EQ(box.Shown(IdZoneList).substr(0, 15), std::string(c.label).substr(0, 15));
                if (c.above) {
                    EXPECT_EQ(box.Text(IdZoneList, c.row - 1), c.above);
                }
            }),
            Cancel(),
        });
    }
}

// The zone that Wine reads from the host's TZ (set per test run) gives the label, the row
// and the row count that TAVRIN_LOCAL_ZONE names; Add gives new events that zone.
TEST_F(EventsDialogTest, TheMachineZoneOfTheHostShowsAsItsLabelAndNewEventsTakeIt) {
    const ExpectedZone zone = HostZone();
    if (!zone.Known) GTEST_SKIP() << "TAVRIN_LOCAL_ZONE does not say what the host's zone shows";
    const MachineZone read = ReadMachineZone();
    char tz[64] = "";
    GetEnvironmentVariableA("TZ", tz, sizeof tz);
    SCOPED_TRACE(std::string("TZ=") + tz + ": kind " + std::to_string(read.Kind) + ", bias " +
                 std::to_string(read.Bias) + ", daylight from month " + std::to_string(read.DaylightDate.Month) +
                 " week " + std::to_string(read.DaylightDate.Week) + ", to month " +
                 std::to_string(read.StandardDate.Month) + " week " + std::to_string(read.StandardDate.Week));
    WriteSettings("[Event0]\r\nName=Abroad\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\n"
                  "AmPm=24\r\nTZ=Nowhere\r\n");
    Start();
    RunEvents({
        Check([&](const EventsBox& box) {
            EXPECT_STREQ(LocalZoneLabel, zone.Label.c_str());
            EXPECT_EQ(box.Count(IdZoneList), zone.Rows);
            EXPECT_EQ(box.Top(IdZoneList), zone.Row);
            EXPECT_EQ(box.Shown(IdZoneList).substr(0, zone.Label.size()), zone.Label);
        }),
        Press(IdAdd),
        Type("Home"),
        Enter(),
        Ok(),
    });
    const std::string cut = zone.Label.substr(0, TzWidth - 1);
    EXPECT_STREQ(EventList[0].TZ, cut.c_str()) << "the store of the opening wrote the row shown";
    EXPECT_STREQ(EventList[1].TZ, cut.c_str());
    EXPECT_EQ(Value("Event1", "TZ"), cut);
    EXPECT_EQ(Title(), "Home Tavrin");
}

TEST_F(EventsDialogTest, OkWithAnUnusableSettingsFileChangesOnlyTheClock) {
    Start("no-such-folder\\clock.ini");
    ASSERT_EQ(Boxes.size(), 1u);  // the warning at start
    ASSERT_EQ(SettingsUsable, 0);
    RunEvents({Press(IdAdd), Type("Offline"), Enter(), Ok()});
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{DefaultEvent.Name, "Offline"}));
    EXPECT_EQ(CurrentEvent, 1);
    EXPECT_EQ(Title(), "Offline Tavrin");
    EXPECT_EQ(LayoutTextLength, 0) << "the face is laid out anew";
    Pump();
    EXPECT_NE(LayoutTextLength, 0);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((Folder + "\\*").c_str(), &found);
    int entries = 0;
    if (h != INVALID_HANDLE_VALUE) {
        do entries += found.cFileName[0] != '.';
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
    EXPECT_EQ(entries, 0) << "no file or folder was made";
}

TEST_F(EventsDialogTest, OkWithAReadOnlyFileSaysSoAndKeepsTheNewListInMemory) {
    WriteSettings(Samples(3));
    Start();
    const std::string before = ReadSettings();
    ASSERT_TRUE(SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_READONLY));
    HWND dialog = nullptr;
    RunEvents({
        Select(1),
        Press(IdEdit),
        Type("Kept"),
        Enter(),
        Check([&](const EventsBox& box) { dialog = box.Dialog; }),
        Ok(),
    });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Couldn't save event list.\r\n\n" + Path() + ": the file is read-only.");
    EXPECT_EQ(Boxes[0].Title, "Tavrin");
    EXPECT_EQ(Boxes[0].Style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
    EXPECT_EQ(BoxOwners[0], dialog);
    EXPECT_EQ(ReadSettings(), before);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"E0", "Kept", "E2"}));
    EXPECT_EQ(CurrentEvent, 1);
    EXPECT_EQ(Title(), "Kept Tavrin");
}

TEST_F(EventsDialogTest, CancelEscapeAndTheCloseBoxDropEveryChange) {
    WriteSettings(Samples(6, 4));
    Start();
    const std::string file = ReadSettings();
    const std::vector<char> list(reinterpret_cast<char*>(EventList), reinterpret_cast<char*>(EventList) + EventListBytes);
    const std::string title = Title();
    const int32_t current = CurrentEvent;
    const int32_t target = TargetInstant;
    const Step ends[] = {Cancel(), Escape(), Key(VK_ESCAPE), CloseBox()};
    for (const Step& end : ends) {
        RunEvents({
            Select(1), Press(IdEdit), Type("Renamed"), Enter(),
            Press(IdAdd), Type("Added"), Enter(),
            Select(0), Press(IdRemove),
            Select(3), Press(IdMoveUp), Scroll(IdYearList, 4), Scroll(IdZoneList, -3), Press(IdMoveDown),
            Select(2), Scroll(IdSecondList, 7),
            end,
        });
        EXPECT_EQ(std::memcmp(list.data(), EventList, EventListBytes), 0) << "the event list is untouched";
        EXPECT_EQ(CurrentEvent, current);
        EXPECT_EQ(TargetInstant, target);
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(ReadSettings(), file);
        EXPECT_TRUE(Boxes.empty());
    }
}

// A settings file may hold 50 events, one more than Add makes: the dialog shows all 50, OK
// and Cancel keep them, and the 50th can be chosen, edited and moved like any other.
TEST_F(EventsDialogTest, AListOfFiftyShowsAllFiftyAndKeepsThem) {
    struct Case {
        const char* story;
        int current;
        std::vector<Step> steps;
        int chosen;  // the event current afterwards
    } cases[] = {
        {"OK on the third", 3, {Ok()}, 3},
        {"OK on the fiftieth", 49, {Ok()}, 49},
        {"Enter on the fiftieth", 49, {Enter()}, 49},
        {"Cancel on the fiftieth", 49, {Cancel()}, 49},
        {"Escape on the third", 3, {Escape()}, 3},
        {"the fiftieth chosen", 3, {Select(49), Ok()}, 49},
        {"a double-click on the fiftieth", 0, {MouseDoubleClick(49)}, 49},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.story);
        WriteSettings(Samples(50, c.current));
        Start();
        ASSERT_EQ(CurrentEvent, c.current);
        const std::string file = ReadSettings();
        std::vector<Step> steps = {
            Check([&](const EventsBox& box) {
                EXPECT_EQ(box.Rows(), Names(50));
                EXPECT_EQ(box.Selected(), c.current);
                EXPECT_EQ(box.Time(), SampleEvent(c.current).Time());
            }),
            Press(IdAdd),
            Check([&](const EventsBox& box) {
                EXPECT_EQ(box.Rows(), Names(50)) << "Add refuses a 51st";
                ASSERT_EQ(Boxes.size(), 1u);
                EXPECT_EQ(Boxes[0].Text, "Can't Add: The list is full.");
                EXPECT_EQ(box.Editor(), nullptr);
            }),
        };
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        RunEvents(steps);
        EXPECT_EQ(ListNames(), Names(50));
        EXPECT_EQ(CurrentEvent, c.chosen);
        EXPECT_EQ(Title(), "E" + std::to_string(c.chosen) + " Tavrin");
        EXPECT_EQ(Fields(EventList[49]), SampleEvent(49).Time());
        if (c.chosen == c.current) {
            EXPECT_EQ(ReadSettings(), file) << "nothing changed, so nothing is written";
        }
        EXPECT_EQ(Value("Event49", "Name"), "E49");
        EXPECT_EQ(Value("Choice", "Event"), std::to_string(c.chosen));
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
        Boxes.clear();
    }
}

TEST_F(EventsDialogTest, TheFiftiethIsEditedMovedAndRemovedLikeAnyOtherAndAddStaysAtFortyNine) {
    WriteSettings(Samples(50, 49));
    Start();
    std::vector<std::string> names = Names(50);
    RunEvents({
        Press(IdEdit),
        Type("Last"),
        Enter(),
        Press(IdMoveDown),
        Scroll(IdYearList, 2),
        Press(IdMoveUp),
        Check([&](const EventsBox& box) {
            names[48] = "Last", names[49] = "E48";
            EXPECT_EQ(box.Rows(), names);
            EXPECT_EQ(box.Selected(), 48);
            EXPECT_EQ(box.Shown(IdYearList), "2031") << "the year scrolled before the move went with the event";
        }),
        Select(49),
        Press(IdRemove),
        Check([&](const EventsBox& box) {
            names.pop_back();
            EXPECT_EQ(box.Rows(), names);
            EXPECT_EQ(box.Selected(), 48);
            EXPECT_EQ(WorkingList[49].Name[0], '\0');
        }),
        Press(IdAdd),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Rows(), names) << "Add makes no more than 49";
            EXPECT_EQ(Boxes.size(), 1u);
        }),
        Ok(),
    });
    EXPECT_EQ(ListNames(), names);
    EXPECT_EQ(CurrentEvent, 48);
    EXPECT_EQ(Title(), "Last Tavrin");
    EXPECT_EQ(Value("Event48", "Name"), "Last");
    EXPECT_EQ(Value("Event48", "Year"), "2031");
    EXPECT_EQ(Value("Event49", "Name"), "<missing>");
    EXPECT_EQ(Value("Choice", "Event"), "48");
}

TEST_F(EventsDialogTest, ADoubleClickOnARowIsTheSameAsChoosingItAndOk) {
    struct Case {
        const char* story;
        std::vector<Step> steps;
    } cases[] = {
        {"double-click", {DoubleClick(2)}},
        {"double-click with the mouse", {MouseDoubleClick(2)}},
        {"select and OK", {Select(2), Ok()}},
        {"select and Enter", {Select(2), Enter()}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.story);
        WriteSettings(Samples(3));
        Start();
        RunEvents(c.steps);
        EXPECT_EQ(CurrentEvent, 2);
        EXPECT_EQ(Title(), "E2 Tavrin");
        EXPECT_EQ(Value("Choice", "Event"), "2");
        EXPECT_EQ(Value("Event2", "Name"), "E2");
        EXPECT_EQ(LayoutTextLength, 0);
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

TEST_F(EventsDialogTest, WhileANameIsEditedOnlyEnterOrEscapeEndsTheEditing) {
    WriteSettings(Samples(3));
    Start();
    RunEvents({
        Select(1),
        Press(IdEdit),
        Type("Renamed"),
        DoubleClick(2),
        MouseDoubleClick(0),
        Press(IdRemove),
        Press(IdMoveUp),
        Press(IdAdd),
        Press(IdEdit),
        Check([&](const EventsBox& box) {
            ASSERT_NE(box.Editor(), nullptr);
            EXPECT_EQ(GetFocus(), box.Editor());
            SetFocus(box.Item(IDOK));
            EXPECT_EQ(GetFocus(), box.Editor()) << "the editor takes the focus back";
            char text[64] = "";
            GetWindowTextA(box.Editor(), text, sizeof text);
            EXPECT_STREQ(text, "Renamed");
            EXPECT_EQ(box.Rows(), Names(3));
        }),
        Enter(),
        Check([&](const EventsBox& box) {
            EXPECT_EQ(box.Rows(), (std::vector<std::string>{"E0", "Renamed", "E2"}));
            EXPECT_EQ(box.Selected(), 1);
        }),
        Ok(),
    });
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"E0", "Renamed", "E2"}));
    EXPECT_EQ(CurrentEvent, 1);
    EXPECT_EQ(Value("Event1", "Name"), "Renamed");
}

TEST_F(EventsDialogTest, NoMemoryForTheWorkingListWarnsAndOpensNothing) {
    WriteSettings(Samples(2));
    Start();
    EventBlockAllocator = [](unsigned long) -> void* { return nullptr; };
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND dialog = FindEventsBox()) {
            ADD_FAILURE() << "the dialog opened";
            EndDialog(dialog, 0);
        }
    });
    SendMessageA(Clock, WM_SYSCOMMAND, CmdEvents, 0);
    KillTimer(nullptr, timer);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Can't allocate temporary list memory!");
    EXPECT_EQ(Boxes[0].Title, "Tavrin");
    EXPECT_EQ(Boxes[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(BoxOwners[0], Clock);
    EXPECT_EQ(WorkingList, nullptr);
    EXPECT_EQ(Title(), "E0 Tavrin");
}

// Names that the settings file's syntax would change (blanks at the ends, quotes, "=", a
// section's brackets, a comment's ";") are typed in, kept with OK, and read back exactly by
// a fresh start from the same file. A blank-only first name is not an empty one: the list
// is not taken for a first run and replaced by the default event.
TEST_F(EventsDialogTest, AwkwardNamesTypedInComeBackExactlyAfterARestart) {
    const std::vector<std::string> names = {
        "   ", "''", "\" x \"", " lead", "trail ", "Caf\xC3\xA9", "a=b", "[x]", ";c", " " + std::string(48, 'n') + " ",
    };
    const int count = static_cast<int>(names.size());
    WriteSettings(Samples(count));
    Start();
    std::vector<Step> steps = RenameRows(names);
    steps.push_back(Check([&](const EventsBox& box) { EXPECT_EQ(box.Rows(), names); }));
    steps.push_back(Ok());
    RunEvents(steps);
    EXPECT_EQ(ListNames(), names);
    Close();
    UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));

    Start();  // a fresh event list and start sequence, from the file OK wrote
    EXPECT_EQ(ListNames(), names);
    for (int i = 0; i < count; ++i) EXPECT_EQ(Fields(EventList[i]), SampleEvent(i).Time()) << names[i];
    EXPECT_EQ(CurrentEvent, count - 1);
    EXPECT_EQ(Title(), names[count - 1] + " Tavrin");
    RunEvents({Check([&](const EventsBox& box) { EXPECT_EQ(box.Rows(), names); }), Cancel()});
}
// At every scale each label, button and group box shows its text whole, and each value list
// its widest value and one row; the whole dialog stays on the screen. Run at 96, 120, 144
// and 192 pixels per inch (TAVRIN_LOGPIXELS, which CTest sets for a copy of the prefix).
TEST_F(EventsDialogTest, EveryControlShowsItsTextWholeAtTheScreensScale) {
    WriteSettings(Samples(3, 1));
    Start();
    RunEvents({
        Check([&](const EventsBox& box) {
            HDC screen = GetDC(nullptr);
            const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(nullptr, screen);
            char wanted[8] = "";
            if (GetEnvironmentVariableA("TAVRIN_LOGPIXELS", wanted, sizeof wanted)) {
                EXPECT_EQ(dpi, std::atoi(wanted));
            }
            RECT outer, client, work;
            GetWindowRect(box.Dialog, &outer);
            GetClientRect(box.Dialog, &client);
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            std::printf("%d dpi: the dialog %ld x %ld, its client area %ld x %ld\n", dpi, outer.right - outer.left,
                        outer.bottom - outer.top, client.right, client.bottom);
            EXPECT_TRUE(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
                        outer.bottom <= work.bottom);
            // Grown controls pushed the others aside: none covers another, and each lies in
            // the dialog's client area and within the group box that holds it at 96 dpi.
            std::vector<std::pair<std::string, RECT>> placed;
            for (HWND c = GetWindow(box.Dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                char text[64] = "";
                GetWindowTextA(c, text, sizeof text);
                RECT r;
                GetWindowRect(c, &r);
                MapWindowPoints(nullptr, box.Dialog, reinterpret_cast<POINT*>(&r), 2);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << placed.size() << " \"" << text << "\"";
                placed.push_back({"control " + std::to_string(placed.size()) + " \"" + text + "\"", r});
            }
            const RECT names = placed[2].second, time = placed[9].second;  // the two group boxes
            for (size_t i = 0; i < placed.size(); ++i) {
                const RECT& r = placed[i].second;
                const RECT* holder = i >= 3 && i <= 8 ? &names : i >= 10 ? &time : nullptr;
                if (holder) {
                    EXPECT_TRUE(r.left > holder->left && r.right < holder->right && r.bottom < holder->bottom)
                        << placed[i].first;
                }
                for (size_t k = i + 1; k < placed.size(); ++k) {
                    RECT both;
                    if (i == 2 || i == 9 || k == 2 || k == 9) continue;
                    EXPECT_FALSE(IntersectRect(&both, &r, &placed[k].second)) << placed[i].first << " and " << placed[k].first;
                }
            }
            for (const Room& room : Rooms(box.Dialog)) {
                std::printf("  %-34s needs %4ld x %3ld, has %4ld x %3ld\n", room.What.c_str(), room.Need.cx,
                            room.Need.cy, room.Has.cx, room.Has.cy);
                EXPECT_LE(room.Need.cx, room.Has.cx) << room.What;
                EXPECT_LE(room.Need.cy, room.Has.cy) << room.What;
            }
        }),
        Cancel(),
    });
}

}  // namespace

namespace {

// A label moves with the list under it: the month list, given a font too large for it, grows
// on the next fit and pushes the lists after it to the right, and each label keeps its place
// over its list.
TEST_F(EventsDialogTest, TheFitMovesEachValueListsLabelWithTheList) {
    WriteSettings(Samples(3, 1));
    Start();
    RunEvents({
        Check([&](const EventsBox& box) {
            // The value lists, and each one's label: the static control whose bottom lies
            // closest above the list's top among those that start over it.
            auto place = [&](HWND w) {
                RECT r;
                GetWindowRect(w, &r);
                MapWindowPoints(nullptr, box.Dialog, reinterpret_cast<POINT*>(&r), 2);
                return r;
            };
            std::vector<std::pair<HWND, HWND>> pairs;  // list, label
            for (int id = IdMonthList; id <= IdZoneList; ++id) {
                const RECT list = place(box.Item(id));
                HWND label = nullptr;
                LONG closest = 0;
                for (HWND c = GetWindow(box.Dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                    char cls[16] = "";
                    GetClassNameA(c, cls, sizeof cls);
                    const RECT r = place(c);
                    if (lstrcmpiA(cls, "Static") != 0 || r.bottom > list.top || r.left < list.left || r.left >= list.right) continue;
                    if (!label || r.bottom > closest) label = c, closest = r.bottom;
                }
                ASSERT_NE(label, nullptr) << "no label over list " << id;
                pairs.push_back({box.Item(id), label});
            }
            std::vector<POINT> apart, at;  // label's corner from its list's; the list's corner
            for (const auto& p : pairs) {
                const RECT list = place(p.first), label = place(p.second);
                apart.push_back({label.left - list.left, list.top - label.bottom});
                at.push_back({list.left, list.top});
            }
            HFONT large = CreateFontW(-40, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
            const WPARAM old = static_cast<WPARAM>(SendMessageW(box.Item(IdMonthList), WM_GETFONT, 0, 0));
            SendMessageW(box.Item(IdMonthList), WM_SETFONT, reinterpret_cast<WPARAM>(large), FALSE);
            FitEventsBox(box.Dialog);
            SendMessageW(box.Item(IdMonthList), WM_SETFONT, old, FALSE);
            DeleteObject(large);
            for (size_t j = 0; j < pairs.size(); ++j) {
                char text[16] = "";
                GetWindowTextA(pairs[j].second, text, sizeof text);
                SCOPED_TRACE(text);
                const RECT list = place(pairs[j].first), label = place(pairs[j].second);
                if (j > 0) {
                    EXPECT_GT(list.left, at[j].x) << "the grown month list pushed the lists after it";
                }
                EXPECT_EQ(label.left - list.left, apart[j].x);
                EXPECT_EQ(list.top - label.bottom, apart[j].y);
            }
        }),
        Cancel(),
    });
}

// Names in other scripts typed into an ANSI file's list: kept with OK, shown in the title and
// the list, and read back by a fresh start. Windows-1252 holds none of them, so the file is
// rewritten as UTF-16LE with its mark, with the other events kept.
TEST_F(EventsDialogTest, NamesInOtherScriptsTypedInComeBackAfterARestartFromAUnicodeFile) {
    const std::vector<std::string> names = {
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",  // Привет Ωμέγα
        "\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc",                                // 東京タワー
        "\xf0\x9d\x84\x9e clef \xf0\x9f\x98\x80",                                                      // outside the BMP
        "e\xcc\x81t\xc3\xa9 n\xcc\x83",                                                                // combining marks
        "Caf\xc3\xa9 \xe2\x82\xac",                                                                    // Café €
    };
    const int count = static_cast<int>(names.size());
    WriteSettings(Samples(count + 1));
    Start();
    std::vector<Step> steps = RenameRows(names);
    steps.push_back(Select(count - 1));
    steps.push_back(Ok());
    RunEvents(steps);
    std::vector<std::string> expected = names;
    expected.push_back("E" + std::to_string(count));
    EXPECT_EQ(ListNames(), expected);
    EXPECT_EQ(Title(), names[count - 1] + " Tavrin");
    Close();
    UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    EXPECT_EQ(ReadSettings().substr(0, 2), "\xFF\xFE") << "UTF-16LE with its byte-order mark";

    Start();
    EXPECT_EQ(ListNames(), expected);
    EXPECT_EQ(Title(), names[count - 1] + " Tavrin");
    for (int i = 0; i <= count; ++i) EXPECT_EQ(Fields(EventList[i]), SampleEvent(i).Time()) << expected[i];
    RunEvents({Check([&](const EventsBox& box) { EXPECT_EQ(box.Rows(), expected); }), Cancel()});
}

// The editor takes 50 UTF-16 units: a character outside the BMP that would pass them is left
// out whole, never half of it.
TEST_F(EventsDialogTest, TheNameEditorNeverKeepsHalfACharacter) {
    const std::string smile = "\xf0\x9f\x98\x80";
    const struct {
        std::string typed, kept;
    } cases[] = {
        {std::string(49, 'a') + smile, std::string(49, 'a')},
        {std::string(48, 'a') + smile + "b", std::string(48, 'a') + smile},
    };
    for (const auto& c : cases) {
        WriteSettings(Samples(1));
        Start();
        RunEvents({Select(0), Press(IdEdit), Type(c.typed), Enter(), Ok()});
        EXPECT_EQ(std::string(EventList[0].Name), c.kept);
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
        EXPECT_EQ(Value("Event0", "Name"), c.kept);
    }
}

}  // namespace

namespace {

// What a control shows in `area` of its client area, read from its window once it has been
// painted anew: a mask of the pixels that differ from the commonest one, its background.
struct Drawn {
    std::vector<bool> Ink;
    LONG Width;
    bool operator!=(const Drawn& other) const { return Ink != other.Ink; }
};
Drawn Ink(HWND control, RECT area) {
    RECT client;
    GetClientRect(control, &client);
    IntersectRect(&area, &area, &client);
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC window = GetDC(control);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, window, area.left, area.top, SRCCOPY);
    GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    std::map<DWORD, int> counts;
    for (LONG i = 0; i < width * height; ++i) ++counts[pixels[i]];
    const DWORD background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    Drawn drawn = {{}, width};
    for (LONG i = 0; i < width * height; ++i) drawn.Ink.push_back(pixels[i] != background);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(control, window);
    return drawn;
}

// How many rows of pixels hold ink, leaving out a control's frame at the area's edges.
int InkRows(const Drawn& drawn) {
    const LONG height = static_cast<LONG>(drawn.Ink.size()) / drawn.Width;
    int rows = 0;
    for (LONG y = 1; y + 1 < height; ++y) {
        bool ink = false;
        for (LONG x = 2; x + 2 < drawn.Width; ++x) ink = ink || drawn.Ink[y * drawn.Width + x];
        rows += ink;
    }
    return rows;
}

// Single characters, each drawn alone: a glyph of its own for every one of them, and the
// last one, a private-use character that no font has, for the box that a missing glyph gives.
const std::vector<std::string> OneCharacterNames = {
    "\xe4\xb8\xad", "\xe6\x96\x87", "\xe6\x97\xa5", "\xe8\xaa\x9e",  // 中 文 日 語
    "\xe3\x81\x82", "\xe3\x82\xab",                                  // あ カ
    "\xd0\x96", "\xd1\x8f",                                          // Ж я
    "\xee\x80\x80",                                                  // U+E000
};
constexpr size_t CyrillicNames = 6;  // the index of Ж

// Every character drew ink of its own shape, none the box (the last mask).
void ExpectGlyphs(const std::vector<Drawn>& masks, const char* where) {
    ASSERT_EQ(masks.size(), OneCharacterNames.size());
    const Drawn& box = masks.back();
    for (size_t i = 0; i + 1 < masks.size(); ++i) {
        const std::string& name = OneCharacterNames[i];
        EXPECT_NE(InkRows(masks[i]), 0) << name << " drew nothing " << where;
        EXPECT_TRUE(masks[i] != box) << name << " is drawn as a box " << where
                                 << " (the prefix needs a CJK font: scripts/install-deps.sh installs one)";
        for (size_t k = 0; k < i; ++k)
            EXPECT_TRUE(masks[i] != masks[k]) << name << " and " << OneCharacterNames[k] << " look alike " << where;
    }
}

// Names in Chinese, Japanese and Russian are drawn with a glyph for each character in the
// event list and in the name editor, whatever the user's locale: the dialog's font takes the
// fonts that the system links to it for what it lacks itself. The editor draws each name
// in the list's font: its letters are as tall as the row's.
TEST_F(EventsDialogTest, NamesInOtherScriptsAreDrawnWithGlyphsNotBoxes) {
    std::string settings = "[Choice]\r\nEvent=0\r\n";
    for (size_t i = 0; i < OneCharacterNames.size(); ++i) {
        Sample e = SampleEvent(static_cast<int>(i));
        e.Name = OneCharacterNames[i];
        settings += Section(static_cast<int>(i), e);
    }
    WriteSettings(settings);
    char locale[32] = "";
    if (GetEnvironmentVariableA("TAVRIN_LOCALE", locale, sizeof locale) && std::strncmp(locale, "ja_JP", 5) == 0) {
        EXPECT_EQ(GetACP(), 932u) << "Wine did not take the Japanese locale";
    }
    Start();
    std::vector<Drawn> rows;
    RunEvents({
        Check([&](const EventsBox& box) {
            // No selection and no focus, so that every row is drawn alike.
            SetFocus(box.Item(IDCANCEL));
            SendMessageW(box.Names(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            ASSERT_EQ(box.Rows(), OneCharacterNames);
            for (int r = 0; r < box.Count(IdEventNameList); ++r) {
                RECT row;
                SendMessageW(box.Names(), LB_GETITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&row));
                rows.push_back(Ink(box.Names(), row));
            }
            ExpectGlyphs(rows, "in the event list");
        }),
        Select(0),
        Press(IdEdit),
        Check([&](const EventsBox& box) {
            HWND editor = box.Editor();
            ASSERT_NE(editor, nullptr);
            std::vector<Drawn> texts;
            for (const std::string& name : OneCharacterNames) {
                SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WideOf(name).c_str()));
                SendMessageW(editor, EM_SETSEL, 0, 0);
                HideCaret(editor);
                RECT client;
                GetClientRect(editor, &client);
                texts.push_back(Ink(editor, client));
            }
            ExpectGlyphs(texts, "in the name editor");
            // The Cyrillic letters, which the dialog font has itself in every locale (CJK runs
            // may take other fallback fonts in the two controls).
            ASSERT_EQ(texts.size(), rows.size());
            for (size_t i : {CyrillicNames, CyrillicNames + 1})
                EXPECT_EQ(InkRows(texts[i]), InkRows(rows[i])) << OneCharacterNames[i] << " in the editor and in its row";
        }),
        Escape(),
        Cancel(),
    });
}

}  // namespace

namespace {

// One edit made in the name editor: typed units (a pair as two messages, as the platform
// delivers it), Backspace, Delete, or a paste of the clipboard's text.
struct EditorAction {
    enum { Typed, Backspace, Delete, Paste } Kind;
    std::u16string Text;
};
EditorAction Typed(std::u16string text) { return {EditorAction::Typed, std::move(text)}; }
EditorAction Pasted(std::u16string text) { return {EditorAction::Paste, std::move(text)}; }
const EditorAction BackspaceKey = {EditorAction::Backspace, u""}, DeleteKey = {EditorAction::Delete, u""};

void PutOnClipboard(const std::u16string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

void Apply(HWND editor, const EditorAction& action) {
    switch (action.Kind) {
    case EditorAction::Typed:
        for (char16_t unit : action.Text) SendMessageW(editor, WM_CHAR, unit, 1);
        break;
    case EditorAction::Backspace: SendMessageW(editor, WM_CHAR, VK_BACK, 1); break;
    case EditorAction::Delete: SendMessageW(editor, WM_KEYDOWN, VK_DELETE, 1); break;
    case EditorAction::Paste:  // Ctrl+V, as the keyboard gives it
        PutOnClipboard(action.Text);
        SendMessageW(editor, WM_CHAR, 0x16, 1);
        break;
    }
}

std::u16string EditorUnits(HWND editor) {
    wchar_t text[64] = L"";
    GetWindowTextW(editor, text, 64);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Whatever the edit and wherever the caret, the editor holds whole characters: a pair that
// does not fit is refused whole, deleting either half deletes both, and a character typed
// between the halves goes in after the pair. No half reaches the name saved.
TEST_F(EventsDialogTest, TheNameEditorTakesAndDeletesPairsWhole) {
    const std::u16string smile = u"\U0001F600", a49(49, u'a'), a48(48, u'a');
    const std::u16string aSmileB = u"a" + smile + u"b";  // units: a, high, low, b
    const struct {
        const char* what;
        std::u16string text;
        DWORD from, to;  // the selection when the edit begins
        std::vector<EditorAction> actions;
        std::u16string shown;
        DWORD caret;
    } cases[] = {
        {"a pair typed at the end with one unit left", a49, 49, 49, {Typed(smile)}, a49, 49},
        {"a pair typed in the middle with one unit left", a49, 10, 10, {Typed(smile)}, a49, 10},
        {"a pair typed with room for it, then a unit too many", a48, 48, 48, {Typed(smile + u"b")}, a48 + smile, 50},
        {"a pair typed over a selection that makes room", a49, 0, 1, {Typed(smile)}, smile + a49.substr(1), 2},
        {"a pair pasted at the end with one unit left", a49, 49, 49, {Pasted(smile)}, a49, 49},
        {"Backspace after a pair", aSmileB, 3, 3, {BackspaceKey}, u"ab", 1},
        {"Delete before a pair", aSmileB, 1, 1, {DeleteKey}, u"ab", 1},
        {"Backspace between the halves", aSmileB, 2, 2, {BackspaceKey}, u"ab", 1},
        {"Delete between the halves", aSmileB, 2, 2, {DeleteKey}, u"ab", 1},
        {"a letter typed between the halves", aSmileB, 2, 2, {Typed(u"x")}, u"a" + smile + u"xb", 4},
        {"a selection ending between the halves, typed over", aSmileB, 0, 2, {Typed(u"x")}, u"xb", 1},
        {"a selection starting between the halves, deleted", aSmileB, 2, 4, {DeleteKey}, u"a", 1},
        {"Backspace twice over two pairs", smile + smile, 4, 4, {BackspaceKey, BackspaceKey}, u"", 0},
    };
    WriteSettings(Samples(2));
    Start();
    RunEvents({
        Select(0),
        Press(IdEdit),
        Check([&](const EventsBox& box) {
            HWND editor = box.Editor();
            ASSERT_NE(editor, nullptr);
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str()));
                SendMessageW(editor, EM_SETSEL, c.from, c.to);
                for (const EditorAction& action : c.actions) Apply(editor, action);
                EXPECT_TRUE(EditorUnits(editor) == c.shown) << Utf8Of(reinterpret_cast<const wchar_t*>(EditorUnits(editor).c_str()));
                DWORD start = 0, end = 0;
                SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                EXPECT_EQ(start, c.caret);
                EXPECT_EQ(end, c.caret);
            }
            // A half put there from outside, not by an edit (another program may set the
            // text), is left out of the name at the end.
            const std::u16string strayHalf = u"ab" + smile.substr(0, 1);
            SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strayHalf.c_str()));
        }),
        Enter(),
        Ok(),
    });
    EXPECT_EQ(std::string(EventList[0].Name), "ab");
    EXPECT_EQ(Value("Event0", "Name"), "ab");
}

}  // namespace
