// The clock and the Events dialog as a screen reader in another process reads them: reader_probe.exe.
#include "events_dialog.h"
#include "reader_fixture.h"
#include <oleacc.h>

namespace {

TEST_F(ReaderTest, TheClockReadsAsItsEventAndTheFaceInWordsBeforeAndAfterAStep) {
    WriteSettings(AheadAndPast);
    FakeNow = Now;
    Start(("\"" + Path() + "\"").c_str());
    Started probe = StartProgram(ProbeCommand("follow", Clock, 20), Output("follow.txt"));
    std::string placeBefore;
    DispatchUntilEnded({&probe}, [&] {
        placeBefore = LocationOf(Clock);
        PostMessageW(Clock, WM_KEYDOWN, VK_RIGHT, 0);
    });
    DWORD code = 0;
    Keys keys = Finish(probe, Output("follow.txt"), &code);
    EXPECT_EQ(code, 0u) << keys["error"];
    const std::string placeAfter = LocationOf(Clock);
    const Keys expected = {
        {"before_role", std::to_string(ROLE_SYSTEM_CLOCK)},
        {"before_name", "Launch"},
        {"before_value", "3 days, 4 hours and 5 minutes until Launch"},
        {"before_description", "Jan 01 2000 00:00:00 24 (GMT-05:00) Eastern Time (US & Canada)"},
        {"before_location", placeBefore},
        {"after_role", std::to_string(ROLE_SYSTEM_CLOCK)},
        {"after_name", "Launch day"},
        {"after_value", "9338 days, 2 hours and 1 minute since Launch day"},
        {"after_description", "Jun 04 1974 06:53:24 pm (GMT-05:00) Eastern Time (US & Canada)"},
        {"after_location", placeAfter},
        {"name_changes", "1"},
        {"value_changes", "1"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(keys[key], value) << key;
    // Focusable, and focused only while the clock has the focus; no default action to do.
    const long state = std::atol(keys["before_state"].c_str());
    EXPECT_TRUE(state & STATE_SYSTEM_FOCUSABLE) << state;
    EXPECT_EQ((state & STATE_SYSTEM_FOCUSED) != 0, GetFocus() == Clock) << state;
    EXPECT_EQ(keys["before_default_action"], "0x80020003");  // DISP_E_MEMBERNOTFOUND
    EXPECT_EQ(Title(), "Launch day Tavrin");
}

// The clock's own changes as an out-of-context hook of this process gets them, each with
// the distance to the event at which it came.
struct Told {
    DWORD Event;
    int64_t Distance;
};
std::vector<Told> ToldChanges;
void CALLBACK RecordChange(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG, DWORD, DWORD) {
    if (hwnd == ClockWindow && object == OBJID_CLIENT) ToldChanges.push_back({event, FakeNow - TargetInstant});
}

TEST_F(ReaderTest, TheValueIsToldAsTheMinuteTurnsAndAsTheInstantPassesNeverForASecondAlone) {
    WriteSettings(AheadAndPast);
    FakeNow = 946702800 - 125;
    Start(("\"" + Path() + "\"").c_str());
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, RecordChange,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    ToldChanges.clear();
    // Each second a tick, from 125 seconds before the instant to 245 after it; from 125 on
    // with every second repainting the whole face.
    for (int64_t d = -124; d <= 245; ++d) {
        SlowFlag = d > 125;
        FakeNow = 946702800 + d;
        Tick();
        Pump();
    }
    UnhookWinEvent(hook);
    std::vector<int64_t> told;
    for (const Told& t : ToldChanges) {
        EXPECT_EQ(t.Event, static_cast<DWORD>(EVENT_OBJECT_VALUECHANGE)) << t.Distance;
        told.push_back(t.Distance);
    }
    EXPECT_EQ(told, (std::vector<int64_t>{-119, -59, 0, 60, 120, 180, 240}));
}

// A get that fails once, with the message of the tick before it still in place, then the
// quit message.
int FailedGets = 0;
BOOL WINAPI FailOnceThenQuit(MSG* msg, HWND, UINT, UINT) {
    if (FailedGets++ == 0) {
        msg->message = WM_TIMER, msg->wParam = TickTimerId;
        return -1;
    }
    msg->message = WM_QUIT, msg->wParam = 0;
    return 0;
}

TEST_F(ReaderTest, AFailedMessageGetNeitherEndsTheLoopNorGivesItsExitCode) {
    Start();
    BOOL(WINAPI* const platformGet)(MSG*, HWND, UINT, UINT) = GetNextMessage;
    GetNextMessage = FailOnceThenQuit;
    FailedGets = 0;
    PostMessageW(Clock, WM_NULL, 0, 0);  // the wait after the failed get has a message to wake for
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(FailedGets, 2);
    GetNextMessage = platformGet;
}

// The tick as the clock's own window sees it: timer messages in each displayed second and
// how late after its second each new face is painted, as benchmarks/tick_probe measures them.
struct TickFigures {
    WNDPROC Base = nullptr;
    int64_t PaintedInstant = 0;
    long NewSeconds = 0, TimersThisSecond = 0, MostTimersInASecond = 0;
    std::vector<double> Lateness;  // milliseconds
};
TickFigures Figures;

double MillisecondsIntoSecond() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<double>(ticks % 10000000ull) / 10000.0;
}

LRESULT CALLBACK MeasureTicks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && Figures.NewSeconds > 0) ++Figures.TimersThisSecond;
    if (message == WM_PAINT && LastInstant != Figures.PaintedInstant) {
        Figures.PaintedInstant = LastInstant;
        if (Figures.NewSeconds++ > 0) {  // the first second polls from the start on
            Figures.MostTimersInASecond = std::max(Figures.MostTimersInASecond, Figures.TimersThisSecond);
            Figures.Lateness.push_back(MillisecondsIntoSecond());
        }
        Figures.TimersThisSecond = 0;
    }
    return CallWindowProcW(Figures.Base, hwnd, message, wParam, lParam);
}

