// host/settings_store/repository_limits.h - how large a repository file may be, and how long a save
// waits.
//
// Both are read from the environment with the settings folder, at the first
// lookup after a reset: a repository keeps the limits it was found with.
#ifndef ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_LIMITS_H
#define ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_LIMITS_H

#include <chrono>
#include <cstdint>

namespace zynhost {

struct RepositoryLimits {
  static constexpr std::uint64_t kDefaultMaxBytes = 256ULL * 1024 * 1024;
  static constexpr std::chrono::milliseconds kDefaultLockTimeout{10000};
  // The largest values the environment may give.
  static constexpr std::uint64_t kLargestMaxBytes = (1ULL << 63) - 1;
  static constexpr std::uint64_t kLargestLockTimeoutMs = (1ULL << 31) - 1;
  // A larger file is refused unread.
  std::uint64_t maxBytes = kDefaultMaxBytes;
  // The longest a save waits for another holder of the repository's lock.
  std::chrono::milliseconds lockTimeout = kDefaultLockTimeout;
};

// ZYNHOST_MAX_REPOSITORY_BYTES and ZYNHOST_LOCK_TIMEOUT_MS, each a decimal
// number from 0 to its largest value above; the default for a variable that
// is unset, and for one set to anything else (the empty text, a sign, a
// number too large) the default with one warning line on standard error
// naming the variable, its value and the default.
RepositoryLimits RepositoryLimitsFromEnvironment();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_LIMITS_H
