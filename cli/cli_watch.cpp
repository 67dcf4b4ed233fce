// The --watch loop: one line for every second of the system clock, woken on each second's start.
#include "cli_watch.h"
#include "cli_output.h"
#include "cli_platform.h"
#include "cli_text.h"
#include "face.h"

// The width assumed for a terminal that does not tell its own.
constexpr int DefaultColumns = 80;

// Writes one line: on a terminal over the last one. The row is blanked first and the line cut
// to one column less than the terminal's width, so it never wraps (a wrapped line would leave
// its first rows behind, as a carriage return goes back only to the start of the last) and
// the cursor never waits at the margin.
// The room of a line in place: one column less than the terminal's width.
static size_t RoomOf(int columns) { return static_cast<size_t>((columns > 1 ? columns : DefaultColumns) - 1); }

static bool ShowLine(const std::string& line, bool inPlace, int columns) {
    if (!inPlace) return Emit(line + "\n");
    const size_t room = RoomOf(columns);
    return Emit("\r" + std::string(room, ' ') + "\r" + CutToColumns(line, room));
}

int RunWatch(const std::function<std::string(int64_t, size_t)>& lineAt, bool inPlace) {
    InstallWatchSignals();
    int columns = inPlace ? OutputColumns() : 0;
    bool shownOne = false;
    int64_t shown = 0;
    while (!StopRequested()) {
        const bool resized = inPlace && TakeResize();
        if (resized) columns = OutputColumns();
        const int64_t now = CurrentInstant();
        if (!shownOne || now != shown || resized) {
            // A stop that cuts a waiting write short is a stop, not a failed output.
            if (!ShowLine(lineAt(now, inPlace ? RoomOf(columns) : 0), inPlace, columns)) return StopRequested() ? 0 : OutputFailure();
            shown = now, shownOne = true;
        }
        SleepToNextSecond();
    }
    if (inPlace && !Emit("\n")) return OutputFailure();
    return 0;
}
