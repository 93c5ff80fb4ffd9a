// An 8-bit red, green, blue colour as a test reads it back from a window or
// a rendered page.
#pragma once

#include <ostream>

struct Rgb8 {
  int r, g, b;
  bool operator==(const Rgb8&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb8& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
