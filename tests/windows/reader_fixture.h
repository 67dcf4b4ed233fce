// Starting reader_probe.exe and other programs from a test, and reading what they print.
#pragma once
#include "clock_fixture.h"
#include <map>

using Keys = std::map<std::string, std::string>;

// A path as Windows names it: under Wine the build's host paths are reached through drive Z.
inline std::string WindowsPath(const char* path) {
    std::string result = path[0] == '/' ? "Z:" : "";
    for (const char* c = path; *c; ++c) result += *c == '/' ? '\\' : *c;
    return result;
}

inline std::string HandleText(HWND hwnd) { return std::to_string(reinterpret_cast<INT_PTR>(hwnd)); }

// The "key=value" lines of a probe's output.
inline Keys ParseKeys(const std::string& text) {
    Keys keys;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// A program started with its output into `output`, and the ready event it may signal.
struct Started {
    PROCESS_INFORMATION Process = {};
    HANDLE Ready = nullptr;
};

inline Started StartProgram(const std::string& command, const std::string& output) {
    Started started;
    char name[64];
    std::snprintf(name, sizeof name, "TavrinReaderReady-%lu-%s", GetCurrentProcessId(), output.substr(output.size() - 5).c_str());
    started.Ready = CreateEventA(nullptr, TRUE, FALSE, name);
    SetEnvironmentVariableA("TAVRIN_READER_READY", name);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    std::string line = command;
    EXPECT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started.Process))
        << command;
    CloseHandle(out);
    CloseHandle(started.Process.hThread);
    return started;
}

inline std::string ProbeCommand(const char* mode, HWND hwnd, int seconds) {
    return "\"" + WindowsPath(TAVRIN_READER_PROBE) + "\" " + mode + " " + HandleText(hwnd) + " " + std::to_string(seconds);
}

// Dispatches this thread's messages until the programs have ended: the clock and the dialog
// answer the reader through them. `whenReady` runs once, when the first program signals.
inline void DispatchUntilEnded(std::vector<Started*> programs, const std::function<void()>& whenReady = {},
                        DWORD milliseconds = 150000) {
    bool readyDone = false;
    const DWORD start = GetTickCount();
    for (;;) {
        bool running = false;
        for (Started* p : programs) running |= WaitForSingleObject(p->Process.hProcess, 0) == WAIT_TIMEOUT;
        if (!running) break;
        if (GetTickCount() - start > milliseconds) {
            ADD_FAILURE() << "a probe is still running after " << milliseconds << " ms";
            for (Started* p : programs) TerminateProcess(p->Process.hProcess, 99);
            break;
        }
        if (!readyDone && WaitForSingleObject(programs[0]->Ready, 0) == WAIT_OBJECT_0) {
            readyDone = true;
            if (whenReady) whenReady();
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Ends a started program and gives its exit code and its output's keys.
inline Keys Finish(Started& started, const std::string& output, DWORD* exitCode = nullptr) {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(started.Process.hProcess, &code);
    if (exitCode) *exitCode = code;
    CloseHandle(started.Process.hProcess);
    CloseHandle(started.Ready);
    return ParseKeys(FileText(output));
}

inline std::string LocationOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
           std::to_string(r.bottom - r.top);
}

// The event ahead is the default event, 3 days, 4 hours, 5 minutes and 6 seconds away; the
// event past lies 9338 days, 2 hours, 1 minute and 30 seconds before the clock's time, in
// summer time by the rules of then and of now alike.
inline const int64_t Now = 946702800 - (3 * 86400 + 4 * 3600 + 5 * 60 + 6);
inline const char* const AheadAndPast =
    "[Event0]\r\nName=Launch\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\n"
    "TZ=(GMT-05:00) Eas\r\n"
    "[Event1]\r\nName=Launch day|the first\r\nMonth=Jun\r\nDay=04\r\nYear=1974\r\nHour=06\r\nMin=53\r\nSec=24\r\n"
    "AmPm=pm\r\nTZ=(GMT-05:00) Eas\r\n";

// The system's own reading of the theme, which a case replaces.
inline bool (*const PlatformContrast)() = HighContrastOn;

class ReaderTest : public ClockTest {
protected:
    void TearDown() override {
        HighContrastOn = PlatformContrast;
        ClockTest::TearDown();
    }
    std::string Output(const char* name) const { return Path(name); }
};

