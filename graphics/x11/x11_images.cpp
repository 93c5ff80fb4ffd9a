// X11 images: cell arrays of colour indices, real images scaled onto the
// image colours, the kernel's raster, and the spy-glass.
//
// Each image is sampled into one XImage in the display's own pixel format
// and sent with one XPutImage. The cost follows the window pixels covered,
// not the size of the data: columns and rows of the sample are computed once
// per call, and each pixel is one array read, one scaling and one copy of the
// colour index's prepared pixel bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_messages.h"
#include "graphics/x11/x11_state.h"

namespace {

// Pixel bytes of every colour index in the image format: in colour-map mode
// the index itself, in true-colour mode its 8-bit red, green and blue at
// their byte offsets within the pixel.
struct PixelBytes {
  std::array<std::array<unsigned char, 4>, 256> bytes{};
  int size = 1;  // bytes per pixel
};

PixelBytes pixel_bytes(const XImage& image) {
  const DgX11Db& s = dg_x11_db;
  PixelBytes p;
  p.size = std::clamp(image.bits_per_pixel / 8, 1, 4);
  for (int i = 0; i < 256; ++i) {
    auto& b = p.bytes[static_cast<std::size_t>(i)];
    if (!s.true_colour) {
      b[0] = static_cast<unsigned char>(i);
      continue;
    }
    const auto k = static_cast<std::size_t>(i);
    auto put = [&](int offset, unsigned char v) {
      if (offset >= 0 && offset < p.size) b[static_cast<std::size_t>(offset)] = v;
    };
    put(s.red_offset, s.red[k]);
    put(s.green_offset, s.green[k]);
    put(s.blue_offset, s.blue[k]);
  }
  return p;
}

// An image of w x h pixels with its own pixel memory (freed by XDestroyImage);
// nullptr when the memory cannot be had, after `report` has been told the
// bytes wanted.
template <typename Report>
XImage* new_image(int w, int h, Report report) {
  const DgX11Db& s = dg_x11_db;
  XImage* image = XCreateImage(s.display, s.display_visual, static_cast<unsigned>(s.pixmap_depth),
                               ZPixmap, 0, nullptr, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 32, 0);
  if (image == nullptr) {
    report(0L, 0, h);
    return nullptr;
  }
  const long bytes = static_cast<long>(image->bytes_per_line) * h;
  image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes)));
  if (image->data == nullptr) {
    report(bytes, image->bytes_per_line, h);
    XDestroyImage(image);
    return nullptr;
  }
  return image;
}

void no_report(long, int, int) {}

// A pixel position of the transform, limited so that image sizes and
// offsets stay within int arithmetic.
int pixel_of(float v) {
  constexpr float limit = 1 << 28;
  if (!(v > -limit)) return -(1 << 28);
  if (!(v < limit)) return 1 << 28;
  return static_cast<int>(v);
}

// The window pixels of an image rectangle and the part of them inside the
// window, with the array column and row that each visible pixel shows.
struct Sample {
  int left = 0, top = 0;  // window pixel of the visible part's top left
  int width = 0, height = 0;
  std::vector<int> columns;  // 0-based array column of each visible pixel column
  std::vector<int> rows;     // 0-based array row of each visible pixel row, top first
};

