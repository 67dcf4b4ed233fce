/* A stand-in for a library planted beside a program: when any process loads it, it creates
   the file PLANTED_NAME ".loaded" in the folder that TAVRIN_MARKER_DIR names, and does nothing
   else. Built once for each name it is planted under. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        WCHAR path[MAX_PATH];
        const WCHAR marker[] = L"\\" PLANTED_NAME L".loaded";
        const DWORD length = GetEnvironmentVariableW(L"TAVRIN_MARKER_DIR", path, MAX_PATH);
        if (length > 0 && length + sizeof marker / sizeof marker[0] <= MAX_PATH) {
            lstrcatW(path, marker);
            HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        }
    }
    return TRUE;
}
