// Generators of detector image files for the reader tests, written from the
// layouts of the formats: header fields, byte order and packing. Values are
// given in data order (row 1 first, X fastest) as the reader should return
// them; each generator stores them the way its format does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fixtures {

inline void put16(std::string& out, std::size_t at, std::uint16_t v, bool big) {
  out[at] = static_cast<char>(big ? v >> 8 : v & 0xFF);
  out[at + 1] = static_cast<char>(big ? v & 0xFF : v >> 8);
}
inline void put32(std::string& out, std::size_t at, std::uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] =
        static_cast<char>(v >> (big ? 8 * (3 - i) : 8 * i) & 0xFF);
}
inline std::string u16s(const std::vector<std::uint16_t>& v, bool big) {
  std::string out(2 * v.size(), '\0');
  for (std::size_t i = 0; i < v.size(); ++i) put16(out, 2 * i, v[i], big);
  return out;
}
// Row y of a bottom-first file is data row ny - y + 1.
template <typename T>
std::vector<T> rows_reversed(const std::vector<T>& v, int nx, int ny) {
  std::vector<T> out(v.size());
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) out[static_cast<std::size_t>(y * nx + x)] =
        v[static_cast<std::size_t>((ny - 1 - y) * nx + x)];
  return out;
}

// ADSC: "{ key=value; }" padded to header_bytes, then unsigned 16-bit.
inline std::string adsc(int nx, int ny, bool big, const std::vector<std::uint16_t>& values,
                        int header_bytes = 512, const std::string& extra = "") {
  std::string h = "{\nHEADER_BYTES=" + std::to_string(header_bytes) + ";\nDIM=2;\nBYTE_ORDER=" +
                  (big ? "big_endian" : "little_endian") + ";\nTYPE=unsigned_short;\nSIZE1=" +
                  std::to_string(nx) + ";\nSIZE2=" + std::to_string(ny) + ";\n" + extra + "}\n";
  h.resize(static_cast<std::size_t>(header_bytes), ' ');
  return h + u16s(values, big);
}

// Bruker: 80-byte "KEYWORD:value" records, a control-Z record, padding to
// hdrblks x 512, little-endian pixels bottom row first, then the overflow
// table of "%9d%7d" entries (value, index in stored order).
struct Overflow {
  int value, index;
};
inline std::string bruker_record(const std::string& key, const std::string& value) {
  std::string r = key;
  r.resize(7, ' ');
  r += ":" + value;
  r.resize(80, ' ');
  return r;
}
inline std::string bruker(int nx, int ny, int npixelb, const std::vector<std::int64_t>& values,
                          const std::vector<Overflow>& overflows, int hdrblks = 1,
                          bool with_sizes = true) {
  std::string h = bruker_record("FORMAT", "86") + bruker_record("HDRBLKS", std::to_string(hdrblks));
  if (with_sizes) {
    h += bruker_record("NROWS", std::to_string(ny)) + bruker_record("NCOLS", std::to_string(nx));
  }
  h += bruker_record("NPIXELB", std::to_string(npixelb)) +
       bruker_record("NOVERFL", std::to_string(overflows.size()));
  h += std::string(1, '\x1a') + std::string(79, ' ');
  h.resize(static_cast<std::size_t>(hdrblks) * 512, ' ');
  const auto stored = rows_reversed(values, nx, ny);
  std::string pixels(stored.size() * static_cast<std::size_t>(npixelb), '\0');
  for (std::size_t i = 0; i < stored.size(); ++i)
    for (int b = 0; b < npixelb; ++b)
      pixels[i * static_cast<std::size_t>(npixelb) + static_cast<std::size_t>(b)] =
          static_cast<char>((static_cast<std::uint64_t>(stored[i]) >> (8 * b)) & 0xFF);
  std::string table;
  for (const Overflow& o : overflows) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%9d%7d", o.value, o.index);
    table += entry;
  }
  return h + pixels + table;
}

// R-AXIS: 1024-byte header (X 768, Y 772, record length 784, ratio 800)
// padded to the record length, then signed 16-bit words in the same order.
inline std::string raxis(int nx, int ny, int record_length, float ratio,
                         const std::vector<std::uint16_t>& words, bool big) {
  std::string h(static_cast<std::size_t>(std::max(record_length, 1024)), '\0');
  put32(h, 768, static_cast<std::uint32_t>(nx), big);
  put32(h, 772, static_cast<std::uint32_t>(ny), big);
  put32(h, 784, static_cast<std::uint32_t>(record_length), big);
  std::uint32_t r = 0;
  std::memcpy(&r, &ratio, 4);
  put32(h, 800, r, big);
  h.resize(static_cast<std::size_t>(record_length));
  return h + u16s(words, big);
}

// BAS-2000: the ten-line ".inf" text and the big-endian ".img" pixels.
inline std::string bas_inf(const std::string& x_microns, const std::string& y_microns, int bits,
                           int nx, int ny, int sensitivity, const std::string& latitude) {
  return "BAS2000\nimage\nplate\n" + x_microns + "\n" + y_microns + "\n" + std::to_string(bits) +
         "\n" + std::to_string(nx) + "\n" + std::to_string(ny) + "\n" +
         std::to_string(sensitivity) + "\n" + latitude + "\n";
}

