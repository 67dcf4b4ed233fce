// A real clock window in a temporary folder, with a chosen clock and answered message boxes.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "auto_repeat.h"
#include "choosers.h"
#include "clock_face.h"
#include "clock_state.h"
#include "clock_window.h"
#include "event_list.h"
#include "face.h"
#include "frame.h"
#include "gdi_objects.h"
#include "selection.h"
#include "menu_commands.h"
#include "placement.h"
#include "pointer.h"
#include "profile.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "tick.h"

// UTF-8 and UTF-16, for driving and reading the Unicode windows.
inline std::wstring WideOf(const std::string& utf8) {
    // The first call only counts UTF-16 units. The length is passed explicitly, so no terminator
    // is counted, and an empty text gives 0 and an empty result. The two bytes d0 96, for example,
    // become one unit.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}
inline std::string Utf8Of(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}
// A window's text in UTF-8.
inline std::string WindowText(HWND hwnd) {
    // Holds 255 units and the terminator, so a longer title comes back cut.
    wchar_t text[256] = L"";
    GetWindowTextW(hwnd, text, 256);
    return Utf8Of(text);
}

// The clock window of another process, or null.
inline HWND ClockOfProcess(DWORD process) {
    struct Search {
        DWORD Process;
        HWND Found;
    } search = {process, nullptr};
    // The lambda captures nothing, as a platform callback must, so the search travels through the
    // LPARAM. Returning TRUE goes on to the next top-level window and FALSE stops at the first
    // match. Without a match Found stays null.
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            Search* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            char cls[16] = "";
            GetClassNameA(hwnd, cls, sizeof cls);
            if (owner != s->Process || std::strcmp(cls, ProgramName) != 0) return TRUE;
            s->Found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// One recorded message box. The texts are copied, so a test can read them after the program's own
// buffers are gone.
struct ShownBox {
    std::string Text, Title;
    UINT Style;
};

// Process-wide fakes: the clock the program reads, the boxes it shows, the timers it asks for.
inline int64_t FakeNow = 946702800;
inline std::vector<ShownBox> Boxes;
inline int BoxAnswer = IDOK;
// Intervals in the order they were asked for: front() is the request made at start, back() the
// latest.
inline std::vector<UINT> TimerIntervals;
inline bool RefuseTimers = false;

inline int64_t ReadFakeClock() { return FakeNow; }
inline int RecordBox(HWND, const char* text, const char* title, UINT style) {
    Boxes.push_back({text, title, style});
    if (style & MB_RETRYCANCEL) RefuseTimers = false;  // "Retry" would loop forever otherwise
    return BoxAnswer;
}
// Starts no real timer, so a test makes time pass itself with FakeNow and Tick. As with SetTimer,
// 0 means refused; the interval is recorded in either case.
inline UINT_PTR RecordTimer(HWND, UINT_PTR, UINT milliseconds) {
    TimerIntervals.push_back(milliseconds);
    return RefuseTimers ? 0 : 1;
}

// The extent of a text in the clock window's font, as its own drawing context holds it.
inline SIZE TextExtent(HWND clock, const std::string& text) {
    HDC dc = GetDC(clock);
    SIZE s = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    ReleaseDC(clock, dc);
    return s;
}

// A test first writes its settings and sets FakeNow, then calls Start, then drives the window with
// Tick, Pump and messages. A test that starts the clock again must call Close and unregister the
// window class in between, because StartClock registers the class anew.
class ClockTest : public ::testing::Test {
protected:
    std::string Folder, PreviousFolder;
    HWND Clock = nullptr;
    // Starts at -1 so that a test expecting 0 can tell that StartClock really wrote it.
    int ExitCode = -1;

    void SetUp() override {
        char temp[MAX_PATH], previous[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        GetCurrentDirectoryA(sizeof previous, previous);
        PreviousFolder = previous;
        char unique[64];
        // The process id keeps test programs running side by side apart, and the serial number
        // keeps the tests within one program apart.
        std::snprintf(unique, sizeof unique, "tavrin-%lu-%lu", GetCurrentProcessId(), ++Serial());
        Folder = std::string(temp) + unique;
        ASSERT_TRUE(CreateDirectoryA(Folder.c_str(), nullptr));
        SetCurrentDirectoryA(Folder.c_str());
        ClockSource = ReadFakeClock;
        ShowMessageBox = RecordBox;
        StartPlatformTimer = RecordTimer;
        Boxes.clear();
        TimerIntervals.clear();
        BoxAnswer = IDOK;
        RefuseTimers = false;
        // 946702800 is 2000-01-01 05:00:00 UTC, midnight at GMT-05:00. The sum is 3 days 04:05:06
        // after that, and so 3 days 09:05:06 after the midnight UTC of Events, which the face
        // shows as "3/09:05:06".
        FakeNow = 946702800 + 3 * 86400 + 4 * 3600 + 5 * 60 + 6;
        // These are the program's globals and outlive a test, so a value set by an earlier one is
        // cleared here.
        SettingsUsable = 0;
        SlowFlag = 0;
    }

    void TearDown() override {
        Close();
        // Works only once the window is gone, since a class with a live window cannot be
        // unregistered.
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
        // Windows does not remove a folder that is a process's current one, so the test leaves it
        // first.
        SetCurrentDirectoryA(PreviousFolder.c_str());
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((Folder + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string file = Folder + "\\" + found.cFileName;
                // DeleteFileA refuses a read-only file, so the attribute is cleared before.
                SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(file.c_str());
            } while (FindNextFileA(h, &found));
            FindClose(h);
        }
        // Removes only an empty folder. Subfolders survive the loop above, which is why
        // NamedFileTest deletes its own and then calls this again.
        RemoveDirectoryA(Folder.c_str());
    }

    static unsigned long& Serial() {
        static unsigned long serial = 0;
        return serial;
    }

    std::string Path(const char* name = "Tavrin.ini") const { return Folder + "\\" + name; }

    void WriteSettings(const std::string& text, const char* name = "Tavrin.ini") const {
        // Binary mode keeps the bytes as given; text mode would turn each "\r\n" into "\r\r\n" and
        // change the UTF-16 cases.
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    std::string ReadSettings(const char* name = "Tavrin.ini") const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Loads the file anew at each call, so it shows what has been saved, not what the running
    // clock holds in memory. An absent key gives "<missing>".
    std::string Value(const char* section, const char* key, const char* name = "Tavrin.ini") const {
        ProfileFile profile;
        ProfileLoad(Path(name).c_str(), &profile);
        char buffer[256];
        ProfileGetString(profile, section, key, "<missing>", buffer, sizeof buffer);
        return buffer;
    }

    // Starts the program as its entry point would, with this command-line tail.
    void Start(const char* tail = "") {
        // StartClock may return null, which fails the test here. Tests that expect a refused start
        // call StartClock themselves.
        Clock = StartClock(GetModuleHandleA(nullptr), tail, &ExitCode);
        ASSERT_NE(Clock, nullptr);
        Pump();
    }

    // Dispatches every waiting message, paints included.
    static void Pump() {
        MSG msg;
        for (int round = 0; round < 4; ++round) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A quit message left by a closed window is dropped, so that it cannot end a later
                // message loop. A test that wants the exit code runs RunMessageLoop instead.
                if (msg.message == WM_QUIT) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(1);
        }
    }

    // Dispatches messages until the condition holds; false when it still fails after
    // the time allowed.
    static bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
            // is 32 milliseconds.
            if (GetTickCount() - start > milliseconds) return false;
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(5);
        }
        return true;
    }

    // The client area's pixels as the window's own drawing context holds them, row by row.
    std::vector<COLORREF> ClientPixels() const {
        RECT client;
        GetClientRect(Clock, &client);
        HDC dc = GetDC(Clock), copy = CreateCompatibleDC(dc);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = -client.bottom;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        // GDI may batch drawing calls, so the copy must be completed before the bits are read
        // directly.
        GdiFlush();
        std::vector<COLORREF> pixels;
        const DWORD* row = static_cast<const DWORD*>(bits);
        for (LONG i = 0; i < client.right * client.bottom; ++i) {
            const DWORD p = row[i];  // blue in the low byte
            // The bitmap stores red in the third byte while COLORREF has it in the lowest:
            // 0x0000FFBE becomes RGB(0, 255, 190). At 32 bits a row has no padding, so one running
            // index covers all rows.
            pixels.push_back(RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
        }
        // A bitmap still selected into a drawing context cannot be deleted.
        SelectObject(copy, old);
        DeleteObject(bitmap);
        DeleteDC(copy);
        ReleaseDC(Clock, dc);
        return pixels;
    }

    void Close() {
        // The program may have destroyed its window already, after SC_CLOSE for example. Calling
        // Close twice does no harm, and TearDown relies on that.
        if (Clock && IsWindow(Clock)) DestroyWindow(Clock);
        Clock = nullptr;
        Pump();
    }

    void Tick() {
        // Sent, not posted, so the tick is handled before this returns, while its repaint still
        // waits for Pump or UpdateWindow. FakeNow is left alone; without a change to it this is a
        // tick in the same second.
        SendMessageA(Clock, WM_TIMER, TickTimerId, 0);
    }

    // The area that waits to be painted, as the tick left it.
    RECT UpdateRect() const {
        RECT r = {0, 0, 0, 0};
        // FALSE asks for no background erase, and reading the area does not validate it, so the
        // paint still follows.
        GetUpdateRect(Clock, &r, FALSE);
        return r;
    }

    std::string Title() const { return WindowText(Clock); }

    RECT Outer() const {
        RECT r;
        GetWindowRect(Clock, &r);
        return r;
    }

    UINT MenuState(UINT position) const { return GetMenuState(SystemMenu, position, MF_BYPOSITION); }

    // Posts a pointer message with the pointer moved to this screen point first, so that
    // GetMessagePos reports it as the platform would.
    void PostPointer(UINT message, WPARAM keys, POINT screen) {
        SetCursorPos(screen.x, screen.y);
        POINT client = screen;
        ScreenToClient(Clock, &client);
        PostMessageA(Clock, message, keys, MAKELPARAM(client.x, client.y));
        Pump();
    }

    // Drags the window by (dx, dy), pressed right of the step zone.
    void DragBy(int dx, int dy) {
        POINT p = ClientToScreenPoint(WindowSize.cy, 2);
        PostPointer(WM_LBUTTONDOWN, MK_LBUTTON, p);
        // The point is kept in screen coordinates because the window moves along with the pointer;
        // PostPointer converts it afresh for each message.
        p.x += dx, p.y += dy;
        PostPointer(WM_MOUSEMOVE, MK_LBUTTON, p);
        PostPointer(WM_LBUTTONUP, 0, p);
    }

    POINT ClientToScreenPoint(int x, int y) const {
        POINT p = {x, y};
        ClientToScreen(Clock, &p);
        return p;
    }

    // Gives n events named E0, E1 and so on, all at 2000-01-01 00:00:00 UTC, so stepping between
    // them changes the name but not the distance.
    static std::string Events(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "[Event" + std::to_string(i) + "]\r\nName=E" + std::to_string(i) +
                    "\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Mon\r\n";
        return text;
    }

    // One event, E0's time under another name.
    static std::string EventNamed(const std::string& name) {
        std::string text = Events(1);
        const std::string plain = "Name=E0";
        // Events(1) contains "Name=E0" exactly once, so the search succeeds and nothing else is
        // replaced.
        return text.replace(text.find(plain), plain.size(), "Name=" + name);
    }
};
