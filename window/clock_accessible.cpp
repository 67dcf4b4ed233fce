// The clock face as an accessible clock: its name, its value in words, its event's time, and what it tells readers.
#include "clock_accessible.h"
#include "clock_state.h"
#include "event_list.h"
#include "face.h"
#include "face_words.h"
#include "own_accessible.h"
#include <oleacc.h>
#include "selection.h"
#include "text.h"
#include "tick.h"
#include "zone.h"
#include <cstdio>

// The answers hold only while the clock's window and its list live.
static bool ClockAlive(HWND hwnd) { return hwnd == ClockWindow && EventList; }

static bool ClockName(HWND hwnd, char* out, size_t width) {
    if (!ClockAlive(hwnd)) return false;
    CopyText(out, DisplayName, width);
    return true;
}

static bool ClockValue(HWND hwnd, char* out, size_t width) {
    if (!ClockAlive(hwnd)) return false;
    char words[FaceWordsWidth];
    FaceInWords(ComputeElapsedTime(LastInstant, TargetInstant), DisplayName, words);
    CopyText(out, words, width);
    return true;
}

// Whether text begins with start, ASCII letters compared without regard to case, as the
// Events dialog's lists find a stored value among their rows.
static bool BeginsWith(const char* text, const char* start) {
    for (; *start; ++text, ++start) {
        const char a = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text + 32) : *text;
        const char b = (*start >= 'A' && *start <= 'Z') ? static_cast<char>(*start + 32) : *start;
        if (a != b) return false;
    }
    return true;
}

// The stored month or zone text as the dialog's row shows it: the first row that begins
// with it, or the text itself.
static const char* MonthRow(const char* month) {
    for (const char* name : MonthNames)
        if (*month && BeginsWith(name, month)) return name;
    return month;
}
static const char* ZoneRow(const char* tz) {
    for (int i = ZoneCount - 1; i >= 0; --i)
        if (*tz && BeginsWith(ZoneTable[i].Label, tz)) return ZoneTable[i].Label;
    return tz;
}

// "Jan 01 2000 12:00:00 am (GMT-05:00) Eastern Time (US & Canada)": the event's fields in
// the order of the dialog's lists.
static bool ClockDescription(HWND hwnd, char* out, size_t width) {
    if (!ClockAlive(hwnd)) return false;
    const EventRecord& e = EventList[CurrentEvent];
    std::snprintf(out, width, "%s %s %s %s:%s:%s %s %s", MonthRow(e.Month), e.Day, e.Year, e.Hour, e.Min, e.Sec, e.AmPm,
                  ZoneRow(e.TZ));
    return true;
}

static const AccessibleAnswers ClockAnswers = {ROLE_SYSTEM_CLOCK, ClockName, ClockValue, ClockDescription, true};

LRESULT AnswerClockObject(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    return AnswerAccessibleObject(hwnd, wParam, lParam, ClockAnswers);
}

void TellClockSelection(HWND hwnd) {
    if (!hwnd) return;
    TellAccessibleChange(hwnd, EVENT_OBJECT_NAMECHANGE);
    TellAccessibleChange(hwnd, EVENT_OBJECT_VALUECHANGE);
}

// What the face in words says: the sign and the whole minutes of the distance.
static bool SameWords(const ElapsedTime& a, const ElapsedTime& b) {
    return a.Negative == b.Negative && a.Days == b.Days && a.Hours == b.Hours && a.Minutes == b.Minutes;
}

void TellClockTicked(HWND hwnd, int64_t before, int64_t now) {
    if (!SameWords(ComputeElapsedTime(before, TargetInstant), ComputeElapsedTime(now, TargetInstant)))
        TellAccessibleChange(hwnd, EVENT_OBJECT_VALUECHANGE);
}
