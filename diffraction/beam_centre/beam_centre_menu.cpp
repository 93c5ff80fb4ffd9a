// The beam-centre menu and its help text.
#include "diffraction/beam_centre/beam_centre_menu.h"

#include <string>

#include "diffraction/beam_centre/beam_gaussian.h"
#include "diffraction/beam_centre/circle_fits.h"
#include "diffraction/beam_centre/projection_symmetry.h"
#include "diffraction/geometry/geometry_prompts.h"
#include "diffraction/geometry/geometry_record.h"
#include "display/display_commands.h"
#include "formats/fixed_fields.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "plot/graphs.h"
#include "plot/primitives.h"
#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr const char* position = "Subroutine VSO_BEAMCENTRE V0.23";

struct MenuItem {
  const char* item;
  const char* help;
};
constexpr int num_items = 10;
const MenuItem menu_items[num_items] = {
    {"?", "?: This discription list of commands"},
    {"HELP", "HELP: On defining the beam centre"},
    {"2-D GAUSSIAN FIT", "2-D GAUSSIAN FIT: Fit direct beam mark with 2-D Gaussian"},
    {"AVERAGED GRAPHICAL", "AVERAGED GRAPHICAL: Average of average symmetry centres"},
    {"CIRCLE COORDINATES", "CIRCLE COORDINATES: Least squares fit on >=3 coordinates"},
    {"ELLIPSE COORDINATES", "ELLIPSE COORDINATES: Least squares fit on >=5 coordinates"},
    {"GRAPHICAL COORDINATE", "GRAPHICAL COORDINATE: Single graphical input coordinate"},
    {"FIT 1-D PROJECTION", "FIT 1-D PROJECTION: Fit symmetry of projected region"},
    {"KEYBOARD", "KEYBOARD: Single keyboard entered X/Y coordinate"},
    {"NO CHANGE", "NO CHANGE: Use existing beam centre"},
};

// The clicked methods: what the coordinate input asks.
struct ClickQuestion {
  const char* choice;
  const char* title;
  const std::string* lines;
  int num_lines;
  int max_points;
  int count;  // points wanted; 0 for as many as the user gives
};
const std::string gaussian_lines[4] = {
    "Click on or near to direct beam mark.", "So long as you are not too far from the",
    "edge of the mark the algorithm should be", "able to find the centre."};
const std::string averaged_lines[5] = {
    "Click on pairs of point which are symmetric about a",
    "centre of symmetry e.g. centres of peaks. Make sure",
    "that the number of coordinates entered is even. The",
    "average of the input points will be used for the", "beam centre."};
const std::string ellipse_lines[5] = {
    "Click on five or more coordinates on an ellipse, or",
    "circle, which is centred about the beam centre. If",
    "more than five coordinates are entered, the least",
    "squares positional error solution will be used, and", "an error estimate will be output."};
const std::string circle_lines[5] = {
    "Click on three or more coordinates on an ellipse, or",
    "circle, which is centred about the beam centre. If",
    "more than three coordinates are entered, the least",
    "squares positional error solution will be used, and", "an error estimate will be output."};
const std::string graphical_lines[2] = {"Click directly on the estimated position of the",
                                        "beam centre."};
const ClickQuestion click_questions[] = {
    {"2-D GAUSSIAN FIT", "CLICK ON DIRECT BEAM MARK", gaussian_lines, 4, 100, 1},
    {"AVERAGED GRAPHICAL", "DEFINE PAIRS OF SYMMETRIC COORDINATES", averaged_lines, 5, 100, 0},
    {"ELLIPSE COORDINATES", "INPUT COORDINATES ON ELLIPSE (>=5)", ellipse_lines, 5, 100, 0},
    {"CIRCLE COORDINATES", "INPUT CONCENTRIC COORDINATES (>=3)", circle_lines, 5, 100, 0},
    {"GRAPHICAL COORDINATE", "DEFINE BEAM/SYMMETRY CENTRE", graphical_lines, 2, 1, 1},
};

