// Whether the test was built with AddressSanitizer or ThreadSanitizer (gcc or clang), for the
// tests that run their whole real-sized case only in the optimised build.
#pragma once

namespace quellix::testing_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool Sanitized_Build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool Sanitized_Build = true;
#else
inline constexpr bool Sanitized_Build = false;
#endif
#else
inline constexpr bool Sanitized_Build = false;
#endif

}  // namespace quellix::testing_support
