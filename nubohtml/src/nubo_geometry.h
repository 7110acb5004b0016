// The range of the engine's geometry. Attribute lengths are read into it
// and every sum of lengths is taken in 64 bits and brought back into it, so
// that no markup can overflow the 32-bit sizes and positions of the cells.
// Ordinary pages stay far inside it.
#ifndef NUBO_GEOMETRY_H
#define NUBO_GEOMETRY_H

#include <cmath>
#include <cstdint>

// Above the 16,777,215 plus spacing of a table's widest measure.
constexpr int kNuboMaxLength = 100000000;

inline int NuboClampLength(int64_t value) {
  if (value > kNuboMaxLength) return kNuboMaxLength;
  if (value < -kNuboMaxLength) return -kNuboMaxLength;
  return static_cast<int>(value);
}

// A number read from markup, truncated toward zero; NaN counts 0.
inline int NuboClampLength(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kNuboMaxLength) return kNuboMaxLength;
  if (value <= -kNuboMaxLength) return -kNuboMaxLength;
  return static_cast<int>(value);
}

// a + b, and a - b, in the range.
inline int NuboAddLengths(int64_t a, int64_t b) { return NuboClampLength(a + b); }

#endif  // NUBO_GEOMETRY_H
