// Timings of alternating rounds: the engine and its yardstick run one after
// the other in every round, so that whatever else the machine does falls on
// both. Each side is reported by its fastest and its median round, and the
// ratio of the two sides by the ratio of those.
#ifndef BENCH_ROUNDS_H
#define BENCH_ROUNDS_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace rounds {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Series {
 public:
  void add(double seconds) { m_seconds.push_back(seconds); }
  double min() const { return *std::min_element(m_seconds.begin(), m_seconds.end()); }
  double median() const {
    std::vector<double> sorted = m_seconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  bool empty() const { return m_seconds.empty(); }

 private:
  std::vector<double> m_seconds;
};

// One line: the label, both sides' min and median in milliseconds, and the
// ratios engine/yardstick of the mins and of the medians.
inline void printRatio(const char* label, const Series& engine, const Series& yardstick) {
  std::printf("%-34s engine min %9.3f med %9.3f ms | yardstick min %9.3f med %9.3f ms | "
              "ratio min %5.2f med %5.2f\n",
              label, engine.min() * 1e3, engine.median() * 1e3, yardstick.min() * 1e3,
              yardstick.median() * 1e3, engine.min() / yardstick.min(),
              engine.median() / yardstick.median());
}

}  // namespace rounds

#endif  // BENCH_ROUNDS_H
