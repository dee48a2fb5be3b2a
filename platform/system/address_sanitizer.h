#pragma once

// Whether the address sanitizer watches this build's heap (GCC says so with
// __SANITIZE_ADDRESS__, Clang through __has_feature). Code that would hand
// the heap's work to the system (own maps, heap tuning) leaves it to the
// heap then, where the sanitizer sees past the ends of blocks.
namespace platform::system {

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

}  // namespace platform::system
