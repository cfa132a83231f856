#pragma once
// Whether this build runs under AddressSanitizer, which makes the programs
// several times slower, cannot run under an address-space limit and watches
// only memory from the ordinary allocator.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
