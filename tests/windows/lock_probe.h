// Whether a settings file's save lock is held by someone else, as another thread finds it.
#pragma once
#include <string>
#include <thread>

#include "store/store_platform.h"

// Takes the lock of `path` on another thread (a mutex is had again by the thread that
// holds it) without waiting; true when another holder kept it.
inline bool LockedElsewhere(const std::string& path) {
    bool busy = false;
    std::thread([&] {
        FileLock lock = AcquireFileLock(path.c_str(), 0);
        busy = lock.Busy;
        ReleaseFileLock(&lock);
    }).join();
    return busy;
}
