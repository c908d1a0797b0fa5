// host/repository_limits.h - how large a repository file may be, and how long a save waits.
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
  // A larger file is refused unread.
  std::uint64_t maxBytes = kDefaultMaxBytes;
  // The longest a save waits for another holder of the repository's lock.
  std::chrono::milliseconds lockTimeout = kDefaultLockTimeout;
};

// ZYNHOST_MAX_REPOSITORY_BYTES and ZYNHOST_LOCK_TIMEOUT_MS, each a decimal
// number; the default for a variable that is unset or not such a number.
RepositoryLimits RepositoryLimitsFromEnvironment();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_LIMITS_H
