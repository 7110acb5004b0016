// The peak resident size of this process image (VmHWM), in KB; -1 when the
// kernel does not tell. Unlike the resource usage's maximum, it does not
// start from the size of the process that started this one.
#ifndef BENCH_PEAK_RESIDENT_H
#define BENCH_PEAK_RESIDENT_H

#include <cstdlib>
#include <fstream>
#include <string>

inline long peakResidentKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

#endif
