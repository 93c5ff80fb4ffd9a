#include "formats/codecs/tiff_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "formats/codecs/band_reads.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int header_buffer = 2048;
constexpr int max_strips = 10000;
constexpr float square_law_divisor = 21471.0f;

// Field types of integer entries: width in bytes and signedness.
struct FieldType {
  int type;
  int width;
  bool is_signed;
};
constexpr FieldType integer_types[] = {
    {1, 1, false}, {3, 2, false}, {4, 4, false}, {6, 1, true}, {8, 2, true}, {9, 4, true},
};

const FieldType* integer_type(int type) {
  for (const FieldType& t : integer_types)
    if (t.type == type) return &t;
  return nullptr;
}

// The exact value of n bytes (unsigned 32-bit values stay positive).
std::int64_t tiff_value(const unsigned char* bytes, int n, bool big_endian, bool is_unsigned) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char b = big_endian ? bytes[i] : bytes[n - 1 - i];
    v = (v << 8) | b;
  }
  const std::uint64_t top = std::uint64_t{1} << (8 * n - 1);
  if (!is_unsigned && (v & top) != 0) return static_cast<std::int64_t>(v) - 2 * static_cast<std::int64_t>(top);
  return static_cast<std::int64_t>(v);
}

std::int64_t entry_u16(const unsigned char* entry, int at, bool big_endian) {
  return tiff_value(entry + at, 2, big_endian, true);
}
std::int64_t entry_u32(const unsigned char* entry, int at, bool big_endian) {
  return tiff_value(entry + at, 4, big_endian, true);
}

// The single value of an entry with unsigned types kept positive; a
// count other than 1 or a type that is not an integer gives 181005.
std::int64_t entry_value(const unsigned char* entry, bool big_endian, int& status) {
  const int type = static_cast<int>(entry_u16(entry, 2, big_endian));
  const std::int64_t count = entry_u32(entry, 4, big_endian);
  if (count != 1) {
    char line[96];
    std::snprintf(line, sizeof line, "WARNING: TIFF Integer tag contains %8lld values",
                  static_cast<long long>(count));
    io_write(line, status);
    status = fio_bad_data;
    return 0;
  }
  const FieldType* t = integer_type(type);
  if (t == nullptr) {
    status = fio_bad_data;
    return 0;
  }
  return tiff_value(entry + 8, t->width, big_endian, !t->is_signed);
}

// a * b + c, saturated at the int64 maximum (all non-negative).
std::int64_t extent(std::int64_t a, std::int64_t b, std::int64_t c) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  if (a != 0 && b > (most - c) / a) return most;
  return a * b + c;
}

// A part of the file that its end cuts off: said in words, with the status
// left good, whatever part it is.
void warn_truncated(const char* part, int& status) {
  io_write(std::string("WARNING: The file ends within its ") + part +
               " (a truncated or damaged file)",
           status);
}

// True when the file holds n bytes at `offset`; else the warning naming
// the part.
bool holds(std::int64_t offset, std::int64_t n, const char* part, int& status) {
  const std::int64_t size = fio_input_file_size();
  if (offset >= 0 && n >= 0 && size >= 0 && offset <= size && n <= size - offset) return true;
  warn_truncated(part, status);
  return false;
}

// Reads the first 8 bytes; false when the file does not hold them (the
// warning given) or they cannot be read (status 181005).
bool read_header(int file_id, unsigned char* header, int& status) {
  if (!holds(0, 8, "TIFF header", status)) return false;
  fio_tread_bytes(file_id, 0, header_buffer, 8, header, status);
  return status == st_good_value;
}

// Follows the directory chain to image `image`; its offset, 0 when the
// chain ends first, -1 when the file ends within it (the warning given).
std::int64_t directory_offset(int file_id, const unsigned char* header, bool big_endian, int image,
                              int& status) {
  std::int64_t offset = entry_u32(header, 4, big_endian);
  unsigned char bytes[4];
  for (int i = 1; i < image && status == st_good_value; ++i) {
    if (!holds(offset, 2, "image file directory", status)) return -1;
    fio_tread_bytes(file_id, offset, 4, 2, bytes, status);
    const std::int64_t count = entry_u16(bytes, 0, big_endian);
    if (!holds(offset + 2 + 12 * count, 4, "image file directory", status)) return -1;
    fio_tread_bytes(file_id, offset + 2 + 12 * count, 4, 4, bytes, status);
    offset = entry_u32(bytes, 0, big_endian);
    if (offset == 0) return 0;
  }
  return offset;
}

