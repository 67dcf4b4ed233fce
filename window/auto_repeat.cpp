// The auto-repeat of a held step press: one step at the press, none at the next new second,
// then one at each further new second until the release.
#include "auto_repeat.h"
#include "selection.h"

static RepeatState State = RepeatState::Idle;
static bool Backward = false;  // the direction of the press: previous event when set

static void Step() {
    if (Backward) SelectPreviousEvent();
    else SelectNextEvent();
}

RepeatState AutoRepeatState() { return State; }

void ResetAutoRepeat() {
    State = RepeatState::Idle;
    Backward = false;
}

void PressAutoRepeat(bool backward) {
    State = RepeatState::Held;
    Backward = backward;
    Step();
}

void ReleaseAutoRepeat() { State = RepeatState::Idle; }

bool TickAutoRepeat() {
    switch (State) {
    case RepeatState::Idle: return false;
    case RepeatState::Held: State = RepeatState::Repeating; return false;
    case RepeatState::Repeating: Step(); return true;
    }
    return false;
}
