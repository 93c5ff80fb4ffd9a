// PostScript images: cell arrays of colour indices, real images scaled onto
// the image colours, and the kernel's raster, written as upper-case
// hexadecimal after the image prologue.
//
// Regions larger than the resolution R are thinned by block averages in one
// pass: blocks of sx = (nx - 1) / R + 1 by sy elements, cells nx / sx by
// ny / sy, each cell's sum formed row by row in single precision.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/kernel_state.h"
#include "graphics/postscript/postscript_driver.h"
#include "graphics/postscript/postscript_state.h"
#include "services/number_to_text.h"
#include "services/status.h"

namespace {

constexpr int cells_per_line = 39;
constexpr int table_entries_per_line = 13;

// The image prologue: the cell-array operator "ca" (xs ys xe ye xip yip) and,
// in colour, the colour table with the lookup of a row of indices.
constexpr const char* colour_prologue[] = {
    "/colourtable 768 string def",
    "/ct {currentfile colourtable readhexstring} def",
    "% p2rgb : Convert pixel value to RGB values",
    "/p2rgb {        % Stack : pixel_string index => pixel_string",
    "/index exch def  % Save element index",
    "dup       % Duplicate 'pixel_string' on stack",
    "index get 3 mul /colourindex exch def  % Define base colour index",
    "/index index 3 mul def  % Calculate string position",
    "rgb_string index colourtable colourindex get put",
    "/index index 1 add def  % Increment output string index",
    "/colourindex colourindex 1 add def % Increment colour index",
    "rgb_string index colourtable colourindex get put",
    "/index index 1 add  def % Increment output string index",
    "/colourindex colourindex 1 add  def  % Increment colour index",
    "rgb_string index colourtable colourindex get put",
    "} def",
};

constexpr const char* cell_array_head[] = {
    "% Definition of \"ca\" operator",
    "/ca { /yip exch def /xip exch def /ye exch def /xe exch def",
    "/ys exch def /xs exch def",
    "gsave xs ys translate xe xs sub 1 add ye ys sub 1 add scale",
    "xip yip 8 [xip 0 0 yip 0 0]",
};

constexpr const char* colour_cell_array_tail[] = {
    "{currentfile pixel_string readhexstring pop  % Input line of pixels",
    "0 1 xip 1 sub {p2rgb} for % Convert pixels to RBG values",
    "pop  %  Take 'pixel_string' off stack",
    "rgb_string } %  Put RGB string on stack",
    "false 3 colorimage grestore} def",
};

constexpr const char* grey_cell_array_tail[] = {
    "{currentfile pixel_string readhexstring pop} % Input line of pixels",
    "image grestore} def",
};

template <std::size_t N>
void write_all(const char* const (&lines)[N], int& status) {
  for (const char* line : lines) ps_line(line, status);
}

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_hex(std::string& line, int value) {
  const int v = std::clamp(value, 0, 255);
  line += hex_digits[v >> 4];
  line += hex_digits[v & 15];
}

// A colour component of the table as a byte.
int table_byte(float component) {
  const float v = component * 255.0f;
  return v >= 0.0f ? std::min(static_cast<int>(v), 255) : 0;
}

// Grey level of a colour index: trunc((0.5 r + 0.39 g + 0.11 b) * 255).
int grey_level(int index) {
  const float* rgb = &dg_db_colours.rgb[static_cast<std::size_t>(3 * std::clamp(index, 0, 255))];
  return table_byte(0.5f * rgb[0] + 0.39f * rgb[1] + 0.11f * rgb[2]);
}

// The colour table as the lines that "ct" reads: 256 entries of red, green,
// blue bytes, 13 entries a line.
void write_colour_table(int& status) {
  ps_line("ct", status);
  std::string line;
  for (int i = 0; i < dg_colour_entries; ++i) {
    const float* rgb = &dg_db_colours.rgb[static_cast<std::size_t>(3 * i)];
    for (int c = 0; c < 3; ++c) append_hex(line, table_byte(rgb[c]));
    if ((i + 1) % table_entries_per_line == 0 || i + 1 == dg_colour_entries) {
      ps_line(line, status);
      line.clear();
    }
  }
  ps_line("pop pop  % Remove status return from stack", status);
}

// Everything of one image before its cells: the prologue once per file, the
// colour table and the strings for a row, and the cell-array line.
void write_image_head(float x1, float y1, float x2, float y2, int across, int up, int corner_width,
                      int& status) {
  if (!dg_ps_functions) dg_ps_wca(status);
  const bool colour = dg_ps_format.colour == 1;
  if (colour) write_colour_table(status);
  ps_line("/pixel_string " + ps_field(across, 5) + " string def  % String to hold line of pixels",
          status);
  if (colour)
    ps_line("/rgb_string " + ps_field(3 * across, 5) +
                " string def  % String to hold line of rgb values",
            status);
  // Fields follow each other without a blank; one that fills its columns
  // gets a blank before it, so that two numbers never run together.
  std::string line;
  const int fields[6][2] = {{ps_device_x(x1), corner_width}, {ps_device_y(y1), corner_width},
                            {ps_device_x(x2), corner_width}, {ps_device_y(y2), corner_width},
                            {across, 5},                     {up, 5}};
  for (const auto& [value, width] : fields) {
    const std::string field = ps_field(value, width);
    if (!line.empty() && field.front() != ' ') line += ' ';
    line += field;
  }
  ps_line(line + " ca", status);
}

// Writes cells as hexadecimal, 39 a line, rows running on without a break.
class CellLines {
 public:
  explicit CellLines(int& status) : status_(status) {}
  void add(int value) {
    append_hex(line_, value);
    if (++count_ == cells_per_line) flush();
  }
  void flush() {
    if (count_ > 0) ps_line(line_, status_);
    line_.clear();
    count_ = 0;
  }

