#pragma once

// Timing and memory figures for the benchmarks.
//
//   const auto start = bench::Clock::now();  ...  times.push_back(bench::msSince(start));
//   std::printf("%.1f ms\n", bench::median(times));

#include <chrono>
#include <functional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

double msSince(Clock::time_point start);

// Wall-clock milliseconds `work` takes.
double msOf(const std::function<void()>& work);

// CPU time of the whole process (all threads) in ms: with the machine shared, wall-clock
// figures alone can hide whether the work itself grew or the cores were busy elsewhere.
double cpuMs();

// The one-minute load average; -1 when it cannot be read.
double loadAverage();

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long statusKiB(const char* field);

// Resets the resident set's high-water mark to the current size, so that VmHWM afterwards is
// the peak of what follows.
bool resetPeakRss();

}  // namespace bench