const std::string help_text[79] = {
    "",
    "      -------------------------",
    "      Welcome to the VENSO Beam",
    "            Centre Graphical Menu",
    "      -------------------------",
    "",
    "",
    "This menu allows you to choose one",
    "of a variety of methods to use to",
    "define the beam centre. This choice",
    "is given as the best method depends",
    "on the particular beam-line, or the",
    "particular type of data. If a direct",
    "mark of the beam has been imaged",
    "using a semi-transparent beam-stop",
    "of an equivalent method, then using",
    "the \"2-D GAUSSIAN FIT\" is likely to",
    "be the best method.",
    "",
    "The available methods are:",
    "",
    "2-D GAUSSIAN FIT: A 2-D Gaussian is",
    "   fitted to a well defined peak e.g.",
    "   the direct beam mark. The user",
    "   clicks on the approximate centre",
    "   of the peak. The beam centre is",
    "   set to the centre of the fitted",
    "   peak.",
    "",
    "AVERAGED GRAPHICAL: This allows you",
    "   click on pairs of (symmetrical)",
    "   peaks. The centre is calculated",
    "   from the average of the inputs.",
    "",
    "CIRCLE COORDINATES: Three or more",
    "   coordinates should be entered,",
    "   which all fall on the same circle",
    "   e.g. powder ring. A best fit",
    "   circle is fitted to the entered",
    "   coordinates.",
    "",
    "ELLIPSE COORDINATES: Four or more",
    "   coordinates should be entered,",
    "   which all fall on the same",
    "   ellipse, e.g. powder ring on a",
    "   non-orthogonal detector. This",
    "   allows coordinates on an ellipse",
    "   to be fitted to find the best",
    "   fit centre.",
    "",
    "GRAPHICAL COORDINATE: A single",
    "  coordinate is entered graphical",
    "  to define directly the beam",
    "  centre.",
    "",
    "FIT 1-D PROJECTION: This is a",
    "   specialised method for grazing",
    "   incidence SAXS data. The user",
    "   defines a projection line and",
    "   region. A 1-D projection is",
    "   calculated and is fitted with",
    "   a function symmetric about the",
    "   \"beam centre\". This centre is",
    "   refined. This defines one",
    "   coordinate, and the user can",
    "   define the other.",
    "",
    "KEYBOARD: The coordinate is",
    "  entered as two real numbers",
    "  using the keyboard.",
    "",
    "NO CHANGE: No input, use",
    "   existing beam centre.",
    "",
    "---------------",
    "END OF HELP TEXT",
    "---------------",
    "",
    "",
};

// Kept for the run: the keyboard menu's default and the clicked points.
struct BeamCentreKept {
  std::string last_choice = "CIRCLE COORDINATES";
  float x[100] = {};
  float y[100] = {};
};
BeamCentreKept vso_beam_kept;

bool window_open() { return dg_db_system.open == 1 && dg_find_slot(1) >= 0; }

std::string g14(float v) { return fio_field_g(v, 14, 7, false); }

void warn(const char* text, int& status) {
  const std::string lines[1] = {text};
  gs_fwarning(lines, status);
}

