// Fixed-width text helpers and the leading-number rule.
#include "text.h"

void CopyText(char* dst, const char* src, size_t width) {
    if (width == 0) return;
    size_t i = 0;
    for (; i + 1 < width && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
}

int32_t LeadingNumber(const char* text) {
    const char* p = text;
    while (IsBlank(*p) || *p == '\n' || *p == '\r') ++p;  // white space, as C's isspace has it
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    uint32_t value = 0;  // unsigned, so that wrapping past the 32-bit range is defined
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}