bool sample(float x1, float y1, float x2, float y2, int xstart, int ystart, int nx, int ny,
            Sample& out) {
  const DgX11Db& s = dg_x11_db;
  const int X1 = pixel_of(x1 * s.x_scale + s.x_offset);
  const int X2 = pixel_of(x2 * s.x_scale + s.x_offset);
  const int P1 = pixel_of(y1 * s.y_scale + s.y_offset);
  const int P2 = pixel_of(y2 * s.y_scale + s.y_offset);
  const long long W = std::max(static_cast<long long>(X2) - X1 + 1, 1LL);
  const long long H = std::max(static_cast<long long>(P2) - P1 - 1, 1LL);
  const long long top = static_cast<long long>(s.y_pixels) - P2;
  const long long c0 = std::max<long long>(X1, 0), c1 = std::min<long long>(X1 + W, s.x_pixels) - 1;
  const long long r0 = std::max<long long>(top, 0), r1 = std::min<long long>(top + H, s.y_pixels) - 1;
  if (c0 > c1 || r0 > r1 || nx < 1 || ny < 1) return false;
  out.left = static_cast<int>(c0);
  out.top = static_cast<int>(r0);
  out.width = static_cast<int>(c1 - c0 + 1);
  out.height = static_cast<int>(r1 - r0 + 1);
  out.columns.resize(static_cast<std::size_t>(out.width));
  out.rows.resize(static_cast<std::size_t>(out.height));
  // trunc((i + 0.5) * n / W) in exact integer arithmetic.
  for (int k = 0; k < out.width; ++k) {
    const long long i = c0 + k - X1;
    out.columns[static_cast<std::size_t>(k)] =
        xstart - 1 + static_cast<int>((2 * i + 1) * nx / (2 * W));
  }
  for (int k = 0; k < out.height; ++k) {
    const long long j = r0 + k - top;
    out.rows[static_cast<std::size_t>(k)] =
        ystart + ny - 2 - static_cast<int>((2 * j + 1) * ny / (2 * H));
  }
  return true;
}

// Fills the image: pixel (k, j) takes the colour index that `index_of`
// gives for array element (columns[k], rows[j]).
template <int Bytes, typename IndexOf>
void fill_rows(XImage& image, const Sample& sm, const PixelBytes& px, IndexOf index_of) {
  for (int j = 0; j < sm.height; ++j) {
    auto* out = reinterpret_cast<unsigned char*>(image.data) +
                static_cast<std::ptrdiff_t>(j) * image.bytes_per_line;
    const int row = sm.rows[static_cast<std::size_t>(j)];
    const int size = Bytes > 0 ? Bytes : px.size;
    for (int k = 0; k < sm.width; ++k, out += size) {
      const int index = index_of(row, sm.columns[static_cast<std::size_t>(k)]);
      std::memcpy(out, px.bytes[static_cast<std::size_t>(index)].data(),
                  static_cast<std::size_t>(size));
    }
  }
}

template <typename IndexOf>
void fill_image(XImage& image, const Sample& sm, IndexOf index_of) {
  const PixelBytes px = pixel_bytes(image);
  if (px.size == 4) fill_rows<4>(image, sm, px, index_of);
  else if (px.size == 1) fill_rows<1>(image, sm, px, index_of);
  else fill_rows<0>(image, sm, px, index_of);
}

// Builds, puts and releases the image of a sample; false when its memory
// cannot be had.
template <typename IndexOf, typename Report>
bool put_sample(const Sample& sm, IndexOf index_of, Report report) {
  const DgX11Db& s = dg_x11_db;
  XImage* image = new_image(sm.width, sm.height, report);
  if (image == nullptr) return false;
  fill_image(*image, sm, index_of);
  XPutImage(s.display, s.win, s.gc_fillarea, image, 0, 0, sm.left, sm.top,
            static_cast<unsigned>(sm.width), static_cast<unsigned>(sm.height));
  XDestroyImage(image);
  return true;
}

int byte_index(int index) { return index & 0xff; }

// Linear scaling onto n colours from `low`: trunc((v - a) * s + 0.5),
// clamped; NaN takes the first.
struct LinearScale {
  float a, s;
  int low, n;
  int operator()(float v) const {
    const float f = (v - a) * s + 0.5f;
    const int k = f >= static_cast<float>(n) ? n - 1 : f >= 0.0f ? static_cast<int>(f) : 0;
    return low + k;
  }
};

