// The look-up table file: writer and reader.
#include "detector/lut/lut_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <string>
#include <string_view>

#include "detector/detector_kept.h"
#include "detector/spline/distortion_function.h"
#include "formats/codecs/stream_io.h"
#include "services/file_names.h"
#include "services/number_text.h"
#include "services/number_text.h"
#include "services/prompts.h"
#include "services/run_outcome.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// Stores a distortion look-up table, with an optional flat field, as a compact binary file and
// reads it back. The writer emits a fixed-width text header, the flat field as 16-bit codes if
// asked for, the shifts as one-byte differences, then a variable number of fraction bytes per
// pixel. The reader must take these in the same order, as no stream records its own length. The
// two prompting routines settle the file name and hand the translated path to the two that do the
// work; they share the key DCLUT_FILE_NAME, so a table just written is proposed at the next load.
// retstat starts at 1 and becomes 0 after a complete run.
constexpr int block_size = 1024;
constexpr std::string_view first_line = "DISTORTION CORRECTION LOOK-UP TABLE V02.00";
constexpr std::string_view last_line = "!!! END OF HEADER SECTION !!!";
constexpr const char* flat_title = "Inverse Flat-Field Response Image";

std::string iw(long long value, int width) { return io_integer_text(value, width); }

// A real in 14 characters: sign place, one digit, point, 7 digits, exponent.
std::string real14(float value) { return io_scientific_text(value, 14, 7); }

// The output block: bytes gathered and written 1024 at a time.
struct OutBlock {
  unsigned char bytes[block_size];
  int count = 0;
  bool failed = false;

  // After a failed write the bytes are dropped, so the block never fills past its end.
  void flush() {
    // An empty block is skipped too, so the closing flush writes nothing when no bytes are
    // waiting.
    if (failed || count == 0) {
      count = 0;
      return;
    }
    int result = 0;
    std::int64_t written = 0;
    fio_filewritec(fio_output_stream, block_size, count, fio_swap_none, bytes, result, written);
    // A write that reports success but took fewer bytes than the block held counts as failed as
    // well.
    if (result != 0 || written != count) failed = true;
    count = 0;
  }
  void put(unsigned char byte) {
    // The block is emptied when the next byte needs room, not when it fills, so the last bytes,
    // even a full block, stay here until the caller's final flush.
    if (count == block_size) flush();
    bytes[count++] = byte;
  }
  void put_text(std::string_view text) {
    for (char c : text) put(static_cast<unsigned char>(c));
  }
};

// The row stride is the declared width xmax_lut, not the defined width xnum_lut. With xmax_lut =
// 2048, pixel (3, 2) is element 2048 + 2 = 2050.
std::size_t index(const VsoLookupTable& t, int x, int y) {
  return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(t.xmax_lut) +
         static_cast<std::size_t>(x - 1);
}

// The input block: bytes taken one by one, 1024 read at a time.
struct InBlock {
  unsigned char bytes[block_size] = {};
  int position = 0;       // bytes of the block used
  int valid = 0;          // bytes the block holds
  std::int64_t next = 0;  // file offset of the next block
  bool short_file = false;

  void load() {
    int result = 0;
    std::int64_t got = 0;
    fio_filepreadc(fio_input_stream, next, block_size, block_size, fio_swap_none, result, got,
                   bytes);
    // Result 5 keeps the bytes that did arrive, while other non-zero results count as no bytes at
    // all. The offset then advances by what was received, so a short read skips nothing.
    valid = (result == 0 || result == 5) ? static_cast<int>(got) : 0;
    next += valid;
    position = 0;
  }
  unsigned char get() {
    if (position == valid) {
      // Once the data have run out, each further call gives 0 without reading again. Decoders can
      // therefore run to their end and test short_file once, instead of after every byte.
      if (short_file) return 0;
      load();
      if (valid == 0) {
        short_file = true;
        return 0;
      }
    }
    return bytes[position++];
  }
};

}  // namespace

