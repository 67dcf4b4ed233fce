// Defines TAVRIN_ADDRESS_SANITIZER in a build under AddressSanitizer (GCC's and clang's ways
// of telling), for tests that count or limit the heap, which the sanitizer does itself.
#pragma once
#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_ADDRESS_SANITIZER 1
#endif
#endif