// Logarithmic scaling: n thresholds T[k] = 10^(log10 a + k (log10 b -
// log10 a) / (n - 1)) and a binary search for the last one not above v.
struct LogScale {
  std::vector<float> t;
  float a, b;
  int low, high;
  LogScale(float minimum, float maximum, int lo, int hi)
      : t(static_cast<std::size_t>(hi - lo + 1)), a(minimum), b(maximum), low(lo), high(hi) {
    const float la = std::log10(a), lb = std::log10(b);
    const int steps = std::max(high - low, 1);
    for (std::size_t k = 0; k < t.size(); ++k)
      t[k] = std::pow(10.0f, la + static_cast<float>(k) * (lb - la) / static_cast<float>(steps));
  }
  int operator()(float v) const {
    if (v >= b) return high;
    if (!(v > a)) return low;  // NaN as well
    int lo = 0, hi = high - low;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (t[static_cast<std::size_t>(mid)] <= v) lo = mid;
      else hi = mid;
    }
    return low + lo;
  }
};

// A real region, scaled: the per-pixel work of dg_x11_rmca.
template <typename Scale>
bool put_real(const Sample& sm, int xmaxdat, const float* data, const bool* mask, int mask_colour,
              const Scale& scale, long& bytes, int& bytes_per_line, int& height) {
  auto report = [&](long b, int l, int h) {
    bytes = b;
    bytes_per_line = l;
    height = h;
  };
  const int masked = byte_index(mask_colour);
  const auto row_of = [xmaxdat](int row) { return static_cast<std::ptrdiff_t>(row) * xmaxdat; };
  if (mask != nullptr)
    return put_sample(
        sm,
        [&](int row, int column) {
          const std::ptrdiff_t e = row_of(row) + column;
          return mask[e] ? masked : scale(data[e]);
        },
        report);
  return put_sample(
      sm, [&](int row, int column) { return scale(data[row_of(row) + column]); }, report);
}

}  // namespace

void dg_x11_ca(float x1, float y1, float x2, float y2, int xmaxdat, int, int xstart, int ystart,
               int nx, int ny, const int* array, int& result) {
  if (!dg_x11_connected(result)) return;
  Sample sm;
  if (!sample(x1, y1, x2, y2, xstart, ystart, nx, ny, sm)) return;
  const auto index_of = [&](int row, int column) {
    return byte_index(array[static_cast<std::ptrdiff_t>(row) * xmaxdat + column]);
  };
  if (!put_sample(sm, index_of, no_report)) result = 1;
}

void dg_x11_rmca(int use_mask, float x1, float y1, float x2, float y2, int xmaxdat, int,
                 int xstart, int ystart, int nx, int ny, const float* data, const bool* mask,
                 float minimum, float maximum, int mask_colour, int& result) {
  const DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  const bool masking = use_mask != 0 && mask != nullptr;
  const int low = s.min_image, high = std::max(s.max_image, s.min_image);
  if (s.log_zscaling && (!(minimum >= 1.0e-11f) || !(maximum > minimum))) {
    if (masking) {
      x11_say("ERROR: Scaling range unacceptable");
    } else {
      x11_say("ERROR: Log Scaling range unacceptable");
      x11_sayf("       minimum = %f, maximum = %f", minimum, maximum);
    }
    result = 2;
    return;
  }
  Sample sm;
  if (!sample(x1, y1, x2, y2, xstart, ystart, nx, ny, sm)) return;
  long bytes = 0;
  int bytes_per_line = 0, height = 0;
  bool put = false;
  const bool* m = masking ? mask : nullptr;
  if (s.log_zscaling) {
    put = put_real(sm, xmaxdat, data, m, mask_colour, LogScale(minimum, maximum, low, high), bytes,
                   bytes_per_line, height);
  } else {
    float range = maximum - minimum;
    if (!(range >= 1.0e-36f)) range = 1.0f;
    const int n = high - low + 1;
    put = put_real(sm, xmaxdat, data, m, mask_colour,
                   LinearScale{minimum, static_cast<float>(n) / range, low, n}, bytes,
                   bytes_per_line, height);
  }
  if (!put) {
    x11_sayf("ERROR: DG_X11_RMCA failed to allocate %i bytes", static_cast<int>(bytes));
    x11_sayf("       bytes_per_line = %i", bytes_per_line);
    x11_sayf("       y_height_pixels = %i", height);
    result = 1;
  }
}

