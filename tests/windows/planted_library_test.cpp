// Libraries planted beside a copy of each shipped program and in its current folder: neither
// program loads them, at start or when a command needs a library.
//
// Under Wine the two programs are given, for the planted names, the load order "native first"
// (in the prefix's registry while the cases run): the order in which Windows looks for a
// library that is not one of its known ones. A planted library leaves a file named after it
// in a marker folder when it is loaded (planted_library.c).
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "choosers.h"
#include "clock_state.h"
#include "platform.h"

namespace {

constexpr DWORD WaitMilliseconds = 20000;
constexpr DWORD PollMilliseconds = 20;
// The choosers' library, one that start-up binds, and the two that a name loads when the face
// draws it (the script shaper and the composition of marks).
const wchar_t* const PlantedNames[] = {L"comdlg32.dll", L"version.dll", L"usp10.dll", L"normaliz.dll"};
const wchar_t* const ProgramNames[] = {L"Tavrin.exe", L"tavrin-cli.exe"};

// A path as Windows names it: CMake gives the build's paths as the host writes them, which
// under Wine are reached through drive Z.
std::wstring WindowsPath(const char* path) {
    std::wstring result;
    if (path[0] == '/') result = L"Z:";
    for (const char* c = path; *c; ++c) result += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return result;
}

// The names in `folder`: its files, or with `folders` its subfolders.
std::vector<std::wstring> NamesIn(const std::wstring& folder, bool folders = false) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders && name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void RemoveTree(const std::wstring& folder) {
    for (const std::wstring& name : NamesIn(folder, true)) RemoveTree(folder + L"\\" + name);
    for (const std::wstring& name : NamesIn(folder)) DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

// ASCII names and titles, for messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The names, each followed by a blank.
std::string Text(const std::vector<std::wstring>& names) {
    std::string text;
    for (const std::wstring& name : names) text += Narrow(name) + " ";
    return text;
}

// The shown top-level window of `process` with the class `className`, or null.
HWND ShownWindow(DWORD process, const wchar_t* className) {
    struct Search {
        DWORD Process;
        const wchar_t* ClassName;
        HWND Found;
    } search = {process, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            Search* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            wchar_t name[64];
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->Process || !IsWindowVisible(window) || !GetClassNameW(window, name, 64) ||
                lstrcmpW(name, s->ClassName) != 0)
                return TRUE;
            s->Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND WaitForWindow(DWORD process, const wchar_t* className) {
    for (DWORD waited = 0; waited < WaitMilliseconds; waited += PollMilliseconds) {
        if (HWND window = ShownWindow(process, className)) return window;
        Sleep(PollMilliseconds);
    }
    return nullptr;
}

bool WaitUntilGone(HWND window) {
    for (DWORD waited = 0; waited < WaitMilliseconds; waited += PollMilliseconds) {
        if (!IsWindow(window)) return true;
        Sleep(PollMilliseconds);
    }
    return false;
}

std::string TitleOf(HWND window) {
    wchar_t title[128] = L"";
    GetWindowTextW(window, title, 128);
    return Narrow(title);
}

class PlantedLibraryTest : public ::testing::Test {
protected:
    std::wstring Root, ProgramFolder, WorkFolder, MarkerFolder;
    std::vector<std::wstring> CreatedKeys;  // the program keys that SetUp made

    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // A name of its own for each case: a program that crashed may still hold the last one.
        static int serial = 0;
        Root = std::wstring(temp) + L"tavrin-planted-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++serial);
        ProgramFolder = Root + L"\\program";
        WorkFolder = Root + L"\\work";
        MarkerFolder = Root + L"\\markers";
        for (const std::wstring& folder : {Root, ProgramFolder, WorkFolder, MarkerFolder})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (const wchar_t* name : PlantedNames)
            for (const std::wstring& folder : {ProgramFolder, WorkFolder})
                ASSERT_TRUE(CopyFileW(Planted(name).c_str(), (folder + L"\\" + name).c_str(), FALSE));
        SetEnvironmentVariableW(L"TAVRIN_MARKER_DIR", MarkerFolder.c_str());
        for (const wchar_t* program : ProgramNames) PreferPlantedFiles(program);
    }

    void TearDown() override {
        for (const wchar_t* program : ProgramNames) ForgetPreference(program);
        SetEnvironmentVariableW(L"TAVRIN_MARKER_DIR", nullptr);
        RemoveTree(Root);
    }

    // Wine's load order for one program, read when it starts: each planted name is looked
    // for as a file first, in the program's search order, before Wine's own copy.
    static std::wstring OverridesKey(const wchar_t* program) {
        return std::wstring(L"Software\\Wine\\AppDefaults\\") + program;
    }
    void PreferPlantedFiles(const wchar_t* program) {
        HKEY key;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (OverridesKey(program) + L"\\DllOverrides").c_str(), 0,
                                  nullptr, 0, KEY_SET_VALUE, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        const wchar_t order[] = L"native,builtin";
        for (const wchar_t* name : PlantedNames) {
            std::wstring module = name;
            module.resize(module.size() - 4);
            RegSetValueExW(key, module.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
        }
        RegCloseKey(key);
        if (disposition == REG_CREATED_NEW_KEY) CreatedKeys.push_back(program);
    }
    void ForgetPreference(const wchar_t* program) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (OverridesKey(program) + L"\\DllOverrides").c_str(), 0, KEY_SET_VALUE,
                          &key) == ERROR_SUCCESS) {
            for (const wchar_t* name : PlantedNames) {
                std::wstring module = name;
                module.resize(module.size() - 4);
                RegDeleteValueW(key, module.c_str());
            }
            RegCloseKey(key);
        }
        for (const std::wstring& created : CreatedKeys)
            if (created == program) RegDeleteTreeW(HKEY_CURRENT_USER, OverridesKey(program).c_str());
    }

