// Image plate fixtures written here from the layouts, independently of the
// readers: a CCP4 pack encoder, mar345 and old MAR files in either byte
// order, and compressed diffraction data files.
#pragma once

#include <bit>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Bits appended least significant first.
class PackBits {
 public:
  void put(std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) {
      if (used_ == 0) bytes.push_back(0);
      if ((value >> i) & 1u) bytes.back() = static_cast<char>(bytes.back() | (1 << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  std::string bytes;

 private:
  int used_ = 0;
};

// The prediction differences of an image of x by y unsigned 16-bit pixels
// (x >= 2), each wrapped to a signed 16-bit number.
inline std::vector<int> pack_differences(const std::vector<int>& pixels, int x) {
  std::vector<int> v(pixels.size()), d(pixels.size());
  for (std::size_t p = 0; p < pixels.size(); ++p) v[p] = static_cast<std::int16_t>(pixels[p]);
  const std::size_t X = static_cast<std::size_t>(x);
  for (std::size_t p = 0; p < v.size(); ++p) {
    int prediction = 0;
    if (p == 0)
      prediction = 0;
    else if (p <= X)
      prediction = v[p - 1];
    else
      prediction = (v[p - 1] + v[p - X + 1] + v[p - X] + v[p - X - 1] + 2) / 4;
    d[p] = static_cast<std::int16_t>(v[p] - prediction);
  }
  return d;
}

// The identifier line and the bit stream. Blocks take 2^k differences with k
// cycling through 0..7, each block in the narrowest width that holds them,
// or now and then a wider one.
inline std::string ccp4_pack(const std::vector<int>& pixels, int x, int y, unsigned seed = 1) {
  static constexpr int widths[8] = {0, 4, 5, 6, 7, 8, 16, 32};
  const std::vector<int> d = pack_differences(pixels, x);
  char line[64];
  std::snprintf(line, sizeof line, "\nCCP4 packed image, X: %04d, Y: %04d\n", x, y);
  PackBits bits;
  std::mt19937 random(seed);
  std::size_t p = 0;
  for (int k = 0; p < d.size(); k = (k + 1) % 8) {
    const std::size_t n = std::size_t{1} << k;
    int code = 0;
    for (std::size_t i = p; i < p + n && i < d.size(); ++i) {
      while (code < 7 && d[i] != 0 &&
             (widths[code] == 0 || d[i] < -(1 << (widths[code] - 1)) ||
              d[i] >= (1 << (widths[code] - 1))))
        ++code;
    }
    if (random() % 5 == 0 && code < 7) ++code;
    bits.put(static_cast<std::uint32_t>(k | (code << 3)), 6);
    for (std::size_t i = p; i < p + n; ++i) {
      const int value = i < d.size() ? d[i] : 0;  // a last block may run past the image
      bits.put(static_cast<std::uint32_t>(value), widths[code]);
    }
    p += n;
  }
  return line + bits.bytes;
}

inline std::string word_bytes(std::int32_t v, bool big_endian) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[static_cast<std::size_t>(i)] = static_cast<char>(u >> (8 * (big_endian ? 3 - i : i)));
  return b;
}

inline std::string real_bytes(float v, bool big_endian) {
  std::int32_t bits;
  std::memcpy(&bits, &v, 4);
  return word_bytes(bits, big_endian);
}

struct Overflow {
  std::int32_t address, value;
};

inline std::string overflow_bytes(const std::vector<Overflow>& overflows, bool big_endian) {
  std::string out;
  for (const Overflow& o : overflows) out += word_bytes(o.address, big_endian) + word_bytes(o.value, big_endian);
  return out;
}

// A mar345 file: pixels row after row (16-bit values) and overflow pairs.
inline std::string mar345_file(const std::vector<int>& pixels, int x, int y,
                               const std::vector<Overflow>& overflows, bool big_endian,
                               const std::string& date = "Wed Dec 16 12:00:00 2026") {
  std::int32_t words[16] = {1234, x, static_cast<std::int32_t>(overflows.size()), 1, 0, x * y,
                            150, 100, 1541800, 150000, 0, 1000, 0, 0, 0, 0};
  std::string file;
  for (std::int32_t w : words) file += word_bytes(w, big_endian);
  std::string text = "PROGRAM        fixture";
  text.resize(64, ' ');
  std::string date_record = "DATE " + date;
  date_record.resize(64, ' ');
  std::string end = "END OF HEADER";
  end.resize(64, ' ');
  file += text + (date.empty() ? std::string() : date_record) + end;
  file.resize(4096, ' ');
  std::string records = overflow_bytes(overflows, big_endian);
  records.resize((records.size() + 63) / 64 * 64, '\0');
  return file + records + ccp4_pack(pixels, x, y);
}

// An old MAR file; plain (2-byte pixels in the file's order) or packed.
inline std::string old_mar_file(const std::vector<int>& pixels, int x, int y,
                                const std::vector<Overflow>& overflows, bool big_endian,
                                bool packed, const std::string& date = "16-DEC-2026 12:00:00    ") {
  std::string header = word_bytes(x, big_endian) + word_bytes(y, big_endian) +
                       word_bytes(0, big_endian) + word_bytes(0, big_endian) +
                       word_bytes(static_cast<std::int32_t>(overflows.size()), big_endian);
  header.resize(76, '\0');
  header += real_bytes(1.5418f, big_endian) + real_bytes(120.0f, big_endian) +
            real_bytes(0.0f, big_endian) + real_bytes(1.0f, big_endian);
  header.resize(100, '\0');
  header += date.substr(0, 24);
  header.resize(static_cast<std::size_t>(2 * x), '\0');
  if (packed) return header + overflow_bytes(overflows, big_endian) + ccp4_pack(pixels, x, y);
  std::string image;
  for (int v : pixels) {
    const auto u = static_cast<std::uint16_t>(v);
    image += big_endian ? std::string{static_cast<char>(u >> 8), static_cast<char>(u & 255)}
                        : std::string{static_cast<char>(u & 255), static_cast<char>(u >> 8)};
  }
  return header + image + overflow_bytes(overflows, big_endian);
}

// Pixels of a smooth image with noise and a few big steps.
inline std::vector<int> plate_pixels(int x, int y, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> p(static_cast<std::size_t>(x) * y);
  for (int j = 0; j < y; ++j)
    for (int i = 0; i < x; ++i) {
      int v = 100 + 3 * i + 2 * j + static_cast<int>(random() % 7);
      if (random() % 50 == 0) v = static_cast<int>(random() % 65536);
      p[static_cast<std::size_t>(j) * x + i] = v;
    }
  return p;
}

// A compressed diffraction data file built from the layout: the header, then each difference in
// the nibbles of its magnitude range.
inline std::string generated_cdd(int nx, int ny, const std::vector<int>& pixels) {
  char header[80];
  std::snprintf(header, sizeof header, "CDD V01.00A X NUMBER =%8d; Y NUMBER =%8d; DATA (C1) =", nx, ny);
  std::string file(header, 63);
  for (int i = 0; i < 4; ++i) file += static_cast<char>(static_cast<unsigned>(pixels[0]) >> (8 * i));
  std::vector<int> n;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int p = pixels[static_cast<std::size_t>(j) * nx + i];
      const int before = i > 0 ? pixels[static_cast<std::size_t>(j) * nx + i - 1]
                         : j > 0 ? pixels[static_cast<std::size_t>(j - 1) * nx] : pixels[0];
      const int d = p - before, m = std::abs(d), s = d < 0 ? 8 : 0;
      if (m < 8) {
        n.push_back(m | s);
      } else if (m < 22) {
        for (int e = 0; e < (m - 1) / 7; ++e) n.push_back(8);
        n.push_back((m - 7 * ((m - 1) / 7)) | s);
      } else if (m < 149) {
        n.insert(n.end(), {8, 8, 8, (m - 21) % 16, ((m - 21) / 16) | s});
      } else {
        const int w = m - 148;
        n.insert(n.end(), {8, 8, 8, 0, 8, w & 15, (w >> 4) & 15, (w >> 8) & 15, ((w >> 12) & 7) | s});
      }
    }
  for (std::size_t k = 0; k < n.size(); k += 2)
    file += static_cast<char>(n[k] | (k + 1 < n.size() ? n[k + 1] << 4 : 0));
  file.resize((file.size() + 511) / 512 * 512, '\0');
  return file;
}

