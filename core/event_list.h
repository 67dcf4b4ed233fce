// The event record, the event list with its default event, and the display-name rule.
#pragma once
#include <cstddef>
#include <cstdint>

// Field widths, terminator included; a record is these nine fields back to back.
constexpr int NameWidth = 51, MonthWidth = 4, DayWidth = 3, YearWidth = 5, HourWidth = 3,
              MinWidth = 3, SecWidth = 3, AmPmWidth = 3, TzWidth = 16;
constexpr int EventCapacity = 50;

struct EventRecord {
    char Name[NameWidth];
    char Month[MonthWidth];
    char Day[DayWidth];
    char Year[YearWidth];
    char Hour[HourWidth];
    char Min[MinWidth];
    char Sec[SecWidth];
    char AmPm[AmPmWidth];
    char TZ[TzWidth];
};
static_assert(sizeof(EventRecord) == 91, "an event record is 91 bytes");

// One field of the record: its key in the settings file, where it lies, its width.
struct EventField {
    const char* Key;
    size_t Offset;
    int Width;
};
constexpr int EventFieldCount = 9;
// The nine fields in the record's order, Name first.
inline constexpr EventField EventFields[EventFieldCount] = {
    {"Name", offsetof(EventRecord, Name), NameWidth},   {"Month", offsetof(EventRecord, Month), MonthWidth},
    {"Day", offsetof(EventRecord, Day), DayWidth},      {"Year", offsetof(EventRecord, Year), YearWidth},
    {"Hour", offsetof(EventRecord, Hour), HourWidth},   {"Min", offsetof(EventRecord, Min), MinWidth},
    {"Sec", offsetof(EventRecord, Sec), SecWidth},      {"AmPm", offsetof(EventRecord, AmPm), AmPmWidth},
    {"TZ", offsetof(EventRecord, TZ), TzWidth},
};
static_assert(EventFields[EventFieldCount - 1].Offset + TzWidth == sizeof(EventRecord), "the fields cover the record");
inline char* FieldText(EventRecord* e, const EventField& f) { return reinterpret_cast<char*>(e) + f.Offset; }
inline const char* FieldText(const EventRecord* e, const EventField& f) {
    return reinterpret_cast<const char*>(e) + f.Offset;
}
constexpr int EventListBytes = EventCapacity * static_cast<int>(sizeof(EventRecord));  // 4550

extern const EventRecord DefaultEvent;

// The process-wide list (null until CreateEventList); selection.h holds the selected index.
extern EventRecord* EventList;

// Obtains one zero-filled block of EventCapacity records; null when no memory is left.
// Tests may replace EventBlockAllocator to make allocation fail.
extern void* (*EventBlockAllocator)(unsigned long bytes);
EventRecord* AllocateEventBlock();
void ReleaseEventBlock(EventRecord* block);

// A new block with the DefaultEvent in slot 0, or null.
EventRecord* CreateEventList();

// Copies the nine fields of src into dst, each cut to its width and terminated.
void CopyEventFields(EventRecord* dst, const EventRecord* src);

// Index of the last event: the slot before the first empty Name, or 49 when all are named.
int LastEventIndex(const EventRecord* list);

// The Name up to its first '|' (the whole Name without one), into a NameWidth buffer.
void MakeDisplayName(const char* name, char* displayName);
