// The program's message boxes, shared by the clock window and the Events dialog.
#include "message_box.h"
#include "wide_text.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <cstdio>
#include <string>

// Texts stay UTF-8 from TellUser through the replaceable ShowMessageBox pointer and are widened
// only here; TellSaveFailure composes its message and takes the same path.
static int PlatformMessageBox(HWND owner, const char* text, const char* title, UINT style) {
    // Both wide buffers are temporaries that live until the full expression ends, so they outlast
    // the modal call.
    return MessageBoxW(owner, WideText<ShortTextUnits>(text), WideText<ShortTextUnits>(title), style);
}
int (*ShowMessageBox)(HWND owner, const char* text, const char* title, UINT style) = PlatformMessageBox;

int TellUser(HWND owner, const char* text, UINT icon) { return ShowMessageBox(owner, text, ProgramName, icon); }

void TellSaveFailure(HWND owner, const char* text) {
    std::string reason;
    if (!SaveFailure(&reason, text == nullptr)) return;
    // A longer message is cut by snprintf to 1023 bytes and its terminator.
    char message[ShortTextUnits];
    if (text) std::snprintf(message, sizeof message, "%s\r\n\n%s: %s.", text, SettingsFileName(), reason.c_str());
    else std::snprintf(message, sizeof message, "Couldn't save settings to %s: %s.", SettingsFileName(), reason.c_str());
    TellUser(owner, message, MB_ICONINFORMATION);
}
