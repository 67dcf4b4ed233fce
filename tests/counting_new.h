// A replacement operator new that counts the live heap bytes and their peak; include it in one file of a program.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Every allocation of the program is counted, so that a test or a benchmark can read the
// peak of live heap bytes that one call takes: set PeakBytes to LiveBytes, call, subtract.
inline std::atomic<size_t> LiveBytes{0}, PeakBytes{0};
constexpr size_t CountedBlockHeader = alignof(std::max_align_t);  // room for the size, alignment kept

// The compiler sees malloc's block freed through a pointer operator new gave out; they are one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size) {
    char* block = static_cast<char*>(std::malloc(size + CountedBlockHeader));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    const size_t live = LiveBytes += size;
    size_t peak = PeakBytes.load();
    while (live > peak && !PeakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + CountedBlockHeader;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* block = static_cast<char*>(p) - CountedBlockHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    LiveBytes -= size;
    std::free(block);
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
