// The threading calls that the C++ runtime makes, answered for a program of one thread.
#include <cstdint>

// The exception runtime guards its emergency pool with a mutex and keeps its per-thread
// record through thread-local keys; the threading library that answers these calls
// otherwise is a tenth of the program. The clock runs on one thread (COM calls reach its
// objects through the window's own message loop), so a lock has nothing to exclude, a
// once-only call runs at its first use, and each key holds one value.
namespace {
constexpr unsigned KeyCapacity = 16;
void* KeyValues[KeyCapacity];
unsigned KeysMade;
}  // namespace

extern "C" {
int pthread_mutex_init(void** mutex, const void*) { *mutex = nullptr; return 0; }
int pthread_mutex_destroy(void**) { return 0; }
int pthread_mutex_lock(void**) { return 0; }
int pthread_mutex_unlock(void**) { return 0; }
int pthread_once(long* once, void (*function)(void)) {
    if (*once == 0) {
        *once = 1;
        function();
    }
    return 0;
}
int pthread_key_create(unsigned* key, void (*)(void*)) {
    if (KeysMade == KeyCapacity) return 11;  // EAGAIN
    *key = KeysMade++;
    return 0;
}
void* pthread_getspecific(unsigned key) { return key < KeysMade ? KeyValues[key] : nullptr; }
int pthread_setspecific(unsigned key, const void* value) {
    if (key >= KeysMade) return 22;  // EINVAL
    KeyValues[key] = const_cast<void*>(value);
    return 0;
}
}
