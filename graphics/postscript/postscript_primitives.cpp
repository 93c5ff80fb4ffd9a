// PostScript primitives: polylines, markers, fill areas, text and clipping
// as lines that call the prologue's operators, in device coordinates of
// 0.1 point. Nothing is kept between calls and every call writes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "graphics/postscript/postscript_driver.h"
#include "graphics/postscript/postscript_state.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/tokens.h"

namespace {

constexpr int dg_bad_count = dg_bad_xinteger;
constexpr float tolerance = 0.0001f;  // data coordinates; "within" is strictly below

bool within(float a, float b) { return std::fabs(a - b) < tolerance; }

bool enough(int n, int least, const char* position, int& status) {
  if (n >= least) return true;
  st_set(dg_bad_count, position, status);
  return false;
}

// Point pairs packed onto lines: a line is written once a pair ends beyond
// column 68 (the next would start beyond 70), so a pair is never split and
// the count and the operator close the last line.
class PairLines {
 public:
  void add(float x, float y, int& status) {
    line_ += io_itoc(ps_device_x(x)) + " " + io_itoc(ps_device_y(y));
    if (line_.size() + 2 > 70) {
      ps_line(line_, status);
      line_.clear();
    } else {
      line_ += ' ';
    }
  }
  void close(int count, const char* op, int& status) {
    ps_line(line_ + io_itoc(count) + " " + op, status);
    line_.clear();
  }

 private:
  std::string line_;
};

// Points first..last (0-based) written last first, so that the operator
// starts at the first.
void write_piece(const float* x, const float* y, int first, int last, const char* op,
                 int& status) {
  PairLines lines;
  for (int k = last; k >= first; --k) lines.add(x[k], y[k], status);
  lines.close(last - first + 1, op, status);
}

}  // namespace

void dg_ps_pl(int n, const float* x, const float* y, int& status) {
  static constexpr char position[] = "Function DG_PS_PL V0.4";
  if (st_bad(position, status) || !enough(n, 2, position, status)) return;
  if (n == 2 && within(y[0], y[1])) {
    const int x1 = ps_device_x(x[0]), x2 = ps_device_x(x[1]);
    ps_line(io_itoc(std::abs(x1 - x2)) + " " + io_itoc(std::min(x1, x2)) + " " +
                io_itoc(ps_device_y(y[0])) + " hl",
            status);
    return;
  }
  if (n == 2 && within(x[0], x[1])) {
    const int y1 = ps_device_y(y[0]), y2 = ps_device_y(y[1]);
    ps_line(io_itoc(std::abs(y1 - y2)) + " " + io_itoc(ps_device_x(x[0])) + " " +
                io_itoc(std::min(y1, y2)) + " vl",
            status);
    return;
  }
  const bool closed = n <= 200 && within(x[n - 1], x[0]) && within(y[n - 1], y[0]);
  const int m = closed ? n - 1 : n;
  const char* op = closed ? "cl" : "pl";
  // Pieces of at most 200 points; each after the first begins at the
  // previous one's last point, so that the line is continuous.
  for (int s = 0;;) {
    const int e = std::min(s + 199, m - 1);
    write_piece(x, y, s, e, op, status);
    if (e >= m - 1) break;
    s = e;
  }
}

void dg_ps_pm(int n, const float* x, const float* y, int& status) {
  static constexpr char position[] = "Function DG_PS_PM V0.2";
  if (st_bad(position, status) || !enough(n, 1, position, status)) return;
  for (int s = 0; s < n; s += 200) write_piece(x, y, s, std::min(s + 199, n - 1), "pm", status);
}

void dg_ps_fa(int n, const float* x, const float* y, int& status) {
  static constexpr char position[] = "Function DG_PS_FA V0.1";
  if (st_bad(position, status) || !enough(n, 3, position, status)) return;
  PairLines lines;
  for (int k = 0; k < n; ++k) lines.add(x[k], y[k], status);
  lines.close(n, "fa", status);
}

void dg_ps_text(float x, float y, std::string_view text, int& status) {
  if (st_bad("Subroutine DG_PS_TEXT V0.3", status)) return;
  const int n = slen(text);
  if (n == 0) return;
  // A string line is continued with "\" once the next free column would be
  // 78 or more, so that no line passes column 79.
  std::string line = "(";
  for (int k = 0; k < n; ++k) {
    const char c = text[static_cast<std::size_t>(k)];
    if (c == '\\' || c == '(' || c == ')') line += '\\';
    line += c;
    if (line.size() + 1 >= 78) {
      ps_line(line + "\\", status);
      line.clear();
    }
  }
  ps_line(line + ")", status);
  ps_line(io_itoc(ps_device_x(x)) + " " + io_itoc(ps_device_y(y)) + " tx", status);
}

void dg_ps_clip(bool on, float x1, float y1, float x2, float y2, int& status) {
  static constexpr char position[] = "Function DG_PS_CLIP V0.1";
  if (st_bad(position, status)) return;
  if (!(x2 > x1)) {
    st_set(dg_bad_xrelation, position, status);
    return;
  }
  if (!(y2 > y1)) {
    st_set(dg_bad_yrelation, position, status);
    return;
  }
  if (!on) {
    ps_line("initclip", status);
    return;
  }
  // The clip rectangle takes one truncation of the whole sum.
  const DgPsRegion& r = dg_ps_region;
  const auto at = [](float v, float scale, float offset) { return io_itoc(ps_integer(v * scale + offset)); };
  ps_line(at(x1, r.x_scale, r.x_offset) + " " + at(y1, r.y_scale, r.y_offset) + " " +
              at(x2, r.x_scale, r.x_offset) + " " + at(y2, r.y_scale, r.y_offset) + " cp",
          status);
}