// The entries of the directory at `offset`, 12 bytes each; false when the
// file ends within it (the warning given).
bool directory_entries(int file_id, std::int64_t offset, bool big_endian,
                       std::vector<unsigned char>& entries, int& status) {
  unsigned char bytes[2];
  if (!holds(offset, 2, "image file directory", status)) return false;
  fio_tread_bytes(file_id, offset, 2, 2, bytes, status);
  if (status != st_good_value) return false;
  const int count = static_cast<int>(entry_u16(bytes, 0, big_endian));
  if (!holds(offset + 2, 12 * static_cast<std::int64_t>(count), "image file directory", status))
    return false;
  entries.assign(static_cast<std::size_t>(count) * 12, 0);
  if (count > 0)
    fio_tread_bytes(file_id, offset + 2, static_cast<int>(entries.size()),
                    static_cast<int>(entries.size()), entries.data(), status);
  return status == st_good_value;
}

// Sets the byte order from the header's mark; false (order unchanged) for a
// mark that is neither "II" nor "MM".
bool byte_order_mark(const unsigned char* header, bool& big_endian) {
  if (header[0] != header[1] || (header[0] != 'I' && header[0] != 'M')) return false;
  big_endian = header[0] == 'M';
  return true;
}

// False, with the version line (the version in `columns`), unless the
// version is 42.
bool version_42(const unsigned char* header, bool big_endian, int columns, int& status) {
  const std::int64_t version = entry_u16(header, 2, big_endian);
  if (version == 42) return true;
  if (version == 43) {
    io_write("WARNING: The file is a BigTIFF file (TIFF with 64-bit offsets): only TIFF of", status);
    io_write("         32-bit offsets (version 42) can be input", status);
    return false;
  }
  char line[80];
  std::snprintf(line, sizeof line, "WARNING: Bad TIFF file, tiff version = %*lld", columns,
                static_cast<long long>(version));
  io_write(line, status);
  return false;
}

void warn_bad_mark(int& status) {
  io_write("WARNING: The File does not start with II nor with MM. It is not a", status);
  io_write("         correctly defined TIFF file or has been corrupted.", status);
}

// The byte order of the last good header, kept from call to call.
bool& imagesize_big_endian() { return vso_formats_kept().imagesize_big_endian; }
bool& iqrimage_big_endian() { return vso_formats_kept().iqrimage_big_endian; }

void explain_bad_header(const unsigned char* header, int& status) {
  static const char* const before[] = {
      "WARNING: Bad TIFF file, the first two bytes of a genuine TIFF file",
      "         MUST BE either the ASCII characters \"II\" or \"MM\". From a PC",
      "         you would normally find \"II\". The ASCII value for \"I\" is 73",
      "         and for \"M\" is 77. The third and fourth byte MUST store the",
      "         integer value 42. Thus, the values in decimal for the first",
      "         four bytes in decimal should be either:",
      " ",
      "         73  73  42  0        or       77  77  0  42",
      " ",
      "         After this the next four byte define a pointer to the first",
      "         \"Image File Directory\", so any value may be stored, but the",
      "         integer value 8 may often be found.",
      " ",
      "         The first 8 bytes of your input file apparently contain the",
      "         values:",
  };
  static const char* const after[] = {
      "         Please check the file type (perhaps it's not TIFF), or",
      "         possible sources of corruption.",
      " ",
      "         (Warning comes from FIO_TIFF_IMAGESIZE.)",
  };
  for (const char* line : before) io_write(line, status);
  io_write("", status);
  std::string values = "         ";
  for (int i = 0; i < 8; ++i) {
    char field[8];
    std::snprintf(field, sizeof field, "%5d", header[i]);
    values += field;
  }
  io_write(values, status);
  io_write("", status);
  for (const char* line : after) io_write(line, status);
}

// Buffered positioned reads of the input stream: a span of up to
// `capacity` bytes is served from one block read where it can be.
class ByteSource {
 public:
  explicit ByteSource(std::int64_t capacity) : buffer_(static_cast<std::size_t>(capacity)) {}

  // n bytes from `offset` on, or nullptr when the file holds fewer.
  const unsigned char* get(std::int64_t offset, std::int64_t n) {
    if (offset >= begin_ && offset + n <= end_) return buffer_.data() + (offset - begin_);
    if (offset != position_ && fseeko(io_file_in.file, static_cast<off_t>(offset), SEEK_SET) != 0)
      return nullptr;
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), io_file_in.file);
    begin_ = offset;
    end_ = offset + static_cast<std::int64_t>(got);
    position_ = end_;
    if (static_cast<std::int64_t>(got) < n) return nullptr;
    return buffer_.data();
  }

 private:
  std::vector<unsigned char> buffer_;
  std::int64_t begin_ = 0, end_ = 0, position_ = -1;
};

// How the samples of the image are stored.
struct PixelLayout {
  int bits = 0;
  int sample_format = 1;  // 1 unsigned, 2 signed, 3 IEEE real
  bool swap = false;      // 16 and 32-bit values in the other byte order
  bool linearise = false;
};

