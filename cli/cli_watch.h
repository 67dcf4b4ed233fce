// The --watch loop: one line for every second of the system clock, woken on each second's start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Shows lineAt(second, columns) at the start of every second until SIGINT or SIGTERM, or until
// the output is closed; inPlace rewrites one terminal line, cut to the terminal's width (read
// again when the terminal changes size), instead of writing a line each. `columns` is the room
// that the line has (0: any), so that lineAt can choose what gives way.
// Gives the exit code: 0, or 1 when the output failed for another reason than a closed pipe.
int RunWatch(const std::function<std::string(int64_t, size_t)>& lineAt, bool inPlace);