void dg_x11_bca(int column, int row, int raster_width, int raster_height, int first_column,
                int first_row, int nx, int ny, const std::uint8_t* raster, int& result) {
  const DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  // Only cells of the raster, and only those that land in the window.
  const int c0 = std::max({0, -column, 1 - first_column});
  const int r0 = std::max({0, -row, 1 - first_row});
  const int c1 = std::min({nx, s.x_pixels - column, raster_width - first_column + 1});
  const int r1 = std::min({ny, s.y_pixels - row, raster_height - first_row + 1});
  if (c0 >= c1 || r0 >= r1) return;
  Sample sm;
  sm.left = column + c0;
  sm.top = row + r0;
  sm.width = c1 - c0;
  sm.height = r1 - r0;
  for (int c = c0; c < c1; ++c) sm.columns.push_back(first_column - 1 + c);
  for (int r = r0; r < r1; ++r) sm.rows.push_back(first_row - 1 + r);
  const auto index_of = [&](int r, int c) {
    return static_cast<int>(raster[static_cast<std::ptrdiff_t>(r) * raster_width + c]);
  };
  if (!put_sample(sm, index_of, no_report)) result = 1;
}

void dg_x11_spyglass(int mode, int xmaxdat, int ymaxdat, int xstart, int ystart, int xend,
                     int yend, const float* data, float image_x1, float image_y1,
                     float image_x2, float image_y2, float glass_x1, float glass_y1,
                     float glass_x2, float glass_y2, int width, int height, int& result) {
  DgX11Db& s = dg_x11_db;
  s.spyglass_mode = mode;
  s.sg_xmaxdat = xmaxdat;
  s.sg_ymaxdat = ymaxdat;
  s.sg_xstrelm = xstart;
  s.sg_ystrelm = ystart;
  s.sg_xendelm = xend;
  s.sg_yendelm = yend;
  s.data_array = data;
  s.xmin_image = image_x1;
  s.ymin_image = image_y1;
  s.xmax_image = image_x2;
  s.ymax_image = image_y2;
  s.xmin_spyglass = glass_x1;
  s.ymin_spyglass = glass_y1;
  s.xmax_spyglass = glass_x2;
  s.ymax_spyglass = glass_y2;
  s.width_spyglass = width;
  s.height_spyglass = height;
  result = 0;
}

void Dg_x11_maxmin(int xmaxdat, int, int x1, int y1, int x2, int y2, const float* data,
                   float& minimum, float& maximum) {
  minimum = 1.7e38f;
  maximum = -1.7e38f;
  for (int y = y1; y <= y2; ++y) {
    const float* row = data + static_cast<std::ptrdiff_t>(y - 1) * xmaxdat;
    for (int x = x1; x <= x2; ++x) {
      minimum = std::min(minimum, row[x - 1]);
      maximum = std::max(maximum, row[x - 1]);
    }
  }
}

namespace {

// One direction of the spy-glass: the elements shown round the one under
// the pointer, limited to the displayed region, and where the picture lies
// within the box when they were limited.
struct GlassSpan {
  int first, count;
  float from, to;  // data coordinates of the picture within the box
};

GlassSpan glass_span(int centre, int start, int end, int size, float box_min, float box_max) {
  const int half = size / 2;
  int first = centre - half, last = centre + half, shortfall = 0;
  if (first < start) {
    shortfall = first - start;
    first = start;
  }
  if (last > end) {
    shortfall = last - end;
    last = end;
  }
  GlassSpan g{first, last - first + 1, box_min, box_max};
  const float span = box_max - box_min, n = static_cast<float>(std::max(size, 1));
  if (shortfall < 0) g.from = box_min + span * static_cast<float>(-shortfall) / n;
  if (shortfall > 0) g.to = box_min + span * static_cast<float>(size - shortfall) / n;
  return g;
}

// The element under a fraction of the image's extent, within the region.
int element_at(float fraction, int start, int end) {
  const float f = fraction >= 0.0f ? std::min(fraction, 1.0f) : 0.0f;
  return std::min(start + static_cast<int>(f * static_cast<float>(end - start + 1)), end);
}

}  // namespace