template <typename Raw>
Raw load(const unsigned char* p, bool swap) {
  Raw v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (sizeof(Raw) == 2) {
    if (swap) v = __builtin_bswap16(v);
  } else if constexpr (sizeof(Raw) == 4) {
    if (swap) v = __builtin_bswap32(v);
  }
  return v;
}

// Converts n values of type Raw (byte-swapped with `swap`) to floats; each
// case is one plain loop, so that the compiler can vectorise it.
template <typename Raw, typename Value>
void convert(const unsigned char* p, std::int64_t n, bool swap, bool linearise, float* out) {
  const auto value = [](Raw raw) {
    if constexpr (std::is_same_v<Value, float>) {
      float v;
      std::memcpy(&v, &raw, sizeof v);
      return v;
    } else {
      return static_cast<float>(static_cast<Value>(raw));
    }
  };
  if (!swap && !linearise) {
    for (std::int64_t i = 0; i < n; ++i) out[i] = value(load<Raw>(p + sizeof(Raw) * i, false));
  } else if (!linearise) {
    for (std::int64_t i = 0; i < n; ++i) out[i] = value(load<Raw>(p + sizeof(Raw) * i, true));
  } else {
    for (std::int64_t i = 0; i < n; ++i) {
      const float v = value(load<Raw>(p + sizeof(Raw) * i, swap));
      out[i] = v * v / square_law_divisor;
    }
  }
}

// Decodes n samples, the first at `p`, into `out`. For 12 bits `p` is the
// start of a pair and `odd_first` drops its first sample.
void decode_samples(const PixelLayout& l, const unsigned char* p, std::int64_t n, bool odd_first,
                    float* out) {
  switch (l.bits) {
    case 8:
      if (l.sample_format == 2)
        convert<std::uint8_t, std::int8_t>(p, n, false, false, out);
      else
        convert<std::uint8_t, std::uint8_t>(p, n, false, false, out);
      break;
    case 12:
      for (std::int64_t i = 0, s = odd_first ? 1 : 0; i < n; ++i, ++s) {
        const unsigned char* b = p + 3 * (s / 2);
        out[i] = static_cast<float>((s % 2 == 0) ? b[0] * 16 + (b[1] >> 4) : (b[1] & 15) * 256 + b[2]);
      }
      break;
    case 16:
      if (l.sample_format == 2)
        convert<std::uint16_t, std::int16_t>(p, n, l.swap, l.linearise, out);
      else
        convert<std::uint16_t, std::uint16_t>(p, n, l.swap, l.linearise, out);
      break;
    default:
      if (l.sample_format == 3)
        convert<std::uint32_t, float>(p, n, l.swap, l.linearise, out);
      else if (l.sample_format == 2)
        convert<std::uint32_t, std::int32_t>(p, n, l.swap, l.linearise, out);
      else
        convert<std::uint32_t, std::uint32_t>(p, n, l.swap, l.linearise, out);
  }
}

#if defined(__x86_64__)
// The AVX2 road of decode_streamed: 16 samples, a whole cache line of
// output, a step; the byte swap is a shuffle of the loaded bytes.
[[gnu::target("avx2")]] bool decode_streamed_avx2(const PixelLayout& l, const unsigned char* p,
                                                  std::int64_t n, float* out) {
  // Up to the first cache line of the output the plain way: a line written
  // whole by consecutive stores is never fetched.
  std::int64_t head = static_cast<std::int64_t>((64 - reinterpret_cast<std::uintptr_t>(out) % 64) % 64);
  if (head % 4 != 0) return false;
  head = std::min(head / 4, n);
  decode_samples(l, p, head, false, out);
  std::int64_t i = head;
  if (l.bits == 16) {
    const bool is_signed = l.sample_format == 2;
    const __m256i swap16 = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                            1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    for (; i + 16 <= n; i += 16) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * i));
      if (l.swap) v = _mm256_shuffle_epi8(v, swap16);
      const __m128i low = _mm256_castsi256_si128(v), high = _mm256_extracti128_si256(v, 1);
      const __m256i a = is_signed ? _mm256_cvtepi16_epi32(low) : _mm256_cvtepu16_epi32(low);
      const __m256i b = is_signed ? _mm256_cvtepi16_epi32(high) : _mm256_cvtepu16_epi32(high);
      _mm256_stream_ps(out + i, _mm256_cvtepi32_ps(a));
      _mm256_stream_ps(out + i + 8, _mm256_cvtepi32_ps(b));
    }
  } else {
    const __m256i swap32 = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                            3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    for (; i + 16 <= n; i += 16) {
      __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * i));
      __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * i + 32));
      if (l.swap) {
        a = _mm256_shuffle_epi8(a, swap32);
        b = _mm256_shuffle_epi8(b, swap32);
      }
      _mm256_stream_ps(out + i, _mm256_castsi256_ps(a));
      _mm256_stream_ps(out + i + 8, _mm256_castsi256_ps(b));
    }
  }
  decode_samples(l, p + (l.bits / 8) * i, n - i, false, out + i);
  // The streamed stores are ordered here, on the thread that made them: the
  // pool's hand-back of the band does not order them.
  _mm_sfence();
  return true;
}
#endif

