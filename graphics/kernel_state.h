// The graphics kernel's process-wide state: the workstation table, the
// transform, the colour table and the current attributes. All blocks are
// zero at program start and set up by dg_open (graphics/workstations.h).
// Slots and colour indices are 1-based and 0-based as the callers count
// them; the arrays here are indexed slot - 1 and index.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int dg_max_workstations = 10;
inline constexpr int dg_colour_entries = 256;

// Workstation classes and slot states.
inline constexpr int dg_class_x11 = 10;
inline constexpr int dg_class_postscript = 20;
inline constexpr int dg_state_free = 0;
inline constexpr int dg_state_open = 1;
inline constexpr int dg_state_active = 2;

// Page extents of portrait and landscape pages.
inline constexpr float dg_page_short = 0.7071f;
inline constexpr float dg_page_long = 1.0f;

struct DgDbSystem {
  int open = 0;   // 1 while the system is open
  int count = 0;  // slots 1..count are recorded, in the order opened
  std::array<int, dg_max_workstations> id{};
  std::array<int, dg_max_workstations> connection{};  // PostScript: I/O unit
  std::array<int, dg_max_workstations> type{};        // 11, 12, 21..24
  std::array<int, dg_max_workstations> wk_class{};    // 10 X11, 20 PostScript
  std::array<int, dg_max_workstations> state{};       // free, open, active
  std::array<float, dg_max_workstations> page_x{};
  std::array<float, dg_max_workstations> page_y{};
};

// Open workstations per class; at most one each.
struct DgDbOpenwk {
  int x11 = 0;
  int postscript = 0;
};

// Data window, viewport (page coordinates) and clip window.
struct DgDbTransform {
  float wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
  float vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
  float cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
};

// The copy kept by dg_unitytransform(true); one level deep.
struct DgDbUnity {
  bool saved = false;
  float wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
  float vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
};

struct DgDbColours {
  // Red, green, blue (0..1) of colour index i at rgb[3 * i .. 3 * i + 2].
  std::array<float, 3 * dg_colour_entries> rgb{};
  int min_index = 0;  // lowest and highest index in use
  int max_index = 0;
  int min_image = 0;  // image range
  int max_image = 0;
  bool log_zscaling = false;
  int shared_cells = 0;  // cells wanted in the shared X11 colour map
  int private_size = 0;  // size of a private X11 colour map
};

struct DgDbTextatts {
  int font = 0;            // 1 proportional, 2 fixed pitch
  float height = 0;        // page units; 0 until the first dg_textheight
  int ps_font_size = 0;    // 0.1 point, written by the PostScript back end
  int colour = 0;
  int horizontal = 0;      // alignments
  int vertical = 0;
  float angle = 0;         // degrees
};

struct DgDbRastermode {
  bool raster_mode = false;
  int size = 0;            // raster size used for the scale factors
  int width = 0;           // raster width and height in cells
  int height = 0;
  int fill_colour = 0;
  float x_offset = 0, y_offset = 0;
  float x_scale = 0, y_scale = 0;
  bool top_down = false;   // rows stored top-down (X11) or bottom-up
  int line_colour = 0;
  int line_style = 0;
  float line_width = 0;
  int marker_type = 0;
  int marker_colour = 0;
  float marker_scale = 0;
  float marker_width = 0;
};

extern DgDbSystem dg_db_system;
extern DgDbOpenwk dg_db_openwk;
extern DgDbTransform dg_db_transform;
extern DgDbUnity dg_db_unity;
extern DgDbColours dg_db_colours;
extern DgDbTextatts dg_db_textatts;
extern DgDbRastermode dg_db_rastermode;
extern std::uint8_t dg_db_brastermode;   // raster fill colour byte
extern std::uint8_t* dg_db_prastermode;  // the raster while raster mode is on
extern int dg_db_resolution;             // largest PostScript image cells per side

// Writes one kernel message line on the terminal; the caller's status is
// left as it is.
void dg_say(const char* line);

// True while the system is open; otherwise writes `message` and is false.
bool dg_system_open(const char* message);