void draw_data(bool mask_shown, const VsoDataSet& c, int& status) {
  if (!window_open()) return;
  gs_mplot(mask_shown, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
           c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
}

// The centre in millimetres and in pixels, marked on the data.
void report(float x_beam, float y_beam, const VsoDataSet& c, int& status) {
  const float x = x_beam / c.x_pixel_size, y = y_beam / c.y_pixel_size;
  io_write("INFO: Beam/symmetry centre (mm) = (" + g14(x_beam * 1000.0f) + ", " +
               g14(y_beam * 1000.0f) + ")",
           status);
  io_write("INFO: Beam/symmetry centre (pixels) = (" + g14(x) + ", " + g14(y) + ")", status);
  if (!window_open()) return;
  gs_mark(x, y, 2.0f, status);
  gs_update(status);
}

void error_lines(bool determined, float error, float x_pixel_size, int& status) {
  if (!determined) {
    io_write("INFO: The coordinate radial position error is totally undetermined", status);
    return;
  }
  io_write("INFO: Estimated coordinate radial position error (mm) = " + g14(error * 1000.0f),
           status);
  io_write("INFO: Estimated coordinate radial position error (X pixels) = " +
               g14(error / x_pixel_size),
           status);
}

// The clicked points scaled to metres, in place.
void to_metres(int n, const VsoDataSet& c) {
  for (int i = 0; i < n; ++i) {
    vso_beam_kept.x[i] *= c.x_pixel_size;
    vso_beam_kept.y[i] *= c.y_pixel_size;
  }
}

// The outputs of one pass of the menu.
struct Outcome {
  int method = vso_beam_no_change;
  bool repeat = false;     // the menu is offered again
  bool redraw = false;     // the data and the menu are drawn again
  bool finished = false;   // return at once: no key, nothing drawn
  float x = 0, y = 0;      // the centre, metres
  float r1 = 0, r2 = 0, angle = 0, error = 0;
};

// One of the five clicked methods. The points come back in the kept buffers.
void clicked_method(const ClickQuestion& q, bool mask_shown, bool fit_details,
                    const VsoDataSet& c, Outcome& o, int& status) {
  BeamCentreKept& k = vso_beam_kept;
  int n = q.count;
  gs_inps_fcoordinates(mask_shown, true, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                       c.yendelm, c.data, c.mask, c.x_axis, c.y_axis, c.title, c.xlabel, c.ylabel,
                       c.zlabel, q.title, io_lines(q.lines, static_cast<std::size_t>(q.num_lines)),
                       false, q.max_points, n, k.x, k.y, status);
  if (status == st_escape_value) {
    st_def_system(status);
    o.method = vso_beam_no_change;
    o.finished = true;
    return;
  }
  if (status != st_good_value) {
    o.finished = true;
    return;
  }
  const std::string choice = q.choice;
  // A single-point method given no point has nothing to set.
  if (q.count == 1 && n < 1) {
    o.method = vso_beam_no_change;
    o.finished = true;
    return;
  }
  if (choice == "2-D GAUSSIAN FIT") {
    const std::string wait[1] = {"REFINING BEAM CENTRE: PLEASE WAIT"};
    gs_fprompt(wait, status);
    gs_update(status);
    int ex = 0, ey = 0;
    gs_cal_wctopix(c.xendelm, c.x_axis, k.x[0], ex, status);
    gs_cal_wctopix(c.yendelm, c.y_axis, k.y[0], ey, status);
    int result = 0;
    float xc = 0, yc = 0;
    vso_beamgaussian(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                     ex, ey, result, xc, yc, status);
    if (status != st_good_value) return;
    if (result != 0) {
      o.method = vso_beam_gaussian_failed;
      o.finished = true;
      return;
    }
    o.x = xc * c.x_pixel_size;
    o.y = yc * c.y_pixel_size;
    o.method = vso_beam_gaussian;
  } else if (choice == "AVERAGED GRAPHICAL") {
    const int used = 2 * (n / 2);
    if (used < 2) {
      warn("WARNING: Less than two coordinates input", status);
      o.method = vso_beam_no_change;
    } else {
      float sx = 0.0f, sy = 0.0f;
      for (int i = 0; i < used; ++i) {
        sx += k.x[i];
        sy += k.y[i];
      }
      o.x = c.x_pixel_size * sx / static_cast<float>(used);
      o.y = c.y_pixel_size * sy / static_cast<float>(used);
      o.method = vso_beam_averaged;
    }
  } else if (choice == "ELLIPSE COORDINATES") {
    if (n < 5) {
      warn("WARNING: Less than five coordinates input", status);
      o.method = vso_beam_no_change;
      o.repeat = true;
    } else {
      to_metres(n, c);
      vso_lsqellipse(100, n, k.x, k.y, o.x, o.y, o.r1, o.r2, o.angle, o.error, status);
      if (status != st_good_value) return;
      if (fit_details) {
        io_write("INFO: Best fit radius 1, radius 2 (mm) = " + g14(o.r1 * 1000.0f) +
                     g14(o.r2 * 1000.0f),
                 status);
        io_write("INFO: Best fit radius 1, radius 2 (X-pixels) = " + g14(o.r1 / c.x_pixel_size) +
                     g14(o.r2 / c.x_pixel_size),
                 status);
        io_write("INFO: Best fit angle of axis 1 (degrees) = " + g14(o.angle * 180.0f / vso_pi),
                 status);
        error_lines(n > 5, o.error, c.x_pixel_size, status);
      }
      o.method = vso_beam_ellipse;
    }
  } else if (choice == "CIRCLE COORDINATES") {
    if (n < 3) {
      // Nothing was fitted: the centre stays and no key is written.
      warn("WARNING: Less than three coordinates input", status);
      o.method = vso_beam_no_change;
    } else {
      to_metres(n, c);
      vso_lsqcircle(100, n, k.x, k.y, o.x, o.y, o.r1, o.error, status);
      if (status != st_good_value) return;
      if (fit_details) {
        io_write("INFO: Best fit radius (mm) = " + g14(o.r1 * 1000.0f), status);
        io_write("INFO: Best fit radius (X-pixels) = " + g14(o.r1 / c.x_pixel_size), status);
        error_lines(n > 3, o.error, c.x_pixel_size, status);
      }
      o.method = vso_beam_circle;
    }
  } else {
    o.x = k.x[0] * c.x_pixel_size;
    o.y = k.y[0] * c.y_pixel_size;
    o.method = vso_beam_graphical;
  }
}

}  // namespace