// Sets retstat to 0 on success, 2 when writing or closing fails, 3 when a shift step is too large
// and 4 when fractions do not sum to 255; it stays 1 when the run stops before the header. The
// table is checked while it is being written, so a refusal can come when part of the file is
// already out and must be abandoned.
void vso_write_dclut(const std::string& file_name, bool store_flat_field, float x_pixel_size,
                     float y_pixel_size, const VsoLookupTable& table, int xmaxdat,
                     const float* data, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine VSO_OUT_DCLUT V0.9";
  if (st_bad(position, status)) return;
  retstat = 1;
  const int nx = table.xnum_lut, ny = table.ynum_lut;
  // Both streams index the table up to (nx, ny) and read element 0 unconditionally, so an empty or
  // oversized defined region has to be refused before the file is opened.
  if (nx < 1 || ny < 1 || nx > table.xmax_lut || ny > table.ymax_lut)
    return st_set(nx < 1 || nx > table.xmax_lut ? vso_bad_xregion : vso_bad_yregion, position,
                  status);

  int result = 0, stream = 0;
  fio_fileopen(file_name, "WRITE", result, stream, status);
  if (status != st_good_value) return;
  if (result != 0) {
    io_report_failed_write(file_name, status);
    return;
  }

  OutBlock out;
  out.put_text(first_line);
  out.put_text("\r\n");
  out.put_text("X_PIXEL_SIZE = " + real14(x_pixel_size) + "\r\n");
  out.put_text("Y_PIXEL_SIZE = " + real14(y_pixel_size) + "\r\n");
  out.put_text("X_NUMBER = " + iw(nx, 12) + "\r\n");
  out.put_text("Y_NUMBER = " + iw(ny, 12) + "\r\n");
  out.put_text("BYTES_PER_PIXEL_LUT = " + iw(1, 12) + "\r\n");
  out.put_text(std::string("FLAT_FIELD_STORED = ") + (store_flat_field ? "T" : "F") + "\r\n");
  float offset = 0.0f, scaling = 1.0f;
  if (store_flat_field) {
    // The extremes cover the table's defined region alone. The data have their own row stride,
    // xmaxdat, which may differ from the table's.
    float lo = data[0], hi = data[0];
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x) {
        const float v = data[static_cast<std::size_t>(y - 1) * xmaxdat + (x - 1)];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    offset = lo;
    // Maps the range lo..hi onto 0..65535. The floor of 1.0e-5 avoids a division by zero for a
    // constant field, whose codes all become 0 and read back as the offset.
    scaling = 65535.0f / std::max(hi - lo, 1.0e-5f);
    out.put_text("FF_OFFSET = " + real14(offset) + "\r\n");
    out.put_text("FF_SCALING = " + real14(scaling) + "\r\n");
  }
  out.put_text(last_line);
  out.put_text("\r\n");
  out.put(4);
  out.put(26);

  if (store_flat_field) {
    // The 16-bit codes start at an even file offset. The count within the block equals that offset
    // because the header fits in the first block: with a flat field it is 305 bytes, so one
    // padding byte makes 306.
    if (out.count % 2 == 1) out.put(0);
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x) {
        const float v = data[static_cast<std::size_t>(y - 1) * xmaxdat + (x - 1)];
        const double p = (static_cast<double>(v) - offset) * scaling;
        // Clamping keeps a product that rounds slightly past either end within 16 bits. For lo =
        // 0.5 and hi = 1.5, the value 1.0 gives 32767.5, is stored as 32768 and reads back as
        // about 1.000008.
        const long code = std::lround(std::clamp(p, 0.0, 65535.0));
        // High byte first, whatever the byte order of the machine; the reader rebuilds the code as
        // 256 * high + low.
        out.put(static_cast<unsigned char>(code >> 8));
        out.put(static_cast<unsigned char>(code & 0xff));
      }
  }

  // Shift stream.
  out.put(static_cast<unsigned char>(table.x_shift[0]));
  out.put(static_cast<unsigned char>(table.y_shift[0]));
  for (int y = 1; y <= ny && !out.failed; ++y)
    for (int x = 1; x <= nx; ++x) {
      if (x == 1 && y == 1) continue;
      const std::size_t e = index(table, x, y);
      // The reference is the left neighbour, or for the first pixel of a row the first pixel of
      // the row above. Both come earlier in the stream, so the reader has already decoded them.
      const std::size_t r = x > 1 ? e - 1 : index(table, 1, y - 1);
      const int dx = table.x_shift[e] - table.x_shift[r];
      const int dy = table.y_shift[e] - table.y_shift[r];
      // Each difference has to fit in four bits after 7 is added, which allows -7..7.
      if (dx < -7 || dx > 7 || dy < -7 || dy > 7) {
        io_write("ERROR: The relative change in distortion is too large for the storage scheme",
                 status);
        io_write("       X-direction shift relative to the previous pixel = " + iw(dx, 6), status);
        io_write("       Y-direction shift relative to the previous pixel = " + iw(dy, 6), status);
        fio_abandon_output();
        io_note_loss(IoLoss::output, file_name, "distortion too large to store");
        retstat = 3;
        return;
      }
      // The x step goes in the high four bits and the y step in the low four: dx = 1, dy = -2
      // gives 16 * 8 + 5 = 133. The largest byte is 16 * 14 + 14 = 238.
      out.put(static_cast<unsigned char>(16 * (dx + 7) + (dy + 7)));
    }

  // Fraction stream.
  for (int y = 1; y <= ny && !out.failed; ++y)
    for (int x = 1; x <= nx; ++x) {
      const std::uint8_t* planes = table.fractions.data() + vso_lut_share(table.xmax_lut, x, y, 0);
      std::uint8_t f[9];
      // Gathers the pixel's nine fractions, which lie one plane of xmax_lut bytes apart and not
      // side by side.
      for (int k = 0; k < 9; ++k) f[k] = planes[static_cast<std::size_t>(k) * table.xmax_lut];
      int sum = 0, mask = 0, flagged = 0;
      for (int k = 0; k < 9; ++k) sum += f[k];
      // The last non-zero fraction is left out of the file and recovered as 255 minus the others,
      // so any other sum would silently change the table on reading.
      if (sum != 255) {
        io_write("ERROR: The sum of the fractions is not 255 at pixel " + iw(x, 6) + iw(y, 6),
                 status);
        io_write("       Sum of output fractions = " + iw(sum, 5), status);
        fio_abandon_output();
        io_note_loss(IoLoss::output, file_name, "fractions not summing to 255");
        retstat = 4;
        return;
      }
      for (int k = 1; k < 9; ++k)
        if (f[k] != 0) {
          // Bit k - 1 marks a non-zero f[k] for k = 1..8. f[0] has no bit, since its presence
          // follows from the mask being non-zero.
          mask |= 1 << (k - 1);
          ++flagged;
        }
      out.put(static_cast<unsigned char>(mask));
      // c counts f[0] and the flagged fractions, and the one that brings it down to 1 is not
      // written. Fractions f[0] = 100, f[1] = 100, f[3] = 55 give mask 5, then 100 and 100; the 55
      // is implied. A pixel with f[0] = 255 alone takes the single byte 0.
      int c = 1 + flagged;
      if (c > 1) out.put(f[0]);
      for (int k = 1; k < 9; ++k)
        if (f[k] != 0 && --c > 1) out.put(f[k]);
    }
  // Writes the last, usually partial, block. It must come before the test of failed, which would
  // otherwise miss an error in this write.
  out.flush();

  if (out.failed) {
    // Told before the new file is removed: the reason is the write's.
    io_report_failed_write(file_name, status);
    fio_abandon_output();
    retstat = 2;
    return;
  }
  fio_fileclosec(fio_output_stream, result);
  // The file counts as written after a successful close, so a failed close is reported like a
  // failed write.
  if (result != 0) {
    io_report_failed_write(file_name, status);
    retstat = 2;
    return;
  }
  retstat = 0;
}

