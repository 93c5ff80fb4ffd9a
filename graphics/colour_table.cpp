/*
 * Fills, replaces, rotates and searches the shared colour table dg_db_colours.rgb, which holds
 * red, green and blue as three consecutive floats for each index. The image range set by
 * dg_set_imagerange decides which entries dg_def_colours fills with the image colours and which
 * dg_rotatelut moves, so it has to be set before them. dg_colours and dg_rotatelut send the table
 * to the active devices after changing it; dg_def_colours changes only the table.
 */
#include "graphics/colour_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "services/terminal_output.h"

namespace {

struct Rgb {
  float red, green, blue;
};

constexpr Rgb named_colours[8] = {
    {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1},
};

// Control points 1..13 of the default image colours.
constexpr Rgb image_points[13] = {
    {0, 0, 0},           {0, 0, 0.6f},         {0, 0, 1},        {0.78f, 0.78f, 1},
    {0.545f, 0.87f, 0.219f}, {0.757f, 0.925f, 0.384f}, {1, 1, 0.475f}, {1, 0.77f, 0.36f},
    {1, 0.749f, 0},      {0.78f, 0.509f, 0},   {0.8666f, 0.235f, 1}, {0.8666f, 0.61f, 1},
    {1, 1, 1},
};

// An index outside the table is dropped silently, so a range that reaches past either end still
// fills the part inside. Index 5 occupies floats 15 to 17.
void set_entry(int index, const Rgb& c) {
  if (index < 0 || index >= dg_colour_entries) return;
  float* e = &dg_db_colours.rgb[static_cast<std::size_t>(3 * index)];
  e[0] = c.red;
  e[1] = c.green;
  e[2] = c.blue;
}

// A device without a load_colours entry is passed over with a result of 0.
void reload_x11(const char* position, int& status) {
  dg_dispatch(dg_state_active, dg_failed, position, status, [](const DgDevice& d, int& s) {
    return d.load_colours != nullptr ? d.load_colours(s) : 0;
  });
}

}  // namespace

void dg_def_colours(int& status) {
  if (st_bad("Function DG_DEF_COLOURS V0.2", status)) return;
  const DgDbColours& c = dg_db_colours;
  for (int k = 0; k < 8; ++k) set_entry(c.min_index + k, named_colours[k]);
  // Both ends count. An empty range returns with the named colours already set.
  const int n = c.max_image - c.min_image + 1;
  if (n < 1) return;
  // A range of one index has no interpolation; it takes the last point.
  if (n == 1) {
    set_entry(c.min_image, image_points[12]);
    return;
  }
  const float fn = static_cast<float>(n);
  for (int i = 1; i <= n; ++i) {
    // k is the step along the ramp and p the place among the 13 points. With n = 256, i = 128
    // gives 127.5, rounded to 128, and p = 1 + 1536 / 255 = 7.02: nearly all point 7 with a trace
    // of point 8.
    const float k = std::round(static_cast<float>(i) / fn * (fn - 1.0f));
    const float p = 1.0f + 12.0f * k / (fn - 1.0f);
    const int j = static_cast<int>(p);
    const float f = p - static_cast<float>(j);
    // The last entry has p = 13 exactly; without the limit, j + 1 would read past the points.
    const int j2 = std::min(j + 1, 13);
    const Rgb& a = image_points[j - 1];
    const Rgb& b = image_points[j2 - 1];
    set_entry(c.min_image + i - 1, {(1.0f - f) * a.red + f * b.red,
                                    (1.0f - f) * a.green + f * b.green,
                                    (1.0f - f) * a.blue + f * b.blue});
  }
}

void dg_colours(int entries, int first, int last, const float* table, int& status) {
  static constexpr char position[] = "Subroutine DG_COLOURS V0.1";
  if (st_bad(position, status)) return;
  if (entries < 1) {
    st_set(dg_bad_ydim, position, status);
    return;
  }
  // last is inclusive and must lie inside the caller's table too: with 10 entries the highest is
  // 9.
  if (first < 0 || last < first || last > 255 || last >= entries) {
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  // Entries keep their index: first 2 and last 3 copy floats 6 to 11 to the same places.
  std::copy(table + 3 * first, table + 3 * (last + 1),
            dg_db_colours.rgb.begin() + 3 * first);
  reload_x11(position, status);
}

void dg_bestcolour(float red, float green, float blue, int& index, int& status) {
  if (st_bad("Subroutine DG_BESTCOLOURV0.1", status)) return;
  const DgDbColours& c = dg_db_colours;
  float best = 1.7e38f;
  for (int i = std::max(c.min_index, 0); i <= std::min(c.max_index, 255); ++i) {
    const float* e = &c.rgb[static_cast<std::size_t>(3 * i)];
    // Green weighs most: a difference of 0.1 costs 0.059 in green but 0.011 in blue.
    const float d = 0.3f * std::fabs(red - e[0]) + 0.59f * std::fabs(green - e[1]) +
                    0.11f * std::fabs(blue - e[2]);
    // Being strict, the test gives a tie to the lowest index. An empty range leaves index as it
    // was.
    if (d < best) {
      best = d;
      index = i;
    }
  }
}

void dg_rotatelut(int shift, int& status) {
  static constexpr char position[] = "Function DG_ROTATELUT V0.1";
  if (st_bad(position, status)) return;
  DgDbColours& c = dg_db_colours;
  const int first = std::max(c.min_image, 0), last = std::min(c.max_image, 255);
  const int n = last - first + 1;
  if (n >= 1) {
    // The moved colours are gathered apart, since moving them in place would overwrite entries not
    // yet read.
    std::array<float, 3 * dg_colour_entries> scratch{};
    const long long m = n;
    for (int k = 0; k < n; ++k) {
      // The second modulus brings negative shifts into range: with 4 colours and a shift of -1, k
      // = 0 gives 3, so the first colour goes to the end. The wide type keeps k + shift from
      // overflowing.
      const long long t = ((k + static_cast<long long>(shift)) % m + m) % m;
      std::copy_n(&c.rgb[static_cast<std::size_t>(3 * (first + k))], 3,
                  &scratch[static_cast<std::size_t>(3 * t)]);
    }
    std::copy_n(scratch.begin(), 3 * n, c.rgb.begin() + 3 * first);
  }
  reload_x11(position, status);
}

void dg_set_imagerange(int first, int last, int& status) {
  if (st_bad("Function DG_SET_IMAGERANGE V0.1", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_SET_IMAGERANGE)")) return;
  // The limits are kept as given, without moving or recolouring entries; the functions that use
  // them clip or skip.
  dg_db_colours.min_image = first;
  dg_db_colours.max_image = last;
}

void dg_inq_imagerange(int& first, int& last, int& status) {
  if (st_bad("Function DG_INQ_IMAGERANGE V0.1", status)) return;
  // With the system closed, both results keep the caller's values.
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_INQ_IMAGERANGE)")) return;
  first = dg_db_colours.min_image;
  last = dg_db_colours.max_image;
}

void dg_set_logzscaling(bool log_scaling, int& status) {
  if (st_bad("Function DG_SET_LOGZSCALING V0.1", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_SET_LOGZSCALING)")) return;
  dg_db_colours.log_zscaling = log_scaling;
}

void dg_inq_logzscaling(bool& log_scaling, int& status) {
  if (st_bad("Function DG_INQ_LOGZSCALING V0.1", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_INQ_LOGZSCALING)")) return;
  log_scaling = dg_db_colours.log_zscaling;
}
