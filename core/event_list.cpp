// The event record, the event list with its default event, and the display-name rule.
#include "event_list.h"
#include "text.h"
#include <cstdlib>

// Keeps the events in one fixed block of records. CreateEventList gets the block through a
// replaceable allocator and copies the default event into slot 0; the zero fill leaves the other
// names empty, which is how LastEventIndex finds the end.
const EventRecord DefaultEvent = {"Y2k | last year of the millenium", "Jan", "01", "2000", "00", "00", "00", "24",
                                  "(GMT-05:00) Eas"};

EventRecord* EventList = nullptr;

static void* ZeroFilled(unsigned long bytes) { return std::calloc(1, bytes); }
void* (*EventBlockAllocator)(unsigned long bytes) = ZeroFilled;

EventRecord* AllocateEventBlock() { return static_cast<EventRecord*>(EventBlockAllocator(EventListBytes)); }

// Frees with std::free, so a replacement allocator must return memory that std::free accepts, or
// null.
void ReleaseEventBlock(EventRecord* block) { std::free(block); }

EventRecord* CreateEventList() {
    EventRecord* list = AllocateEventBlock();
    if (list) CopyEventFields(&list[0], &DefaultEvent);
    return list;
}

void CopyEventFields(EventRecord* dst, const EventRecord* src) {
    for (const EventField& f : EventFields) CopyText(FieldText(dst, f), FieldText(src, f), static_cast<size_t>(f.Width));
}

int LastEventIndex(const EventRecord* list) {
    // Names after a gap do not count: with slots 0, 1 and 3 named the result is 1.
    for (int i = 0; i < EventCapacity; ++i)
        if (list[i].Name[0] == '\0') return i > 0 ? i - 1 : 0;  // slot 0 always counts
    return EventCapacity - 1;
}

void MakeDisplayName(const char* name, char* displayName) {
    int i = 0;
    for (; i < NameWidth - 1 && name[i] != '\0' && name[i] != '|'; ++i) displayName[i] = name[i];
    displayName[i] = '\0';
}