void vso_out_dclut(const std::string& input_file, float x_pixel_size, float y_pixel_size,
                   const VsoLookupTable& table, int xmaxdat, int ymaxdat, int xnumdat,
                   int ynumdat, const float* data, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine VSO_OUT_DCLUT V0.9";
  if (st_bad(position, status)) return;
  retstat = 1;
  if (table.xmax_lut < 1 || xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (table.ymax_lut < 1 || ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xnumdat < 1 || xnumdat > xmaxdat) return st_set(vso_bad_xregion, position, status);
  if (ynumdat < 1 || ynumdat > ymaxdat) return st_set(vso_bad_yregion, position, status);
  // The flat field is taken from the data over the table's defined region, so the two sizes must
  // agree exactly. A mismatch is told to the user and leaves retstat at 1 without setting an error
  // in status.
  if (table.xnum_lut != xnumdat || table.ynum_lut != ynumdat) {
    io_write("ERROR: The defined size of the data is not the same as the size of the", status);
    io_write("       look-up table.", status);
    // A private status keeps the outcome of this terminal line away from the caller's.
    int said = st_good_value;
    io_put(io_format("xnum_lut, ynum_lut = %8d%8d xnumdat, ynumdat = %8d%8d\n", table.xnum_lut,
                     table.ynum_lut, xnumdat, ynumdat), said);
    return;
  }

  std::string file_name;
  io_outfile(false, input_file, ".dclt", "test.dclt", file_name, status);
  static const std::string name_help[] = {"Name of file to contain output data"};
  static const std::string unacceptable[] = {"Unacceptable input"};
  io_inpc(true, "OUTPUT FILE NAME", name_help, unacceptable, 11, file_name, status);
  if (status != st_good_value) return;
  int result = 0;
  std::string path;
  io_trans_path(file_name, result, path, status);
  if (result != 0) {
    io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    return;
  }

  bool& store_flat = vso_detector_kept().lut_store_flat;
  static const std::string flat_help[] = {"Enter \"YES\" to save inverse flat-field response data"};
  static const std::string yes_no[] = {"Click on \"YES\" or \"NO\""};
  // The question works on a copy, so the kept choice, which is the default next time, changes only
  // after a good answer.
  bool answer = store_flat;
  io_inpl(true, false, true, true, "STORE INVERSE NORMALISED FLAT-FIELD RESPONSE (MUST BE PRESENT)",
          flat_help, yes_no, answer, status);
  if (status != st_good_value) return;
  store_flat = answer;

  vso_write_dclut(path, store_flat, x_pixel_size, y_pixel_size, table, xmaxdat, data, retstat,
                  status);
  // The name is remembered only after a complete write, and as the user gave it rather than as the
  // translated path, so that it can be proposed again at a prompt.
  if (retstat == 0 && status == st_good_value) {
    const std::string_view used(file_name.data(), static_cast<std::size_t>(slen(file_name)));
    io_set_keyvalue("DCLUT_FILE_NAME", static_cast<int>(used.size()), used, result, status);
  }
}

// Reads the file into a table whose arrays are already allocated; their declared size limits what
// is accepted and is not changed. On success flat_field holds nx * ny values without row padding,
// or is empty when none is stored. On failure retstat stays 1 and the table, pixel sizes and flat
// field keep their former contents.
void vso_in2dclut(const std::string& file_name, int& retstat, float& x_pixel_size,
                  float& y_pixel_size, VsoLookupTable& table, std::vector<float>& flat_field,
                  bool& flat_field_stored, int& status) {
  static constexpr const char* position = "Subroutine VSO_IN2DCLUT V0.2";
  if (st_bad(position, status)) return;
  retstat = 1;
  if (table.xmax_lut < 1) return st_set(vso_bad_xdim, position, status);
  if (table.ymax_lut < 1) return st_set(vso_bad_ydim, position, status);

  int result = 0, stream = 0;
  fio_fileopen(file_name, "READ", result, stream, status);
  if (status != st_good_value) return;
  if (result != 0) {
    io_write("WARNING: Error in opening file: ", status);
    io_write(file_name, status);
    return;
  }
  // Common exit for errors after the file is open: it closes the input stream and leaves retstat
  // at 1. An empty message means that the caller has already reported the error.
  auto fail = [&](std::string_view message) {
    if (!message.empty()) io_write(message, status);
    int closed = 0;
    fio_fileclosec(fio_input_stream, closed);
  };

  InBlock in;
  // The header is examined directly in the first block rather than through get(), so the block has
  // to be loaded beforehand.
  in.load();
  if (in.valid < 100) return fail("ERROR: Problem in inputting header; wrong format ?");
  const char* h = reinterpret_cast<const char*>(in.bytes);
  auto begins = [&](int start, std::string_view text) {
    return start + static_cast<int>(text.size()) <= in.valid &&
           std::string_view(h + start, text.size()) == text;
  };
  // Takes columns first..last of a header line, counted from 1, with both ends held within the
  // bytes read. For X_PIXEL_SIZE at 44, columns 16..29 are bytes 59..72, the 14 characters of the
  // number.
  auto field = [&](int start, int first, int last) {
    const int a = std::min(start + first - 1, in.valid), b = std::min(start + last, in.valid);
    return std::string(h + a, static_cast<std::size_t>(std::max(0, b - a)));
  };
  auto real_at = [&](int start, int first, int last, float& value) {
    bool found = false;
    // The conversion gets a status of its own, so unreadable header text does not put an error in
    // the caller's status.
    int own = st_good_value;
    io_toktr(field(start, first, last), found, value, own);
  };
  auto int_at = [&](int start, int first, int last, int& value) {
    bool found = false;
    int own = st_good_value;
    io_tokti(field(start, first, last), found, value, own);
    return found && own == st_good_value;
  };

  if (!begins(0, first_line))
    return fail("ERROR: This file is not a valid distortion correction LUT file");
  // Header values are held back until the whole header is accepted.
  float xps = x_pixel_size, yps = y_pixel_size, ff_offset = 0.0f, ff_scaling = 1.0f;
  int nx = 0, ny = 0, bytes_per_pixel = 0;
  if (!begins(44, "X_PIXEL_SIZE =")) return fail("ERROR: \"X_PIXEL_SIZE\" Corrupted file");
  real_at(44, 16, 29, xps);
  if (!begins(75, "Y_PIXEL_SIZE =")) return fail("ERROR: \"Y_PIXEL_SIZE\" Corrupted file");
  real_at(75, 16, 29, yps);
  if (!begins(106, "X_NUMBER =") || !int_at(106, 12, 23, nx) || nx < 1)
    return fail("ERROR: \"X_NUMBER\" Corrupted file");
  if (!begins(131, "Y_NUMBER =") || !int_at(131, 12, 23, ny) || ny < 1)
    return fail("ERROR: \"Y_NUMBER\" Corrupted file");
  if (!begins(156, "BYTES_PER_PIXEL_LUT ="))
    return fail("ERROR: \"BYTES_PER_PIXEL_LUT =\" Corrupted file");
  int_at(156, 23, 34, bytes_per_pixel);
  // Another value brings a warning and no more; decoding goes on with the one-byte scheme.
  if (bytes_per_pixel != 1) io_write("WARNING: Only 1 byte per pixel LUT is available", status);
  if (!begins(192, "FLAT_FIELD_STORED =")) return fail("ERROR: \"FLAT_FIELD_STORED\" Corrupted file");
  const char flag = 192 + 20 < in.valid ? h[192 + 20] : ' ';
  const bool flat = flag == 'T' || flag == 't';
  // The terminator stands at 215 without the two flat-field lines. With them it moves by 28 + 29
  // bytes to 272.
  int end_line = 215;
  if (flat) {
    if (!begins(215, "FF_OFFSET =")) return fail("ERROR: \"FF_OFFSET\" Corrupted file");
    real_at(215, 13, 26, ff_offset);
    if (!begins(243, "FF_SCALING =")) return fail("ERROR: \"FF_SCALING\" Corrupted file");
    real_at(243, 14, 27, ff_scaling);
    end_line = 272;
  }
  if (!begins(end_line, last_line)) {
    io_write("ERROR: Header terminator corrupted ", status);
    // What stands there, on the terminal only and without control bytes.
    std::string found = field(end_line, 1, 29);
    for (char& c : found)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    int said = st_good_value;
    io_put(io_format("%s\n", found.c_str()), said);
    return fail("");
  }
  // The decoding below indexes arrays of the declared size with the file's nx and ny, so this test
  // must come before any pixel is stored.
  if (nx > table.xmax_lut || ny > table.ymax_lut)
    return fail("ERROR: The look-up table is too big for the internal arrays");
  // Skips the terminator's 29 characters, its line end and the two bytes after it: 29 + 2 + 2 =
  // 33. The pixel data start at 248 without a flat field and at 305 with one.
  in.position = end_line + 33;

  // Decoded into scratch arrays of the table's own layout: a file that ends
  // early leaves the table loaded before it as it was.
  VsoLookupTable read;
  read.xmax_lut = table.xmax_lut;
  read.ymax_lut = table.ymax_lut;
  read.x_shift.resize(table.x_shift.size());
  read.y_shift.resize(table.y_shift.size());
  read.fractions.resize(table.fractions.size());
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  std::vector<float> ff;
  if (flat) {
    ff.resize(n);
    // Steps over the padding byte the writer adds after an odd-length header.
    if (in.position % 2 == 1) in.get();
    for (std::size_t p = 0; p < n; ++p) {
      // The two initialisers run from left to right, so the high byte is taken first.
      const unsigned high = in.get(), low = in.get();
      ff[p] = static_cast<float>(256 * high + low) / ff_scaling + ff_offset;
    }
  }

  auto at = [&](int x, int y) {
    return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(table.xmax_lut) +
           static_cast<std::size_t>(x - 1);
  };
  read.x_shift[0] = static_cast<std::int8_t>(in.get());
  read.y_shift[0] = static_cast<std::int8_t>(in.get());
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      if (x == 1 && y == 1) continue;
      const std::size_t e = at(x, y), r = x > 1 ? e - 1 : at(1, y - 1);
      const unsigned b = in.get();
      // Undoes the packing and adds the step to the reference pixel's shift: 133 gives 133 / 16 -
      // 7 = 1 in x and 133 % 16 - 7 = -2 in y. The pixels must be visited in the writer's order,
      // because each depends on one decoded before it.
      read.x_shift[e] = static_cast<std::int8_t>(read.x_shift[r] + static_cast<int>(b / 16) - 7);
      read.y_shift[e] = static_cast<std::int8_t>(read.y_shift[r] + static_cast<int>(b % 16) - 7);
    }
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      std::uint8_t f[9];
      const unsigned mask = in.get();
      // The set bits plus one for f[0] give the number of non-zero candidates, one more than the
      // fraction bytes that follow the mask.
      int c = 1 + __builtin_popcount(mask);
      unsigned sum = 0;
      if (c > 1) {
        f[0] = in.get();
        sum = f[0];
        --c;
      } else {
        // A zero mask means that the whole pixel goes to the first share, and no fraction byte
        // follows.
        f[0] = 255;
      }
      for (int k = 1; k < 9; ++k) {
        if ((mask & (1u << (k - 1))) == 0) {
          f[k] = 0;
        } else if (c > 1) {
          f[k] = in.get();
          sum += f[k];
          --c;
        } else {
          // The last flagged fraction is the remainder: after mask 5 and the bytes 100 and 100,
          // f[3] = 255 - 200 = 55.
          f[k] = static_cast<std::uint8_t>((255u - sum) & 0xffu);
        }
      }
      std::uint8_t* planes = read.fractions.data() + vso_lut_share(table.xmax_lut, x, y, 0);
      for (int k = 0; k < 9; ++k) planes[static_cast<std::size_t>(k) * table.xmax_lut] = f[k];
    }
  // Past the end of the file get() supplied zeros, so the scratch arrays may hold invented pixels
  // and are dropped here.
  if (in.short_file) return fail("ERROR: The file ends before the end of the look-up table");
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  // A failed close also rejects the data: the function returns with retstat 1, before anything is
  // handed over.
  if (closed != 0) {
    io_write("WARNING: Problem closing file: Return status = " + iw(closed, 6), status);
    return;
  }
  // From here no step can fail, so the caller sees either the old table or the complete new one.
  // The swaps keep the array lengths, as the scratch arrays were given the same sizes.
  x_pixel_size = xps;
  y_pixel_size = yps;
  table.x_shift.swap(read.x_shift);
  table.y_shift.swap(read.y_shift);
  table.fractions.swap(read.fractions);
  table.xnum_lut = nx;
  table.ynum_lut = ny;
  flat_field_stored = flat;
  flat_field.swap(ff);
  table.lut_defined = true;
  retstat = 0;
}

