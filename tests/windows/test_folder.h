// A folder of its own in the temporary folder for each test case: made, listed and removed.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// Makes a new folder in the temporary folder, named `prefix`, the process id and the running
// test's name, and gives its path (empty, with the test failed, when it cannot be made).
inline std::string MakeTestFolder(const char* prefix) {
    char base[MAX_PATH];
    if (GetTempPathA(sizeof base, base) == 0) {
        ADD_FAILURE() << "no temporary folder";
        return std::string();
    }
    const std::string folder = std::string(base) + prefix + std::to_string(GetCurrentProcessId()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    ADD_FAILURE() << "cannot make " << folder;
    return std::string();
}

// The names in `folder`, "." and ".." left out.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Removes the files in `folder`, then the folder.
inline void RemoveTestFolder(const std::string& folder) {
    for (const std::string& name : NamesIn(folder)) DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}
