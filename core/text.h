// Fixed-width text helpers and the leading-number rule shared by every layer.
#pragma once
#include <cstddef>
#include <cstdint>

// Copies src into a buffer of `width` bytes (terminator included), cutting it to
// width - 1 characters; the result is always terminated. A width of 0 writes nothing.
void CopyText(char* dst, const char* src, size_t width);

// A blank within a line: space, tab, vertical tab or form feed.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The leading number of a text: blanks skipped, an optional sign, then decimal digits
// gathered in a signed 32-bit number that wraps past its range; no digits give 0.
int32_t LeadingNumber(const char* text);

// Signed 32-bit addition, subtraction and multiplication that wrap instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