    static std::wstring Planted(const wchar_t* name) { return WindowsPath(TAVRIN_PLANTED_DIR) + L"\\" + name; }

    // Copies `program` into the program folder and starts it there with the work folder as
    // its current folder, its output discarded.
    PROCESS_INFORMATION Start(const char* program, const wchar_t* name) {
        const std::wstring copy = ProgramFolder + L"\\" + name;
        PROCESS_INFORMATION process = {};
        EXPECT_TRUE(CopyFileW(WindowsPath(program).c_str(), copy.c_str(), FALSE));
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE discard = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = discard;
        std::wstring commandLine = L"\"" + copy + L"\"";
        EXPECT_TRUE(CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                   WorkFolder.c_str(), &startup, &process));
        CloseHandle(discard);
        return process;
    }

    // Waits for the process to end; its exit code, or -1 when it did not end in time.
    static long Finish(PROCESS_INFORMATION& process) {
        DWORD code = static_cast<DWORD>(-1);
        if (WaitForSingleObject(process.hProcess, WaitMilliseconds) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        else if (TerminateProcess(process.hProcess, 1))
            WaitForSingleObject(process.hProcess, WaitMilliseconds);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return static_cast<long>(code);
    }

    std::vector<std::wstring> Markers() const { return NamesIn(MarkerFolder); }
};

// The planted files do what the other cases rely on: loaded, each leaves its marker.
TEST_F(PlantedLibraryTest, APlantedLibraryLeavesItsMarkerWhenLoaded) {
    for (const wchar_t* name : PlantedNames) {
        const std::wstring copy = Root + L"\\loaded-" + name;
        ASSERT_TRUE(CopyFileW(Planted(name).c_str(), copy.c_str(), FALSE));
        HMODULE library = LoadLibraryW(copy.c_str());
        ASSERT_NE(library, nullptr);
        FreeLibrary(library);
        DeleteFileW(copy.c_str());
        std::wstring expected = name;
        expected.replace(expected.size() - 4, 4, L".loaded");
        EXPECT_EQ(Text(Markers()), Text({expected}));
        for (const std::wstring& marker : Markers()) DeleteFileW((MarkerFolder + L"\\" + marker).c_str());
    }
}