// Whole rows of 16-bit integers or 4-byte reals converted with stores that
// bypass the cache: the image is written once and not read back here, and
// a store that first fetches its line would double the traffic of the
// output, which is what the read of a large image waits on. The values are
// those of decode_samples, bit for bit. False where this road does not
// apply (the caller then decodes as usual).
bool decode_streamed(const PixelLayout& l, const unsigned char* p, std::int64_t n, float* out) {
#if defined(__SSE2__)
  if (l.linearise || (l.bits != 16 && !(l.bits == 32 && l.sample_format == 3))) return false;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && !vso_formats_kept().tiff_narrow_vectors) return decode_streamed_avx2(l, p, n, out);
#endif
  // Up to the first cache line of the output the plain way.
  std::int64_t head = static_cast<std::int64_t>((64 - reinterpret_cast<std::uintptr_t>(out) % 64) % 64);
  if (head % 4 != 0) return false;
  head = std::min(head / 4, n);
  decode_samples(l, p, head, false, out);
  std::int64_t i = head;
  const __m128i zero = _mm_setzero_si128();
  if (l.bits == 16) {
    const bool is_signed = l.sample_format == 2;
    for (; i + 8 <= n; i += 8) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
      if (l.swap) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
      const __m128i high = is_signed ? _mm_srai_epi16(v, 15) : zero;
      _mm_stream_ps(out + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, high)));
      _mm_stream_ps(out + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, high)));
    }
  } else {
    for (; i + 4 <= n; i += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i));
      if (l.swap) {
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        v = _mm_shufflelo_epi16(_mm_shufflehi_epi16(v, 0xB1), 0xB1);
      }
      _mm_stream_ps(out + i, _mm_castsi128_ps(v));
    }
  }
  decode_samples(l, p + (l.bits / 8) * i, n - i, false, out + i);
  _mm_sfence();
  return true;
#else
  (void)l, (void)p, (void)n, (void)out;
  return false;
#endif
}

// The tags of the image's directory that the reader honours.
struct ImageTags {
  std::int64_t width = -1, length = -1, bits = -1, compression = 1, rows_per_strip = -1;
  std::int64_t sample_format = 1;
  bool have_strips = false, too_many_strips = false;
  bool cut = false;  // the file ends within the table of strip addresses
  std::vector<std::int64_t> strips;
};

constexpr int tag_width = 256, tag_length = 257, tag_bits = 258, tag_compression = 259,
              tag_strip_offsets = 273, tag_samples = 277, tag_rows_per_strip = 278,
              tag_sample_format = 339;
constexpr int tile_tags[] = {322, 323, 324, 325};

// Decodes the honoured tags; false with the status 181005 for a faulty one.
void read_tags(int file_id, const std::vector<unsigned char>& entries, bool big_endian,
               ImageTags& t, int& status) {
  std::vector<unsigned char> scratch;
  std::set<int> seen;  // a tag given twice counts once, as first given
  for (std::size_t at = 0; at + 12 <= entries.size(); at += 12) {
    const unsigned char* e = entries.data() + at;
    const int tag = static_cast<int>(entry_u16(e, 0, big_endian));
    if (!seen.insert(tag).second) continue;
    std::int64_t* target = tag == tag_width          ? &t.width
                           : tag == tag_length       ? &t.length
                           : tag == tag_bits         ? &t.bits
                           : tag == tag_compression  ? &t.compression
                           : tag == tag_rows_per_strip ? &t.rows_per_strip
                           : tag == tag_sample_format ? &t.sample_format
                                                      : nullptr;
    if (target != nullptr) {
      *target = entry_value(e, big_endian, status);
    } else if (tag == tag_strip_offsets) {
      const std::int64_t n = entry_u32(e, 4, big_endian);
      const std::int64_t bytes = n * (entry_u16(e, 2, big_endian) == 3 ? 2 : 4);
      if (n > 1 && n <= max_strips && bytes > 4 &&
          !holds(entry_u32(e, 8, big_endian), bytes, "table of strip addresses", status)) {
        t.cut = true;
        return;
      }
      int count = 0;
      scratch.resize(4 * max_strips);
      t.strips.assign(max_strips, 0);
      fio_tiff_ints(file_id, e, big_endian, max_strips, t.too_many_strips, count, t.strips.data(),
                    scratch.data(), status);
      // A count past the table is as many strips as the table holds, never more.
      t.strips.resize(t.too_many_strips ? 0 : static_cast<std::size_t>(std::clamp(count, 0, max_strips)));
      t.have_strips = true;
    }
    if (status != st_good_value) return;
  }
}