// Asks for the file, loads the table and makes the current data match it. The current data are not
// touched unless the load succeeds.
void vso_inp_dclut(const std::string& input_file, int& retstat, float& x_pixel_size,
                   float& y_pixel_size, VsoLookupTable& table, VsoDataSet& current,
                   bool& flat_field_stored, int& status) {
  static constexpr const char* position = "Subroutine VSO_INP_DCLUT V0.7";
  if (st_bad(position, status)) return;
  retstat = 1;
  if (table.xmax_lut < 1 || current.xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (table.ymax_lut < 1 || current.ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  // The table's declared size must fit within that of the data, so that any table accepted by the
  // reader has room for its flat field in current.data.
  if (table.xmax_lut > current.xmaxdat) return st_set(vso_bad_xregion, position, status);
  if (table.ymax_lut > current.ymaxdat) return st_set(vso_bad_yregion, position, status);

  std::string file_name;
  int length = 0, result = 0;
  io_inq_keyvalue("DCLUT_FILE_NAME", length, file_name, result, status);
  // Without a remembered name, a default is formed from the input file's name.
  if (result != 0 || length < 1)
    io_outfile(false, input_file, ".dclt", "test.dclt", file_name, status);
  else
    file_name.resize(static_cast<std::size_t>(length));
  static const std::string help[] = {"Name of file containing distortion correction LUT"};
  static const std::string unacceptable[] = {"Unacceptable input"};
  io_inpc(true, "INPUT FILE NAME", help, unacceptable, 11, file_name, status);
  if (status != st_good_value) return;
  std::string path;
  io_trans_path(file_name, result, path, status);
  if (result != 0) {
    io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    return;
  }
  std::vector<float> flat_field;
  bool flat = false;
  vso_in2dclut(path, retstat, x_pixel_size, y_pixel_size, table, flat_field, flat, status);
  if (retstat != 0 || status != st_good_value) return;
  flat_field_stored = flat;
  // The data take the table's size and name whether or not the file holds a
  // flat field; without one the values stay as they were.
  const int nx = table.xnum_lut, ny = table.ynum_lut;
  // The region of interest is reset to the full table, as the old limits might lie outside the new
  // size.
  current.xnumdat = nx;
  current.ynumdat = ny;
  current.xstrelm = current.ystrelm = 1;
  current.xendelm = nx;
  current.yendelm = ny;
  current.title = flat_title;
  if (!flat) return;
  for (int y = 1; y <= ny; ++y)
    std::copy_n(flat_field.data() + static_cast<std::size_t>(y - 1) * nx, nx,
                current.data + static_cast<std::size_t>(y - 1) * current.xmaxdat);
  current.defined = true;
  // Variances belonging to the previous data would not describe the loaded flat field, so they are
  // zeroed over the same region.
  if (current.variances_exist && current.variances != nullptr)
    for (int y = 1; y <= ny; ++y)
      std::fill_n(current.variances + static_cast<std::size_t>(y - 1) * current.xmaxdat, nx,
                  0.0f);
}
