// The selected event: its index, instant and display name, and the steps through the list.
#include "selection.h"
#include "instant.h"

// Both steps through the list end in SelectEvent, which sets the index, instant and name together,
// then calls the save link and the window link. A link left null is skipped, so selecting works
// before attachment and after DetachSelection.
int32_t CurrentEvent = 0;
int64_t TargetInstant = 0;
char DisplayName[NameWidth];  // zero-filled, so empty

static void (*SaveLink)(int32_t index) = nullptr;
static SelectionWindowLinks WindowLinks = {nullptr, nullptr};

void AttachSelectionSave(void (*saveCurrentEvent)(int32_t index)) { SaveLink = saveCurrentEvent; }
void AttachSelectionWindow(const SelectionWindowLinks& links) { WindowLinks = links; }

void DetachSelection() {
    SaveLink = nullptr;
    WindowLinks = {nullptr, nullptr};
}

int32_t StartEventIndex(int settingsUsable, int32_t savedIndex) {
    // The range test must come first, since the next line reads EventList at this index; an empty
    // name there also falls back to 0.
    if (!settingsUsable || savedIndex < 0 || savedIndex >= EventCapacity) return 0;
    return EventList[savedIndex].Name[0] == '\0' ? 0 : savedIndex;
}

void SelectEvent(int32_t index) {
    if (index < 0 || index >= EventCapacity) index = 0;  // never read outside the list
    CurrentEvent = index;
    TargetInstant = EventInstant(EventList[index]);
    MakeDisplayName(EventList[index].Name, DisplayName);
    // Called only now, so that both links find all three values already matching.
    if (SaveLink) SaveLink(CurrentEvent);
    if (WindowLinks.ShowSelection) WindowLinks.ShowSelection();
}

static void RepaintWhole() {
    if (WindowLinks.RepaintWhole) WindowLinks.RepaintWhole();
}

void SelectPreviousEvent() {
    SelectEvent(CurrentEvent == 0 ? LastEventIndex(EventList) : CurrentEvent - 1);
    RepaintWhole();
}

void SelectNextEvent() {
    // With a last index of 3, both 3 and a stray 5 wrap to 0.
    SelectEvent(CurrentEvent >= LastEventIndex(EventList) ? 0 : CurrentEvent + 1);
    RepaintWhole();
}