void vso_beamcentrehelp(bool gui, int& status) {
  if (st_bad("Subroutine VSO_BEAMCENTREHELP V0.2", status)) return;
  gs_help_message(gui, help_text, status);
}

void vso_beamcentre(bool gui, bool mask_shown, bool fit_details, int& beam_centre_method,
                    float& x_beam, float& y_beam, float& radius_1, float& radius_2, float& angle,
                    float& position_error, VsoDataSet& current, int& status) {
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  if (c.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (c.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  if (c.xstrelm < 1 || c.xstrelm > c.xendelm || c.xendelm > c.xmaxdat)
    return st_set(st_mod_vso + 5, position, status);
  if (c.ystrelm < 1 || c.ystrelm > c.yendelm || c.yendelm > c.ymaxdat)
    return st_set(st_mod_vso + 6, position, status);
  // The centre is carried in metres and shown in pixels: both sizes divide.
  if (!(c.x_pixel_size > 0.0f)) return st_set(st_mod_vso + 21, position, status);
  if (!(c.y_pixel_size > 0.0f)) return st_set(st_mod_vso + 22, position, status);

  std::string items[num_items], helps[num_items];
  for (int i = 0; i < num_items; ++i) {
    items[i] = menu_items[i].item;
    helps[i] = menu_items[i].help;
  }
  const auto draw_menu = [&](const char* title_text) {
    const std::string title[1] = {title_text};
    gs_fmenu(title, items, status);
  };
  if (gui) {
    int format = 0;
    gs_inq_windowformat(format, status);
    if (format == 1 || format == 3)
      gs_set_menulayout(1, 1, 14, 12, status);
    else
      gs_set_menulayout(0, 2, 14, 12, status);
    draw_menu("BEAM CENTRE:");
  }

  beam_centre_method = vso_beam_no_change;
  bool repeat = true;
  while (repeat) {
    Outcome o;
    o.x = x_beam;
    o.y = y_beam;
    std::string choice = "null";
    if (gui) {
      int input_type = 0;
      float cx = 0.0f, cy = 0.0f;
      gs_inp_menuchoice(items, 2, input_type, choice, cx, cy, status);
      // No answer can come (the input has ended, or there is neither a
      // pointer nor a macro): nothing is chosen.
      if (io_dbdb.end_of_input || (input_type == -1 && !io_dbdb.inmacro)) {
        if (status == st_good_value) status = st_escape_value;
        beam_centre_method = vso_beam_no_change;
        return;
      }
      if (input_type == 2) {
        o.redraw = true;
        choice = "null";
      } else if (input_type == 0) {
        VsoDataSet shown = c;
        VsoDataSet no_memory;
        bool data_again = false, menu_again = false;
        vso_click(cx, cy, data_again, menu_again, shown, no_memory, status);
        o.redraw = data_again || menu_again;
        choice = "null";
      } else if (input_type != 1) {
        choice = "null";
      }
    } else {
      choice = vso_beam_kept.last_choice;
      const std::string error[1] = {"Enter one of available choices"};
      io_menu(true, "INPUT METHOD FOR BEAM CENTRE", helps, error, items, num_items, choice,
              status);
      if (status != st_good_value) choice = "null";
    }
    bool known = false;
    for (const std::string& item : items) known = known || item == choice;
    if (known) vso_beam_kept.last_choice = choice;

    o.repeat = true;
    if (status != st_good_value || choice == "null") {
    } else if (choice == "?") {
      if (gui) {
        gs_message(helps, status);
        o.redraw = true;
      } else {
        io_text(helps, status);
      }
    } else if (choice == "HELP") {
      vso_beamcentrehelp(true, status);
      o.redraw = true;
    } else if (choice == "KEYBOARD") {
      float x = x_beam / c.x_pixel_size, y = y_beam / c.y_pixel_size;
      vso_inp_beamcentre(gui, x, y, status);
      o.repeat = false;
      if (status == st_good_value) {
        x_beam = x * c.x_pixel_size;
        y_beam = y * c.y_pixel_size;
        beam_centre_method = vso_beam_keyboard;
      }
    } else if (choice == "NO CHANGE") {
      beam_centre_method = vso_beam_no_change;
      o.repeat = false;
    } else if (choice == "FIT 1-D PROJECTION") {
      o.repeat = false;
      if (!gui) draw_data(mask_shown, c, status);
      vso_projectfit(mask_shown, c, o.x, o.y, status);
      beam_centre_method = vso_beam_projection;
      if (status == st_good_value) {
        x_beam = o.x;
        y_beam = o.y;
        report(x_beam, y_beam, c, status);
      }
    } else {
      for (const ClickQuestion& q : click_questions) {
        if (choice != q.choice) continue;
        o.repeat = false;
        if (!gui) draw_data(mask_shown, c, status);
        clicked_method(q, mask_shown, fit_details, c, o, status);
        if (o.finished) {
          beam_centre_method = o.method;
          return;
        }
        if (status != st_good_value) break;
        beam_centre_method = o.method;
        if (o.method != vso_beam_no_change) {
          x_beam = o.x;
          y_beam = o.y;
          if (o.method == vso_beam_circle || o.method == vso_beam_ellipse) {
            radius_1 = o.r1;
            position_error = o.error;
          }
          if (o.method == vso_beam_ellipse) {
            radius_2 = o.r2;
            angle = o.angle;
          }
        }
        report(x_beam, y_beam, c, status);
      }
    }

    if (o.redraw) {
      draw_data(mask_shown, c, status);
      draw_menu("BEAM CENTRE MENU");
    }
    st_out(status);
    repeat = o.repeat && status == st_good_value;
  }

  if (!gui) {
    const std::string back[1] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    gs_fprompt(back, status);
    gs_update(status);
  }
  if (beam_centre_method > 0) {
    int result = 0;
    io_set_rkeyvalue("X_BEAM_CENTRE", x_beam / c.x_pixel_size, result, status);
    io_set_rkeyvalue("Y_BEAM_CENTRE", y_beam / c.y_pixel_size, result, status);
  }
}