// The commands that load a library (the choosers') and the About box, from start to Close, on
// an event whose name loads the shaper and the composition of marks: "Café שלום 😀" with the
// accent typed as a mark.
TEST_F(PlantedLibraryTest, TheClockLoadsNoPlantedLibrary) {
    const char settings[] = "[Event0]\r\nName=Cafe\xcc\x81 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80\r\n"
                            "Month=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\n"
                            "TZ=(GMT) Mon\r\n";
    HANDLE file = CreateFileW((WorkFolder + L"\\Tavrin.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, settings, sizeof settings - 1, &written, nullptr));
    CloseHandle(file);
    struct Case {
        UINT Command;
        bool OwnBox;  // the box is the program's own (titled "Tavrin"), not the platform's chooser
    };
    const Case cases[] = {{CmdFont, false}, {CmdCharColor, false}, {CmdBackColor, false}, {CmdAbout, true}};
    PROCESS_INFORMATION process = Start(TAVRIN_EXE, L"Tavrin.exe");
    ASSERT_NE(process.hProcess, nullptr);
    WaitForInputIdle(process.hProcess, WaitMilliseconds);
    HWND clock = WaitForWindow(process.dwProcessId, L"Tavrin");
    if (!clock) {
        Finish(process);
        FAIL() << "the clock window did not show; markers: " << Text(Markers());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        PostMessageW(clock, WM_SYSCOMMAND, c.Command, 0);
        HWND box = WaitForWindow(process.dwProcessId, L"#32770");
        ASSERT_NE(box, nullptr) << "the command showed no dialog";
        EXPECT_EQ(TitleOf(box) == ProgramName, c.OwnBox) << "the dialog is titled \"" << TitleOf(box) << "\"";
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitUntilGone(box));
    }
    PostMessageW(clock, WM_CLOSE, 0, 0);
    EXPECT_EQ(Finish(process), 0);
    EXPECT_EQ(Text(Markers()), "");
}

// A plain run, which prints the face of the default event.
TEST_F(PlantedLibraryTest, TheTerminalClockLoadsNoPlantedLibrary) {
    PROCESS_INFORMATION process = Start(TAVRIN_CLI_EXE, L"tavrin-cli.exe");
    ASSERT_NE(process.hProcess, nullptr);
    EXPECT_EQ(Finish(process), 0);
    EXPECT_EQ(Text(Markers()), "");
}

// Run last: the restriction lasts for the rest of this process.
TEST_F(PlantedLibraryTest, AfterTheRestrictionALibraryIsNotLookedForBesideTheProgramOrInTheCurrentFolder) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring besideSelf = self;
    besideSelf.resize(besideSelf.rfind(L'\\') + 1);
    const std::wstring besideProgram = besideSelf + L"tavrin-planted-beside.dll";
    const std::wstring inWorkFolder = WorkFolder + L"\\tavrin-planted-current.dll";
    ASSERT_TRUE(CopyFileW(Planted(L"version.dll").c_str(), besideProgram.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Planted(L"version.dll").c_str(), inWorkFolder.c_str(), FALSE));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(WorkFolder.c_str());
    for (bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "restricted" : "as the process starts");
        if (restricted) RestrictLibrarySearch();
        for (const wchar_t* name : {L"tavrin-planted-beside.dll", L"tavrin-planted-current.dll"}) {
            HMODULE library = LoadLibraryW(name);
            EXPECT_EQ(library != nullptr, !restricted) << Narrow(name);
            if (library) FreeLibrary(library);
            // The choosers' loader looks in the system folder alone, restricted or not.
            EXPECT_EQ(LoadChooserLibrary(name), nullptr) << Narrow(name);
        }
    }
    EXPECT_NE(LoadChooserLibrary(L"comdlg32.dll"), nullptr);
    SetCurrentDirectoryW(previous);
    DeleteFileW(besideProgram.c_str());
}

}  // namespace
