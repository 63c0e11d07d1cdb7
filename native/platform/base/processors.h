#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The processors this process may run on (its affinity mask), at least 1. A process confined to
// two processors of a large machine gets 2, where std::thread::hardware_concurrency() counts all.
unsigned usableProcessorCount();

// The processor time this process's control group may use, in processors (a quota of 150 ms
// every 100 ms is 1.5): the smallest limit on the way from its group up to the hierarchy's root,
// of cgroup v2's cpu.max and v1's CFS quota alike. Nothing when no limit is set. A group limited
// below its processors runs only part of each period: threads beyond the quota then stand still
// together, for the rest of it, however many processors are idle. `root` stands for "/" in tests.
std::optional<double> processorQuota(const std::filesystem::path& root = "/");

}  // namespace platform

namespace platform {

// Seconds the calling thread has spent ready to run but kept from a processor (waiting for its
// turn, or for its group's quota) since it started; nothing where the system does not say. A
// stopped thread is not ready to run: the time it stands still does not count.
std::optional<double> threadWaitingTime();

}  // namespace platform