// The samples per pixel and the tile layout are looked at before anything
// else, so that a colour or tiled image is named as such.
bool layout_refused(const std::vector<unsigned char>& entries, bool big_endian, int& status) {
  for (std::size_t at = 0; at + 12 <= entries.size(); at += 12) {
    const unsigned char* e = entries.data() + at;
    const int tag = static_cast<int>(entry_u16(e, 0, big_endian));
    if (std::find(std::begin(tile_tags), std::end(tile_tags), tag) != std::end(tile_tags)) {
      io_write("WARNING: The image is stored in tiles: only TIFF images stored in strips", status);
      io_write("         can be input.", status);
      return true;
    }
    if (tag == tag_samples) {
      int local = st_good_value;
      const std::int64_t samples = entry_value(e, big_endian, local);
      if (local != st_good_value || samples != 1) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "WARNING: The image has %lld samples per pixel (a colour or multi-channel",
                      static_cast<long long>(samples));
        io_write(local == st_good_value ? line
                                        : "WARNING: The image has several samples per pixel (a "
                                          "colour or multi-channel",
                 status);
        io_write("         image): only grey-scale images of one sample per pixel can be input.",
                 status);
        return true;
      }
    }
  }
  return false;
}

// Checks the decoded tags; false (with its warning) for an image that
// cannot be decoded.
bool tags_usable(const ImageTags& t, int& status) {
  char line[96];
  bool ok = true;
  if (t.width < 1 || t.length < 1 || t.width > std::numeric_limits<int>::max() ||
      t.length > std::numeric_limits<int>::max()) {
    io_write("WARNING: The file does not give a valid image size", status);
    ok = false;
  }
  if (t.bits == -1) {
    io_write("WARNING: The file does not give the number of bits per pixel", status);
    ok = false;
  } else if (t.bits != 8 && t.bits != 12 && t.bits != 16 && t.bits != 32) {
    std::snprintf(line, sizeof line, "WARNING: Un-supported number of bits per pixel (%2lld)",
                  static_cast<long long>(t.bits));
    io_write(line, status);
    ok = false;
  }
  if (t.compression != 1) {
    io_write("WARNING: The Image has been compressed. Data Decompression is not", status);
    io_write("         presently supported.", status);
    ok = false;
  }
  if (t.too_many_strips) {
    io_write("WARNING: Problem inputting address of start of image. This is probably", status);
    io_write("         because there are too many addresses pointing to different", status);
    io_write("         parts of the image (\"strips\").", status);
    ok = false;
  } else if (!t.have_strips || t.strips.empty()) {
    io_write("WARNING: The file does not give the address of the image data", status);
    ok = false;
  }
  if (t.rows_per_strip == 0) {
    io_write("WARNING: The file gives 0 rows per strip", status);
    ok = false;
  }
  if (t.sample_format < 1 || t.sample_format > 4 || (t.sample_format == 3 && t.bits != 32)) {
    std::snprintf(line, sizeof line,
                  "WARNING: Un-supported sample format (%lld) for %lld bits per pixel",
                  static_cast<long long>(t.sample_format), static_cast<long long>(t.bits));
    io_write(line, status);
    ok = false;
  }
  return ok;
}

std::int64_t row_bytes(std::int64_t bits, std::int64_t width) {
  return bits == 12 ? (3 * width + 1) / 2 : width * (bits / 8);
}

}  // namespace

void fio_tread_bytes(int file_id, std::int64_t offset, int buffer_size, int n,
                     unsigned char* buffer, int& status) {
  static constexpr const char* position = "Subroutine FIO_TREAD_BYTES V0.5";
  if (st_bad(position, status)) return;
  if (buffer_size < 1) return st_set(fio_bad_xdim, position, status);
  if (n < 0 || n > buffer_size) return st_set(fio_bad_xregion, position, status);
  int result = 0;
  std::int64_t got = 0;
  fio_filepreadc(file_id, offset, buffer_size, n, fio_swap_none, result, got, buffer);
  // A short read would leave earlier bytes in the buffer to be taken as
  // this file's.
  if (result != 0 || got < n) st_set(fio_bad_data, position, status);
}

int fio_tiff_integer(const unsigned char* bytes, int n, bool big_endian, bool is_unsigned) {
  return static_cast<std::int32_t>(tiff_value(bytes, n, big_endian, is_unsigned));
}

int fio_tiff_intentry(const unsigned char* entry, bool big_endian, int& status) {
  if (st_bad("Function Fio_tiff_intentry V0.6", status)) return 2147483646;
  const std::int64_t v = entry_value(entry, big_endian, status);
  if (status != st_good_value) st_save("Function Fio_tiff_intentry V0.6");
  return static_cast<std::int32_t>(v);
}

