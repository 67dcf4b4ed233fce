// Libraries planted beside a copy of each shipped program and in its current folder: neither
// program loads them, at start or when a command needs a library.
//
// Under Wine the planted names are given the load order "native first", the order in which
// Windows looks for a library that is not one of its known ones. A planted library leaves a
// file named after it in a marker folder when it is loaded (planted_library.c).
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "clock_state.h"
#include "platform.h"

namespace {

constexpr DWORD WaitMilliseconds = 20000;
constexpr DWORD PollMilliseconds = 20;
const wchar_t* const PlantedNames[] = {L"comdlg32.dll", L"version.dll"};

// A path as Windows names it: CMake gives the build's paths as the host writes them, which
// under Wine are reached through drive Z.
std::wstring WindowsPath(const char* path) {
    std::wstring result;
    if (path[0] == '/') result = L"Z:";
    for (const char* c = path; *c; ++c) result += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return result;
}

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? value : L"";
}

// The names of the files in `folder`.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void RemoveFolder(const std::wstring& folder) {
    for (const std::wstring& name : FilesIn(folder)) DeleteFileW((folder + L"\\" + name).c_str());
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
    std::wstring Root, ProgramFolder, WorkFolder, MarkerFolder, SavedOverrides;

    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        Root = std::wstring(temp) + L"tavrin-planted-" + std::to_wstring(GetCurrentProcessId());
        ProgramFolder = Root + L"\\program";
        WorkFolder = Root + L"\\work";
        MarkerFolder = Root + L"\\markers";
        for (const std::wstring& folder : {Root, ProgramFolder, WorkFolder, MarkerFolder})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (const wchar_t* name : PlantedNames)
            for (const std::wstring& folder : {ProgramFolder, WorkFolder})
                ASSERT_TRUE(CopyFileW(Planted(name).c_str(), (folder + L"\\" + name).c_str(), FALSE));
        SetEnvironmentVariableW(L"TAVRIN_MARKER_DIR", MarkerFolder.c_str());
        // Read by Wine when it starts a program: the planted names are looked for as files
        // first, in the search order of the program, before Wine's own copies.
        SavedOverrides = Environment(L"WINEDLLOVERRIDES");
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (SavedOverrides + L";comdlg32,version=n,b").c_str());
    }

    void TearDown() override {
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", SavedOverrides.c_str());
        SetEnvironmentVariableW(L"TAVRIN_MARKER_DIR", nullptr);
        for (const std::wstring& folder : {ProgramFolder, WorkFolder, MarkerFolder}) RemoveFolder(folder);
        RemoveFolder(Root);
    }

    static std::wstring Planted(const wchar_t* name) { return WindowsPath(TAVRIN_PLANTED_DIR) + L"\\" + name; }

    // Copies `program` into the program folder and starts it there with the work folder as
    // its current folder, its output discarded.
    PROCESS_INFORMATION Start(const char* program, const wchar_t* name, const wchar_t* arguments = L"") {
        const std::wstring copy = ProgramFolder + L"\\" + name;
        PROCESS_INFORMATION process = {};
        EXPECT_TRUE(CopyFileW(WindowsPath(program).c_str(), copy.c_str(), FALSE));
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE discard = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = discard;
        std::wstring commandLine = L"\"" + copy + L"\" " + arguments;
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
        else
            TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return static_cast<long>(code);
    }

    std::vector<std::wstring> Markers() const { return FilesIn(MarkerFolder); }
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
        RemoveFolder(MarkerFolder);
        CreateDirectoryW(MarkerFolder.c_str(), nullptr);
    }
}

// The commands that load a library (the choosers') and the About box, from start to Close.
TEST_F(PlantedLibraryTest, TheClockLoadsNoPlantedLibrary) {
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
        FAIL() << "the clock window did not show";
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
        }
    }
    SetCurrentDirectoryW(previous);
    DeleteFileW(besideProgram.c_str());
}

}  // namespace
