// tests/support/sanitizers.h - what tests need to know of the sanitizer they run under.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_SANITIZERS_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_SANITIZERS_H

namespace zyntest {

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

// What a death test expects when an object is used after its destruction: the
// host's own report, or under AddressSanitizer the sanitizer's, which comes
// first since the memory is freed at once there.
inline const char* AfterDestruction(const char* hostReport) {
  return kAddressSanitizer ? "heap-use-after-free" : hostReport;
}

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_SANITIZERS_H