void fio_tiff_ints(int file_id, const unsigned char* entry, bool big_endian, int maximum,
                   bool& too_many, int& count, std::int64_t* values, unsigned char* buffer,
                   int& status) {
  static constexpr const char* position = "Subroutine FIO_TIFF_INTS V0.4";
  if (st_bad(position, status)) return;
  too_many = false;
  const int type = static_cast<int>(entry_u16(entry, 2, big_endian));
  const std::int64_t n = entry_u32(entry, 4, big_endian);
  count = static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
  if (n == 0) return;
  if (n == 1) {
    values[0] = entry_value(entry, big_endian, status);
    if (status != st_good_value) st_save(position);
    return;
  }
  if (type != 3 && type != 4) return st_set(fio_bad_data, position, status);
  const int width = type == 3 ? 2 : 4;
  if (n * width <= 4) {
    values[0] = entry_u16(entry, 8, big_endian);
    values[1] = entry_u16(entry, 10, big_endian);
    return;
  }
  if (n > maximum) {
    too_many = true;
    return;
  }
  fio_tread_bytes(file_id, entry_u32(entry, 8, big_endian), 4 * maximum,
                  static_cast<int>(n) * width, buffer, status);
  if (status != st_good_value) return;
  for (int i = 0; i < count; ++i)
    values[i] = tiff_value(buffer + i * width, width, big_endian, true);
}

int fio_tiff_pages(int file_id, int& status) {
  if (status != st_good_value) return 0;
  const std::int64_t size = fio_input_file_size();
  unsigned char header[header_buffer] = {};
  if (size < 8) return 0;
  fio_tread_bytes(file_id, 0, header_buffer, 8, header, status);
  if (status != st_good_value) return 0;
  const bool big_endian = header[0] == 'M';
  std::int64_t offset = entry_u32(header, 4, big_endian);
  // A chain that loops or leaves the file ends the count where it does.
  std::set<std::int64_t> seen;
  int pages = 0;
  unsigned char bytes[4];
  while (offset > 0 && offset + 2 <= size && seen.insert(offset).second && pages < 1000000) {
    ++pages;
    fio_tread_bytes(file_id, offset, 4, 2, bytes, status);
    const std::int64_t next = offset + 2 + 12 * entry_u16(bytes, 0, big_endian);
    if (status != st_good_value || next + 4 > size) break;
    fio_tread_bytes(file_id, next, 4, 4, bytes, status);
    if (status != st_good_value) break;
    offset = entry_u32(bytes, 0, big_endian);
  }
  return pages;
}

void fio_tiff_imagesize(int file_id, int image, int& result, int& width, int& length,
                        int& status) {
  static constexpr const char* position = "Subroutine  FIO_TIFF_IMAGESIZE V0.7";
  if (st_bad("Subroutine FIO_TIFF_IMAGESIZE V0.7", status)) return;
  if (image <= 0) return st_set(io_bad_xinteger, position, status);
  result = 3;
  unsigned char header[header_buffer] = {};
  if (!read_header(file_id, header, status)) return;
  result = 0;
  if (!byte_order_mark(header, imagesize_big_endian())) result = 3;
  const bool big_endian = imagesize_big_endian();
  if (result == 0 && entry_u16(header, 2, big_endian) == 43) {
    version_42(header, big_endian, 10, status);
    result = 3;
    return;
  }
  if (!version_42(header, big_endian, 10, status)) result = 3;
  if (result == 3) return explain_bad_header(header, status);

  const std::int64_t offset = directory_offset(file_id, header, big_endian, image, status);
  if (status != st_good_value) return;
  std::vector<unsigned char> entries;
  if (offset <= 0 || !directory_entries(file_id, offset, big_endian, entries, status)) {
    result = 2;
    return;
  }
  width = length = -1;
  for (std::size_t at = 0; at + 12 <= entries.size() && status == st_good_value; at += 12) {
    const unsigned char* e = entries.data() + at;
    const std::int64_t tag = entry_u16(e, 0, big_endian);
    if (tag == tag_width) width = fio_tiff_intentry(e, big_endian, status);
    if (tag == tag_length) length = fio_tiff_intentry(e, big_endian, status);
  }
  if (status != st_good_value) return;
  if (width == -1)
    result = 4;
  else if (length == -1)
    result = 5;
}

