// The library search on POSIX: nothing to restrict.
#include "platform.h"

// The dynamic loader does not search the current folder, so nothing planted there is loaded.
void RestrictLibrarySearch() {}