void Dg_x11_draw_spyglass(int column, int row) {
  DgX11Db& s = dg_x11_db;
  if (s.display == nullptr || s.data_array == nullptr) return;
  const float m = static_cast<float>(std::max(s.max_pixels, 1));
  const float px = static_cast<float>(column) / m;
  const float py = static_cast<float>(s.y_pixels - row) / m;
  if (px < s.xmin_image || px > s.xmax_image || py < s.ymin_image || py > s.ymax_image) return;

  // The pointer on the image's last column or row still shows an element
  // of the data.
  auto fraction = [](float p, float lo, float hi) { return hi > lo ? (p - lo) / (hi - lo) : 0.0f; };
  const int ix = element_at(fraction(px, s.xmin_image, s.xmax_image), s.sg_xstrelm, s.sg_xendelm);
  const int iy = element_at(fraction(py, s.ymin_image, s.ymax_image), s.sg_ystrelm, s.sg_yendelm);
  const GlassSpan gx = glass_span(ix, s.sg_xstrelm, s.sg_xendelm, s.width_spyglass,
                                  s.xmin_spyglass, s.xmax_spyglass);
  const GlassSpan gy = glass_span(iy, s.sg_ystrelm, s.sg_yendelm, s.height_spyglass,
                                  s.ymin_spyglass, s.ymax_spyglass);

  float minimum = 0.0f, maximum = 0.0f;
  Dg_x11_maxmin(s.sg_xmaxdat, s.sg_ymaxdat, gx.first, gy.first, gx.first + gx.count - 1,
                gy.first + gy.count - 1, s.data_array, minimum, maximum);
  if (!(maximum - minimum >= 1.0e-5f)) maximum = minimum + 1.0f;
  if (s.log_zscaling) {
    if (!(minimum > 0.0f)) minimum = 1.0e-10f;
    if (!(maximum > 1.0e-10f)) maximum = 2.0e-10f;
  }

  const int left = dg_x11_column(s.xmin_spyglass), right = dg_x11_column(s.xmax_spyglass);
  const int top = dg_x11_row(s.ymax_spyglass), bottom = dg_x11_row(s.ymin_spyglass);
  const auto box_width = static_cast<unsigned>(std::max(right - left + 2, 1));
  const auto box_height = static_cast<unsigned>(std::max(bottom - top + 2, 1));
  if (gx.count < s.width_spyglass || gy.count < s.height_spyglass)
    XFillRectangle(s.display, s.win, s.gc_fillarea, left, top, box_width, box_height);
  int result = 0;
  dg_x11_rmca(0, gx.from, gy.from, gx.to, gy.to, s.sg_xmaxdat, s.sg_ymaxdat, gx.first, gy.first,
              gx.count, gy.count, s.data_array, nullptr, minimum, maximum, 0, result);
  XDrawRectangle(s.display, s.win, s.gc_polyline, left, top, box_width, box_height);
  const int mid_x = (left + right) / 2, mid_y = (bottom + top) / 2;
  XDrawLine(s.display, s.win, s.gc_crosshair, mid_x, bottom, mid_x, top);
  XDrawLine(s.display, s.win, s.gc_crosshair, left, mid_y, right, mid_y);

  if (!s.font_ok || s.font_info == nullptr) return;
  static const char widest[] = "X=99999, Y=99999, I=-9.999999e-99";
  const XFontStruct* f = s.font_info;
  const int text_width = XTextWidth(s.font_info, widest, static_cast<int>(sizeof widest - 1));
  XFillRectangle(s.display, s.win, s.gc_fillarea, 0, 0, static_cast<unsigned>(text_width + 5),
                 static_cast<unsigned>(f->ascent + f->descent + 5));
  const float value = s.data_array[static_cast<std::ptrdiff_t>(iy - 1) * s.sg_xmaxdat + ix - 1];
  char text[80];
  const int n = std::snprintf(text, sizeof text, "X=%5i, Y=%5i, I=%g", ix, iy,
                              static_cast<double>(value));
  XDrawString(s.display, s.win, s.gc_text, 2, f->ascent + 2, text,
              std::clamp(n, 0, static_cast<int>(sizeof text) - 1));
}