 private:
  int& status_;
  std::string line_;
  int count_ = 0;
};

// The thinning of a region to the resolution.
struct Blocks {
  int sx, sy, across, up;
};

Blocks blocks(int nx, int ny) {
  const int r = std::max(dg_db_resolution, 1);
  Blocks b{(nx - 1) / r + 1, (ny - 1) / r + 1, 0, 0};
  if (b.sx > nx) b.sx = 1;
  if (b.sy > ny) b.sy = 1;
  b.across = nx / b.sx;
  b.up = ny / b.sy;
  return b;
}

// Block sums of one row of cells, formed row by row in single precision, and
// whether a block holds a masked element.
template <typename T>
void block_row(const T* array, const bool* mask, int xmaxdat, int xstrelm, int ystrelm, int row,
               const Blocks& b, std::vector<float>& sums, std::vector<char>& masked) {
  std::fill(sums.begin(), sums.end(), 0.0f);
  std::fill(masked.begin(), masked.end(), 0);
  for (int j = 0; j < b.sy; ++j) {
    const std::ptrdiff_t start =
        static_cast<std::ptrdiff_t>(ystrelm - 1 + row * b.sy + j) * xmaxdat + (xstrelm - 1);
    const T* in = array + start;
    for (int i = 0; i < b.across; ++i) {
      float sum = sums[static_cast<std::size_t>(i)];
      for (int k = 0; k < b.sx; ++k) sum += static_cast<float>(in[i * b.sx + k]);
      sums[static_cast<std::size_t>(i)] = sum;
    }
    if (mask != nullptr) {
      const bool* m = mask + start;
      for (int i = 0; i < b.across; ++i)
        for (int k = 0; k < b.sx; ++k)
          if (m[i * b.sx + k]) masked[static_cast<std::size_t>(i)] = 1;
    }
  }
}

// Writes the averaged cells of a region; `cell_value` turns a block average
// (and whether the block is masked) into the value written.
template <typename T, typename CellValue>
void write_blocks(const T* array, const bool* mask, int xmaxdat, int xstrelm, int ystrelm,
                  const Blocks& b, CellValue cell_value, int& status) {
  std::vector<float> sums(static_cast<std::size_t>(b.across));
  std::vector<char> masked(sums.size());
  const float count = static_cast<float>(b.sx) * static_cast<float>(b.sy);
  CellLines out(status);
  for (int row = 0; row < b.up && status == st_good_value; ++row) {
    block_row(array, mask, xmaxdat, xstrelm, ystrelm, row, b, sums, masked);
    for (std::size_t i = 0; i < sums.size(); ++i) out.add(cell_value(sums[i] / count, masked[i] != 0));
  }
  out.flush();
}

// Nearest integer of a real, halves away from zero, limited to 0..255 (NaN 0).
int nearest_index(float v) {
  if (!(v >= 0.0f)) return 0;
  return v >= 255.0f ? 255 : static_cast<int>(v + 0.5f);
}

// Index onto the image colours first..last: first + the nearest integer to
// (v - minimum) * s, s = (L + 1) / range, limited to the range.
struct LinearCells {
  float minimum, s;
  int first, last;
  int operator()(float v) const {
    const float k = (v - minimum) * s + 0.5f;
    if (!(k >= 1.0f)) return first;  // rounds to 0 or below, or NaN
    if (k >= static_cast<float>(last - first + 1)) return last;
    return first + static_cast<int>(k);
  }
};

// Logarithmic: L + 1 thresholds 10^(lmin + k (lmax - lmin) / L), the index
// of the last one not above the value.
struct LogCells {
  std::vector<float> t;
  float minimum, maximum;
  int first, last;
  LogCells(float lo, float hi, int f, int l) : minimum(lo), maximum(hi), first(f), last(l) {
    const int n = last - first;
    if (n < 1) return;
    const float lmin = std::log(lo) * 0.4342944819032518f;
    const float lmax = std::log(hi) * 0.4342944819032518f;
    const float step = (lmax - lmin) / static_cast<float>(n);
    t.resize(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k)
      t[static_cast<std::size_t>(k)] = std::pow(10.0f, step * static_cast<float>(k) + lmin);
  }
  int operator()(float v) const {
    if (v >= maximum) return last;
    if (!(v > minimum)) return first;  // NaN as well
    if (t.empty()) return first;
    int lo = 0, hi = last - first;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (t[static_cast<std::size_t>(mid)] <= v) lo = mid;
      else hi = mid;
    }
    return first + lo;
  }
};