// Princeton: 4100-byte little-endian header, then the frames bottom row
// first. Types: 0 real, 1 32-bit integer, 2 signed 16, 3 unsigned 16.
inline std::string princeton(int nx, int ny, int type, int frames,
                             const std::vector<std::vector<double>>& frame_values) {
  std::string h(4100, '\0');
  put16(h, 42, static_cast<std::uint16_t>(nx), false);
  put16(h, 656, static_cast<std::uint16_t>(ny), false);
  put16(h, 108, static_cast<std::uint16_t>(type), false);
  put32(h, 1446, static_cast<std::uint32_t>(frames), false);
  std::string out = h;
  for (const auto& f : frame_values) {
    const auto stored = rows_reversed(f, nx, ny);
    for (double v : stored) {
      std::string w(type < 2 ? 4 : 2, '\0');
      if (type == 0) {
        const auto fv = static_cast<float>(v);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &fv, 4);
        put32(w, 0, bits, false);
      } else if (type == 1) {
        put32(w, 0, static_cast<std::uint32_t>(static_cast<std::int64_t>(v)), false);
      } else {
        put16(w, 0, static_cast<std::uint16_t>(static_cast<std::int32_t>(v)), false);
      }
      out += w;
    }
  }
  return out;
}

// The smallest little-endian TIFF of 8-bit pixels: the 8-byte header, the
// pixels, then the one image file directory.
inline std::string tiny_tiff(int nx, int ny) {
  std::string pixels(static_cast<std::size_t>(nx * ny), '\x05');
  std::string t = std::string("II*\0", 4);
  const std::uint32_t ifd = 8 + static_cast<std::uint32_t>(pixels.size());
  std::string w(4, '\0');
  put32(w, 0, ifd, false);
  t += w + pixels;
  const std::uint16_t tags[][2] = {{256, static_cast<std::uint16_t>(nx)},
                                   {257, static_cast<std::uint16_t>(ny)},
                                   {258, 8},
                                   {259, 1},
                                   {273, 8},
                                   {278, static_cast<std::uint16_t>(ny)},
                                   {279, static_cast<std::uint16_t>(nx * ny)}};
  std::string d(2, '\0');
  put16(d, 0, 7, false);
  for (const auto& tag : tags) {
    std::string e(12, '\0');
    put16(e, 0, tag[0], false);
    put16(e, 2, 3, false);  // SHORT
    put32(e, 4, 1, false);
    put16(e, 8, tag[1], false);
    d += e;
  }
  return t + d + std::string(4, '\0');
}

// Photometrics: header of header_length bytes (fields at 4, 12, 14, 170),
// then unsigned 16-bit frames bottom row first.
inline std::string photometrics(int nx, int ny, int header_length, int frames,
                                const std::vector<std::vector<std::uint16_t>>& frame_values) {
  std::string h(static_cast<std::size_t>(std::max(header_length, 172)), '\0');
  put16(h, 4, static_cast<std::uint16_t>(header_length), false);
  put16(h, 12, static_cast<std::uint16_t>(nx), false);
  put16(h, 14, static_cast<std::uint16_t>(ny), false);
  put16(h, 170, static_cast<std::uint16_t>(frames), false);
  h.resize(static_cast<std::size_t>(header_length));
  for (const auto& f : frame_values) h += u16s(rows_reversed(f, nx, ny), false);
  return h;
}

// Hamamatsu: values stored with both axes reversed, little-endian; the
// current layout ("IM", 64 bytes and a comment) or the older 256-byte one.
inline std::string hamamatsu(int nx, int ny, bool current, int comment, int type,
                             const std::vector<std::uint16_t>& values) {
  std::vector<std::uint16_t> stored(values.rbegin(), values.rend());
  std::string h;
  if (current) {
    h.assign(static_cast<std::size_t>(64 + comment), 'c');
    h.replace(0, 64, std::string(64, '\0'));
    h[0] = 'I';
    h[1] = 'M';
    put16(h, 2, static_cast<std::uint16_t>(comment), false);
    put16(h, 4, static_cast<std::uint16_t>(nx), false);
    put16(h, 6, static_cast<std::uint16_t>(ny), false);
    put16(h, 8, 3, false);
    put16(h, 10, 4, false);
    put16(h, 12, static_cast<std::uint16_t>(type), false);
  } else {
    h.assign(256, '\0');
    put16(h, 16, 3, false);
    put16(h, 18, 4, false);
    put16(h, 20, static_cast<std::uint16_t>(nx), false);
    put16(h, 22, static_cast<std::uint16_t>(ny), false);
    put16(h, 48, 12, false);
  }
  if (current && type != 2) {
    for (std::uint16_t v : stored) h.push_back(static_cast<char>(v & 0xFF));
    return h;
  }
  return h + u16s(stored, false);
}

// DIP-2000: rows of 2500 signed 16-bit values, one 5000-byte record each.
inline std::string dip2000(int rows, const std::vector<std::int16_t>& first_values, bool big) {
  std::string out(static_cast<std::size_t>(rows) * 5000, '\0');
  for (std::size_t i = 0; i < first_values.size(); ++i)
    put16(out, 2 * i, static_cast<std::uint16_t>(first_values[i]), big);
  return out;
}

// Gas detector: the header text and the frames (16- or 32-bit) after an
// optional 512-byte header record.
inline std::string gas_header(int bits, int nx, int ny, int frames) {
  return "run header\n-1\n58\n3\n" + std::to_string(bits) + "\n" + std::to_string(nx) + "\n" +
         std::to_string(ny) + "\n" + std::to_string(frames) + "\nmore\n";
}
inline std::string gas_memory(int bits, bool header_record,
                              const std::vector<std::vector<std::uint32_t>>& frames, bool big) {
  std::string out(header_record ? 512 : 0, '\0');
  for (const auto& f : frames)
    for (std::uint32_t v : f) {
      std::string w(static_cast<std::size_t>(bits / 8), '\0');
      if (bits == 16) put16(w, 0, static_cast<std::uint16_t>(v), big);
      else put32(w, 0, v, big);
      out += w;
    }
  return out;
}

}  // namespace fixtures