void fio_in_iqrimage(int file_id, int image, bool mirror, bool linearise, FioImageView& view,
                     FioInputRegion& region, int& result, int& status) {
  static constexpr const char* position = "Subroutine  FIO_IN_IQRIMAGE V0.27";
  if (st_bad("Subroutine FIO_IN_IQRIMAGE V0.27", status)) return;
  const int xmaxdat = view.xmaxdat, ymaxdat = view.ymaxdat;
  float* const data = view.data;
  const int xstart = region.xstart, ystart = region.ystart;
  const int x_rebin = region.xfactor, y_rebin = region.yfactor;
  int& xend = region.xend;
  int& yend = region.yend;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  if (image < 1) return st_set(fio_bad_xinteger, position, status);
  const auto too_wide = [](int start, int end, int factor, int maxdat) {
    return start < 1 || end < start ||
           (factor >= 1 && (static_cast<std::int64_t>(end) - start + 1) / factor > maxdat);
  };
  if (too_wide(xstart, xend, x_rebin, xmaxdat)) return st_set(fio_bad_xrelation, position, status);
  if (too_wide(ystart, yend, y_rebin, ymaxdat)) return st_set(fio_bad_yrelation, position, status);
  if (x_rebin < 1) return st_set(fio_bad_xinteger, position, status);
  if (y_rebin < 1) return st_set(fio_bad_yinteger, position, status);

  // Every failure below that is not an argument fault leaves a non-zero
  // result, so that no caller takes the array for a new image.
  result = 3;
  unsigned char header[header_buffer] = {};
  if (!read_header(file_id, header, status)) return;
  result = 0;
  if (!byte_order_mark(header, iqrimage_big_endian())) {
    warn_bad_mark(status);
    result = 3;
  }
  const bool big_endian = iqrimage_big_endian();
  if (!version_42(header, big_endian, 12, status)) {
    io_write("         (this should equal 42)", status);
    result = 3;
  }
  if (result == 3) return;

  result = 2;
  const std::int64_t offset = directory_offset(file_id, header, big_endian, image, status);
  if (status != st_good_value || offset < 0) return;
  if (offset == 0) {
    result = 1;
    return;
  }
  std::vector<unsigned char> entries;
  if (!directory_entries(file_id, offset, big_endian, entries, status)) return;
  if (layout_refused(entries, big_endian, status)) return;
  ImageTags t;
  read_tags(file_id, entries, big_endian, t, status);
  if (status != st_good_value || t.cut || !tags_usable(t, status)) return;
  result = 0;

  const int width = static_cast<int>(t.width), length = static_cast<int>(t.length);
  if (width < xstart || length < ystart) {
    result = 4;
    return;
  }
  if (xend > width) {
    xend = width;
    result = -1;
  }
  if (yend > length) {
    yend = length;
    result = -1;
  }
  const int nx = (xend - xstart + 1) / x_rebin, ny = (yend - ystart + 1) / y_rebin;
  if (nx < 1 || ny < 1) {
    io_write("WARNING: The region is smaller than one re-binned pixel", status);
    result = 4;
    return;
  }

  // File rows count from the top and columns (mirrored) from the right;
  // bins start at the region's first pixel, and the pixels of an
  // incomplete last bin are not read.
  const std::int64_t r_last = static_cast<std::int64_t>(length) - ystart + 1;  // ystart
  const std::int64_t r_first = r_last - static_cast<std::int64_t>(ny) * y_rebin + 1;
  const std::int64_t c_anchor = mirror ? static_cast<std::int64_t>(width) - xstart + 1 : xstart;
  const std::int64_t c_first =
      mirror ? c_anchor - static_cast<std::int64_t>(nx) * x_rebin + 1 : c_anchor;
  const std::int64_t c_last = c_first + static_cast<std::int64_t>(nx) * x_rebin - 1;

  const std::int64_t per_row = row_bytes(t.bits, width);
  const std::int64_t strip_rows =
      t.rows_per_strip < 1 || t.rows_per_strip > length ? length : t.rows_per_strip;
  const std::int64_t first_strip = (r_first - 1) / strip_rows, last_strip = (r_last - 1) / strip_rows;
  if (last_strip >= static_cast<std::int64_t>(t.strips.size())) {
    io_write("WARNING: The file gives fewer strip addresses than the image needs", status);
    result = 2;
    return;
  }
  const std::int64_t file_size = fio_input_file_size();
  for (std::int64_t k = first_strip; k <= last_strip; ++k) {
    const std::int64_t last_row = std::min(r_last, (k + 1) * strip_rows);
    if (file_size < 0 || extent(last_row - k * strip_rows, per_row, t.strips[k]) > file_size) {
      warn_truncated("image data", status);
      result = 2;
      return;
    }
  }

  // Sample columns c_first..c_last of each wanted row, in pieces that a
  // block read serves.
  const PixelLayout layout{static_cast<int>(t.bits), static_cast<int>(t.sample_format),
                           t.bits > 8 && t.bits != 12 &&
                               big_endian != (std::endian::native == std::endian::big),
                           linearise && (t.bits == 16 || t.bits == 32)};
  const bool twelve = t.bits == 12;
  const std::int64_t sample_bytes = twelve ? 3 : t.bits / 8;  // 12 bits: per pair
  constexpr std::int64_t piece_bytes = 1 << 18;
  const std::int64_t piece_samples = twelve ? 2 * (piece_bytes / 3) : piece_bytes / sample_bytes;
  const bool direct = x_rebin == 1 && y_rebin == 1;
  const auto row_data = [&](std::int64_t oy) { return data + (oy - 1) * static_cast<std::int64_t>(xmaxdat); };

  // Whole rows of reals in the machine's order: read straight into their
  // output rows, with no buffer between.
  if (direct && !mirror && !layout.swap && !layout.linearise && t.bits == 32 &&
      t.sample_format == 3 && c_first == 1 && per_row == static_cast<std::int64_t>(nx) * 4) {
    const bool read = fio_scatter_rows(
        fio_input_fd(), static_cast<int>(r_last - r_first + 1), per_row,
        [&](int i) {
          const std::int64_t r = r_first + i, k = (r - 1) / strip_rows;
          return t.strips[k] + (r - 1 - k * strip_rows) * per_row;
        },
        [&](int i) -> void* { return row_data(r_last - (r_first + i) + 1); });
    if (!read) {
      warn_truncated("image data", status);
      result = 2;
      return;
    }
    view.xnumdat = nx;
    view.ynumdat = ny;
    return;
  }
  // Whole rows at full resolution: bands of rows read by positioned reads
  // on several cores, each row decoded straight into its output row.
  if (direct && !twelve && per_row <= fio_band_row_limit) {
    const std::int64_t column_byte = (c_first - 1) * sample_bytes;
    const bool read = fio_read_row_bands(
        fio_input_fd(), static_cast<int>(r_last - r_first + 1), per_row,
        [&](int i) {
          const std::int64_t r = r_first + i, k = (r - 1) / strip_rows;
          return t.strips[k] + (r - 1 - k * strip_rows) * per_row;
        },
        [&](int i, const unsigned char* bytes) {
          float* out = row_data(r_last - (r_first + i) + 1);
          if (mirror || !decode_streamed(layout, bytes + column_byte, nx, out))
            decode_samples(layout, bytes + column_byte, nx, false, out);
          if (mirror) std::reverse(out, out + nx);
        });
    if (!read) {
      warn_truncated("image data", status);
      result = 2;
      return;
    }
    view.xnumdat = nx;
    view.ynumdat = ny;
    return;
  }
  // The other roads (12 bits, re-binned, rows too long for the bands)
  // decode into scratch, copied into the array once every row is read: a
  // read that fails part-way leaves the array as it was.
  FioStagedImage staged(nx, ny);
  fio_pixel_reads_start();
  std::vector<float> samples(static_cast<std::size_t>(std::min(piece_samples, c_last - c_first + 1)));
  constexpr std::int64_t block_bytes = std::int64_t{1} << 21;
  ByteSource source(std::clamp<std::int64_t>(file_size, 4096, block_bytes));
  for (std::int64_t r = r_first; r <= r_last; ++r) {
    const std::int64_t k = (r - 1) / strip_rows;
    const std::int64_t row_start = t.strips[k] + (r - 1 - k * strip_rows) * per_row;
    float* out = staged.row((r_last - r) / y_rebin + 1);
    for (std::int64_t c = c_first; c <= c_last;) {
      const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(samples.size()), c_last - c + 1);
      const bool odd_first = twelve && (c - 1) % 2 == 1;
      const std::int64_t at = twelve ? row_start + 3 * ((c - 1) / 2) : row_start + (c - 1) * sample_bytes;
      const std::int64_t bytes = twelve ? 3 * ((n + (odd_first ? 1 : 0) + 1) / 2) : n * sample_bytes;
      // The last pair of an odd row holds one sample in two bytes.
      const std::int64_t available = std::min(bytes, row_start + per_row - at);
      const unsigned char* p = source.get(at, available);
      if (p == nullptr) {
        warn_truncated("image data", status);
        result = 2;
        return;
      }
      if (direct && !mirror) {
        decode_samples(layout, p, n, odd_first, out + (c - c_first));
      } else {
        decode_samples(layout, p, n, odd_first, samples.data());
        if (direct) {
          for (std::int64_t i = 0; i < n; ++i) out[c_last - c - i] = samples[i];
        } else {
          for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t j = mirror ? c_last - c - i : c + i - c_first;
            out[j / x_rebin] += samples[i];
          }
        }
      }
      c += n;
    }
  }
  staged.store(data, xmaxdat);
  view.xnumdat = nx;
  view.ynumdat = ny;
}

void fio_tiff_narrow_vectors(bool narrow) { vso_formats_kept().tiff_narrow_vectors = narrow; }