// What a file holds for a colour index: the index, or in grey its level.
int written(int index) { return dg_ps_format.colour == 1 ? index : grey_level(index); }

}  // namespace

void dg_ps_wca(int& status) {
  if (st_bad("Function DG_PS_WCA V0.1", status)) return;
  // The page clear keeps its operator before "ca" becomes the cell array.
  ps_line(std::string("/") + ps_page_clear + " /ca load def  % Page clear", status);
  if (dg_ps_format.colour == 1) {
    write_all(colour_prologue, status);
    write_all(cell_array_head, status);
    write_all(colour_cell_array_tail, status);
  } else {
    write_all(cell_array_head, status);
    write_all(grey_cell_array_tail, status);
  }
  dg_ps_functions = true;
}

void dg_ps_ca(float x1, float y1, float x2, float y2, int xmaxdat, int, int xstrelm, int ystrelm,
              int nx, int ny, const int* array, int& status) {
  if (st_bad("Subroutine DG_PS_CA V0.9", status)) return;
  if (xmaxdat < 1) {
    st_set(dg_bad_xdim, "Subrountie DG_PS_CA V0.9", status);
    return;
  }
  const Blocks b = blocks(nx, ny);
  write_image_head(x1, y1, x2, y2, b.across, b.up, 6, status);
  write_blocks(array, nullptr, xmaxdat, xstrelm, ystrelm, b,
               [](float average, bool) { return written(nearest_index(average)); }, status);
}

void dg_ps_rmca(bool use_mask, float x1, float y1, float x2, float y2, int xmaxdat, int,
                int xstrelm, int ystrelm, int nx, int ny, const float* image, const bool* mask,
                float minimum, float maximum, int mask_colour, int& status) {
  static constexpr char position[] = "Subroutine DG_PS_RMCA V0.3";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) {
    st_set(dg_bad_xdim, position, status);
    return;
  }
  const DgDbColours& c = dg_db_colours;
  if (c.log_zscaling && (minimum < 0.0f || !(maximum > minimum))) {
    st_set(dg_warn_logzero, position, status);
    return;
  }
  const Blocks b = blocks(nx, ny);
  write_image_head(x1, y1, x2, y2, b.across, b.up, 5, status);
  const bool* m = use_mask ? mask : nullptr;
  const int masked = std::clamp(mask_colour, 0, 255);
  if (c.log_zscaling) {
    const LogCells scale(minimum, maximum, c.min_image, c.max_image);
    write_blocks(image, m, xmaxdat, xstrelm, ystrelm, b,
                 [&](float v, bool is_masked) { return written(is_masked ? masked : scale(v)); },
                 status);
    return;
  }
  float range = maximum - minimum;
  if (!(range >= 1.0e-36f)) range = 1.0f;
  const LinearCells scale{minimum, static_cast<float>(c.max_image - c.min_image + 1) / range,
                          c.min_image, c.max_image};
  write_blocks(image, m, xmaxdat, xstrelm, ystrelm, b,
               [&](float v, bool is_masked) { return written(is_masked ? masked : scale(v)); },
               status);
}

void dg_ps_bca(float x1, float y1, float x2, float y2, int xmaxdat, int, int xstrelm, int ystrelm,
               int nx, int ny, const std::uint8_t* raster, int& status) {
  if (st_bad("Subroutine DG_PS_BCA V0.4", status)) return;
  if (xmaxdat < 1) {
    st_set(dg_bad_xdim, "Subrountie DG_PS_BCA V0.4", status);
    return;
  }
  const int across = std::max(nx, 0), up = std::max(ny, 0);
  write_image_head(x1, y1, x2, y2, across, up, 6, status);
  CellLines out(status);
  for (int j = 0; j < up && status == st_good_value; ++j) {
    const std::uint8_t* row =
        raster + static_cast<std::ptrdiff_t>(ystrelm - 1 + j) * xmaxdat + (xstrelm - 1);
    for (int i = 0; i < across; ++i) out.add(written(row[i]));
  }
  out.flush();
}
