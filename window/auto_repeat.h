// The auto-repeat of a held step press: one step at the press, none at the next new second,
// then one at each further new second until the release.
#pragma once

enum class RepeatState {
    Idle,       // no step press held
    Held,       // a step press held; the first new second after it does not step
    Repeating,  // still held: every new second steps
};

RepeatState AutoRepeatState();
void ResetAutoRepeat();                   // Idle, stepping forward
void PressAutoRepeat(bool backward);      // a step-zone press: steps at once, then Held
void ReleaseAutoRepeat();                 // the press ends: Idle
bool TickAutoRepeat();                    // a new second; true when it stepped