// The platform's own timer, which the fixture replaces with a recorder.
UINT_PTR (*const PlatformTimer)(HWND, UINT_PTR, UINT) = StartPlatformTimer;

// One minute and five seconds of a reader holding the clock and hooking its events, here
// and on Tavrin.exe itself, at once: neither ends, the tick keeps its pace, and the value is
// told only as the minute turns.
TEST_F(ReaderTest, AReaderHoldingTheClockForAMinuteNeitherEndsItNorSlowsIt) {
    constexpr int Seconds = 65;
    ClockSource = ReadUtcClock;
    StartPlatformTimer = PlatformTimer;
    Start(("\"" + Path() + "\"").c_str());
    Figures = {};
    Figures.PaintedInstant = LastInstant;
    Figures.Base = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Clock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MeasureTicks)));

    Started program = StartProgram("\"" + WindowsPath(TAVRIN_EXE) + "\" \"" + Path("program.ini") + "\"", Output("program.txt"));
    HWND programClock = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (programClock = ClockOfProcess(program.Process.dwProcessId)) != nullptr; }, 30000));
    Started here = StartProgram(ProbeCommand("hold", Clock, Seconds), Output("here.txt"));
    Started there = StartProgram(ProbeCommand("hold", programClock, Seconds), Output("there.txt"));
    DispatchUntilEnded({&here, &there});

    const bool programRuns = WaitForSingleObject(program.Process.hProcess, 0) == WAIT_TIMEOUT;
    PostMessageW(programClock, WM_CLOSE, 0, 0);
    WaitForSingleObject(program.Process.hProcess, 10000);
    DWORD programCode = 0, hereCode = 0, thereCode = 0;
    Finish(program, Output("program.txt"), &programCode);
    Keys readHere = Finish(here, Output("here.txt"), &hereCode), readThere = Finish(there, Output("there.txt"), &thereCode);
    SetWindowLongPtrW(Clock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Figures.Base));

    EXPECT_TRUE(programRuns) << "Tavrin.exe ended while a reader held it, with exit code " << programCode;
    EXPECT_EQ(programCode, 0u) << "Tavrin.exe closed with another exit code";
    for (Keys* read : {&readHere, &readThere}) {
        const char* which = read == &readHere ? "the clock here" : "Tavrin.exe";
        EXPECT_EQ((*read)["reads"], std::to_string(Seconds)) << which << ": " << (*read)["error"];
        EXPECT_EQ((*read)["failed_reads"], "0") << which;
        EXPECT_EQ((*read)["last_role"], std::to_string(ROLE_SYSTEM_CLOCK)) << which;
        EXPECT_LE(std::atoi((*read)["value_changes"].c_str()), 2) << which;
        EXPECT_EQ((*read)["name_changes"], "0") << which;
    }
    EXPECT_EQ(hereCode, 0u);
    EXPECT_EQ(thereCode, 0u);
    // Every second shown, each with at most 3 timer messages. A face comes at most one poll
    // (54 ms) after its second, give or take the platform timer's own lateness: nineteen in
    // twenty within 54 ms, none a timer resolution (16 ms) later than that.
    std::sort(Figures.Lateness.begin(), Figures.Lateness.end());
    EXPECT_GE(Figures.NewSeconds, Seconds - 1);
    EXPECT_LE(Figures.MostTimersInASecond, 3);
    ASSERT_FALSE(Figures.Lateness.empty());
    const double median = Figures.Lateness[Figures.Lateness.size() / 2];
    EXPECT_LE(Figures.Lateness[Figures.Lateness.size() * 19 / 20], 54.0) << "median " << median << " ms";
    EXPECT_LE(Figures.Lateness.back(), 54.0 + 16.0) << "median " << median << " ms";
}

}  // namespace
