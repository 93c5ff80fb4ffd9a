// A small baseline TIFF image (little-endian, uncompressed, one strip), as
// the bytes of a file, for tests that feed a detector image to the program
// by name.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

// Sample types of the pixels.
enum class TiffPixels { u8, u16, f32 };

// An nx x ny image whose pixel (i, j) (from 0, row 0 first in the file)
// holds f(i, j).
inline std::string tiff_image(int nx, int ny, TiffPixels type,
                              const std::function<double(int, int)>& f) {
  const int bytes = type == TiffPixels::u8 ? 1 : type == TiffPixels::u16 ? 2 : 4;
  const auto put = [](std::string& s, std::size_t at, std::uint32_t v, int n) {
    for (int b = 0; b < n; ++b) s[at + static_cast<std::size_t>(b)] = static_cast<char>(v >> (8 * b));
  };
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(nx) * ny * bytes;
  const Entry entries[] = {{256, 4, static_cast<std::uint32_t>(nx)},
                           {257, 4, static_cast<std::uint32_t>(ny)},
                           {258, 3, static_cast<std::uint32_t>(8 * bytes)},
                           {259, 3, 1},
                           {262, 3, 1},
                           {273, 4, 0},
                           {277, 3, 1},
                           {278, 4, static_cast<std::uint32_t>(ny)},
                           {279, 4, pixel_bytes},
                           {339, 3, type == TiffPixels::f32 ? 3u : 1u}};
  const std::size_t count = sizeof entries / sizeof entries[0];
  const std::size_t pixels_at = 8 + 2 + 12 * count + 4;
  std::string t(pixels_at + pixel_bytes, '\0');
  t.replace(0, 4, std::string("II*\0", 4));
  put(t, 4, 8, 4);
  put(t, 8, static_cast<std::uint32_t>(count), 2);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = 10 + 12 * k;
    put(t, at, entries[k].tag, 2);
    put(t, at + 2, entries[k].type, 2);
    put(t, at + 4, 1, 4);
    const std::uint32_t value =
        entries[k].tag == 273 ? static_cast<std::uint32_t>(pixels_at) : entries[k].value;
    put(t, at + 8, value, entries[k].type == 3 ? 2 : 4);
  }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const std::size_t at = pixels_at + (static_cast<std::size_t>(j) * nx + i) * bytes;
      const double v = f(i, j);
      if (type == TiffPixels::f32) {
        const float value = static_cast<float>(v);
        std::uint32_t word = 0;
        std::memcpy(&word, &value, 4);
        put(t, at, word, 4);
      } else {
        put(t, at, static_cast<std::uint32_t>(v), bytes);
      }
    }
  return t;
}
