// The beam-centre menu and its help text.
#include "diffraction/beam_centre/beam_centre_menu.h"

#include <iterator>
#include <string>
#include <vector>

#include "diffraction/beam_centre/beam_gaussian.h"
#include "diffraction/beam_centre/circle_fits.h"
#include "diffraction/beam_centre/projection_symmetry.h"
#include "diffraction/diffraction_kept.h"
#include "display/display_commands.h"
#include "formats/codecs/fixed_fields.h"
#include "io_menus/geometry_prompts.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "plot/graphs.h"
#include "plot/styled_shapes.h"
#include "services/geometry_record.h"
#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr const char* position = "Subroutine VSO_BEAMCENTRE V0.23";

// The clicked methods: what the coordinate input asks.
struct ClickQuestion {
  // Compared as text with the chosen menu name and again in clicked_method, so the spelling must
  // agree in all three places.
  const char* choice;
  const char* title;
  const std::string* lines;
  // Must match the length of the array `lines` points to, since that many strings are taken from
  // it.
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
// The limit of 100 points is also the first argument given to both least-squares fits, so change
// them together. Ellipse and circle have a count of 0 here; their minimum of five or three points
// is tested after the input.
const ClickQuestion click_questions[] = {
    {"2-D GAUSSIAN FIT", "CLICK ON DIRECT BEAM MARK", gaussian_lines, 4, 100, 1},
    {"AVERAGED GRAPHICAL", "DEFINE PAIRS OF SYMMETRIC COORDINATES", averaged_lines, 5, 100, 0},
    {"ELLIPSE COORDINATES", "INPUT COORDINATES ON ELLIPSE (>=5)", ellipse_lines, 5, 100, 0},
    {"CIRCLE COORDINATES", "INPUT CONCENTRIC COORDINATES (>=3)", circle_lines, 5, 100, 0},
    {"GRAPHICAL COORDINATE", "DEFINE BEAM/SYMMETRY CENTRE", graphical_lines, 2, 1, 1},
};

// A line added without raising the 79 does not compile, and a line removed without lowering it
// leaves an empty string at the end.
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

using BeamCentreKept = VsoDiffractionKept::BeamCentreKept;
// Gives a reference into the kept diffraction state, so the clicked points and the last choice
// outlive one call of the menu.
BeamCentreKept& vso_beam_kept() { return vso_diffraction_kept().beam_centre; }

std::string g14(float v) { return fio_field_g(v, 14, 7, false); }

void warn(const char* text, int& status) {
  const std::string lines[1] = {text};
  gs_fwarning(lines, status);
}

void draw_data(bool mask_shown, const VsoDataSet& c, int& status) {
  // Without a drawable window this does nothing, so the keyboard menu can call it whether or not
  // graphics are open.
  if (!dg_window_drawable()) return;
  gs_mplot(mask_shown, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
           c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
}

// The centre in millimetres and in pixels, marked on the data.
void report(float x_beam, float y_beam, const VsoDataSet& c, int& status) {
  // The centre is carried in metres: with pixels of 1.0e-4 m an x_beam of 0.10245 is written as
  // 102.45 mm and as pixel coordinate 1024.5.
  const float x = x_beam / c.x_pixel_size, y = y_beam / c.y_pixel_size;
  io_write("INFO: Beam/symmetry centre (mm) = (" + g14(x_beam * 1000.0f) + ", " +
               g14(y_beam * 1000.0f) + ")",
           status);
  io_write("INFO: Beam/symmetry centre (pixels) = (" + g14(x) + ", " + g14(y) + ")", status);
  // The two lines are written even without a window; the mark needs one and is placed in pixel
  // coordinates.
  if (!dg_window_drawable()) return;
  gs_mark(x, y, 2.0f, status);
  gs_update(status);
}

// `determined` is false when the points just suffice for the curve, so that the fit has no
// residual to judge by. The error comes in metres, and the pixel line uses the X pixel size alone.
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
  // Overwrites the kept buffers, so it must run once per input: a second call would scale the
  // points twice. Fitting in metres matters when the X and Y pixel sizes differ, since a circle on
  // the detector is then an ellipse in pixels.
  for (int i = 0; i < n; ++i) {
    vso_beam_kept().x[i] *= c.x_pixel_size;
    vso_beam_kept().y[i] *= c.y_pixel_size;
  }
}

// The outputs of one pass of the menu.
struct Outcome {
  // Starts as no change, so a path that leaves early without setting it reports no new centre.
  int method = vso_beam_no_change;
  bool repeat = false;     // the menu is offered again
  bool redraw = false;     // the data and the menu are drawn again
  bool finished = false;   // return at once: no key, nothing drawn
  float x = 0, y = 0;      // the centre, metres
  // Radii and error are in metres and the angle in radians; a method that fits no curve leaves
  // them at 0.
  float r1 = 0, r2 = 0, angle = 0, error = 0;
};

// One of the five clicked methods. The points come back in the kept buffers.
void clicked_method(const ClickQuestion& q, bool mask_shown, bool fit_details,
                    const VsoDataSet& c, Outcome& o, int& status) {
  // The way out tells clicked_item what to do: `finished` makes the whole call return at once, a
  // bad status without it leaves the caller's centre and method alone, and otherwise `o` holds the
  // result to copy.
  BeamCentreKept& k = vso_beam_kept();
  GsPointsInput input;
  input.mask_display = mask_shown;
  input.prompt = q.title;
  input.help = io_lines(q.lines, static_cast<std::size_t>(q.num_lines));
  input.max_points = q.max_points;
  // Goes in as the number of points wanted and comes back as the number given, which the tests
  // below rely on.
  int n = q.count;
  gs_inps_fcoordinates(c, input, n, k.x, k.y, status);
  if (status == st_escape_value) {
    // A user escape is an ordinary way out: the status is dealt with here, and the caller's centre
    // and the stored keys stay as they were.
    st_def_system(status);
    o.method = vso_beam_no_change;
    o.finished = true;
    return;
  }
  if (status != st_good_value) {
    o.finished = true;
    return;
  }
  // Made a std::string so that == below compares the text and not the addresses of two literals.
  const std::string choice = q.choice;
  // A single-point method given no point has nothing to set.
  if (q.count == 1 && n < 1) {
    // Without this return the code below would read element 0 of the kept buffers, which may hold
    // a point from an earlier input.
    o.method = vso_beam_no_change;
    o.finished = true;
    return;
  }
  if (choice == "2-D GAUSSIAN FIT") {
    const std::string wait[1] = {"REFINING BEAM CENTRE: PLEASE WAIT"};
    gs_fprompt(wait, status);
    gs_update(status);
    int ex = 0, ey = 0;
    // The click comes as an axis position, while the fit takes its starting point as array element
    // numbers.
    gs_cal_wctopix(c.xendelm, c.x_axis, k.x[0], ex, status);
    gs_cal_wctopix(c.yendelm, c.y_axis, k.y[0], ey, status);
    int result = 0;
    float xc = 0, yc = 0;
    vso_beamgaussian(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                     ex, ey, result, xc, yc, status);
    if (status != st_good_value) return;
    if (result != 0) {
      // A failed fit comes back in `result` with a good status, so it gets its own method value
      // and ends the call without touching the centre.
      o.method = vso_beam_gaussian_failed;
      o.finished = true;
      return;
    }
    o.x = xc * c.x_pixel_size;
    o.y = yc * c.y_pixel_size;
    o.method = vso_beam_gaussian;
  } else if (choice == "AVERAGED GRAPHICAL") {
    // The integer division drops an unpaired last point: 5 points give 4 used, while 1 gives 0 and
    // is refused.
    const int used = 2 * (n / 2);
    if (used < 2) {
      warn("WARNING: Less than two coordinates input", status);
      o.method = vso_beam_no_change;
    } else {
      // Each symmetric pair has its midpoint at the centre, so the mean of the points is the
      // centre whichever point belongs to which: (10, 20) and (30, 40) give (20, 30).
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
      // Unlike too few points on a circle, this offers the menu again.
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
        // An ellipse has five unknowns (two for the centre, two radii, an angle), so five points
        // fix it exactly and a sixth is needed for an error estimate. A circle has three, hence n
        // > 3 below.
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
    // Reached by any choice without a branch above, so a new row in click_questions needs its own
    // branch unless a single click, taken as it is, is the answer.
    o.x = k.x[0] * c.x_pixel_size;
    o.y = k.y[0] * c.y_pixel_size;
    o.method = vso_beam_graphical;
  }
}

// What one call of the menu works on: its mode and the values it sets.
struct BeamCall {
  bool gui, mask_shown, fit_details;
  const VsoDataSet& c;
  int& method;
  // References to the caller's variables: setting one changes the caller's value at once, so the
  // items work on copies until the input or fit has succeeded.
  float &x_beam, &y_beam, &radius_1, &radius_2, &angle, &position_error;
  // Still false after the graphical menu when no item ended it, which vso_beamcentre turns into an
  // escape.
  bool decided = false;   // an item ended the menu
  bool finished = false;  // return at once: no key, nothing drawn
};

// Valid while vso_beamcentre runs: the BeamCall is a local variable there, whose address the pass
// carries.
BeamCall& call_of(GsPass& p) { return gs_kept<BeamCall>(p); }

// How a choice leaves the menu: offered again or ended, drawn again or not.
void settle(GsPass& p, bool repeat, bool redraw) {
  p.carry_on = repeat;
  p.draw_data = p.draw_menu = redraw;
  if (!repeat) call_of(p).decided = true;
  // Kept beyond this call, since the keyboard menu proposes it as the answer the next time it
  // asks.
  vso_beam_kept().last_choice = p.choice;
}

// Declared ahead because the table of items names it, while its body needs the finished table.
void list_item(GsPass& p, int& status);

void help_item(GsPass& p, int& status) {
  vso_beamcentrehelp(true, status);
  settle(p, true, true);
}

// The question is put in pixels and the answer turned back into metres. A failed input keeps the
// old centre and the method at no change, yet still ends the menu.
void keyboard_item(GsPass& p, int& status) {
  BeamCall& k = call_of(p);
  float x = k.x_beam / k.c.x_pixel_size, y = k.y_beam / k.c.y_pixel_size;
  vso_inp_beamcentre(k.gui, x, y, status);
  if (status == st_good_value) {
    k.x_beam = x * k.c.x_pixel_size;
    k.y_beam = y * k.c.y_pixel_size;
    k.method = vso_beam_keyboard;
  }
  settle(p, false, false);
}

void no_change_item(GsPass& p, int&) {
  call_of(p).method = vso_beam_no_change;
  settle(p, false, false);
}

void projection_item(GsPass& p, int& status) {
  BeamCall& k = call_of(p);
  settle(p, false, false);
  // The keyboard menu does not draw the data on entry, and the user needs the picture to define
  // the projection; the graphical menu already stands over it.
  if (!k.gui) draw_data(k.mask_shown, k.c, status);
  float x = k.x_beam, y = k.y_beam;
  vso_projectfit(k.mask_shown, k.c, x, y, status);
  k.method = vso_beam_projection;
  if (status == st_good_value) {
    k.x_beam = x;
    k.y_beam = y;
    report(k.x_beam, k.y_beam, k.c, status);
  }
}

void clicked_item(GsPass& p, int& status) {
  BeamCall& k = call_of(p);
  // Settled before the input, so that the returns below leave the menu ended; the ellipse case at
  // the end takes this back.
  settle(p, false, false);
  // One action serves five menu items, and the choice picks the question. A name found in no row
  // would end the menu with nothing asked.
  for (const ClickQuestion& q : click_questions) {
    if (p.choice != q.choice) continue;
    if (!k.gui) draw_data(k.mask_shown, k.c, status);
    Outcome o;
    o.x = k.x_beam;
    o.y = k.y_beam;
    clicked_method(q, k.mask_shown, k.fit_details, k.c, o, status);
    if (o.finished) {
      k.method = o.method;
      k.finished = true;
      return;
    }
    // The method is copied after this test, so a fit that ends with a bad status leaves it at no
    // change.
    if (status != st_good_value) return;
    k.method = o.method;
    if (o.method != vso_beam_no_change) {
      k.x_beam = o.x;
      k.y_beam = o.y;
      if (o.method == vso_beam_circle || o.method == vso_beam_ellipse) {
        // A circle has one radius: radius_2 and angle then keep the values the caller brought.
        k.radius_1 = o.r1;
        k.position_error = o.error;
      }
      if (o.method == vso_beam_ellipse) {
        k.radius_2 = o.r2;
        k.angle = o.angle;
      }
    }
    // Runs for no change as well, when it shows the centre that stays in force.
    report(k.x_beam, k.y_beam, k.c, status);
    // Too few points on the ellipse: the menu is offered again, undrawn.
    if (o.repeat) {
      p.carry_on = true;
      // Withdrawn so that, if the input ends before another choice, vso_beamcentre still sees that
      // nothing was decided.
      k.decided = false;
    }
    return;
  }
}

// Both menus take their names, help lines and actions from this table, so a new item appears in
// each. The keyboard menu runs the first item whose name matches, so names must differ.
const GsItem beam_items[] = {
    {"?", "?: This discription list of commands", list_item, false, false},
    {"HELP", "HELP: On defining the beam centre", help_item, false, false},
    {"2-D GAUSSIAN FIT", "2-D GAUSSIAN FIT: Fit direct beam mark with 2-D Gaussian",
     clicked_item, false, false},
    {"AVERAGED GRAPHICAL", "AVERAGED GRAPHICAL: Average of average symmetry centres",
     clicked_item, false, false},
    {"CIRCLE COORDINATES", "CIRCLE COORDINATES: Least squares fit on >=3 coordinates",
     clicked_item, false, false},
    {"ELLIPSE COORDINATES", "ELLIPSE COORDINATES: Least squares fit on >=5 coordinates",
     clicked_item, false, false},
    {"GRAPHICAL COORDINATE", "GRAPHICAL COORDINATE: Single graphical input coordinate",
     clicked_item, false, false},
    {"FIT 1-D PROJECTION", "FIT 1-D PROJECTION: Fit symmetry of projected region",
     projection_item, false, false},
    {"KEYBOARD", "KEYBOARD: Single keyboard entered X/Y coordinate", keyboard_item, false,
     false},
    {"NO CHANGE", "NO CHANGE: Use existing beam centre", no_change_item, false, false},
};
constexpr int num_items = static_cast<int>(std::size(beam_items));

// Names and help lines come out in table order, so element i of either list belongs to the same
// item.
std::vector<std::string> item_texts(bool helps) {
  std::vector<std::string> texts;
  for (const GsItem& item : beam_items) texts.emplace_back(helps ? item.help : item.name);
  return texts;
}

void list_item(GsPass& p, int& status) {
  const std::vector<std::string> helps = item_texts(true);
  // The graphical message may cover the window, so data and menu are drawn again; text on the
  // terminal disturbs no picture.
  if (call_of(p).gui) {
    gs_message(helps, status);
    settle(p, true, true);
  } else {
    io_text(helps, status);
    settle(p, true, false);
  }
}

const std::string redrawn_title[1] = {"BEAM CENTRE MENU"};

// The menu once drawn again over the data carries its longer title.
void draw_screen(GsPass& p, int& status) {
  BeamCall& k = call_of(p);
  draw_data(k.mask_shown, k.c, status);
  p.titles.assign(std::begin(redrawn_title), std::end(redrawn_title));
}

void click_screen(GsPass& p, int& status) {
  // A copy of the data set's description: fields that the click changes in `shown` are dropped on
  // return, and the caller's own keep their values.
  VsoDataSet shown = call_of(p).c;
  VsoDataSet no_memory;
  bool data_again = false, menu_again = false;
  vso_click(p.x, p.y, data_again, menu_again, shown, no_memory, status);
  // Either answer redraws both, because the menu lies over the data.
  p.draw_data = p.draw_menu = data_again || menu_again;
}

GsScreen make_screen() {
  GsScreen s{{1, 1, 0, 2, 14, 12}, draw_screen, click_screen};
  s.draw_on_entry = false;  // the caller's picture stays under the menu
  s.report_status = true;
  return s;
}
const GsScreen beam_screen = make_screen();

// The keyboard menu: the same items, chosen by word, the last one proposed.
void keyboard_menu(GsPass& p, int& status) {
  BeamCall& k = call_of(p);
  const std::vector<std::string> names = item_texts(false), helps = item_texts(true);
  const std::string error[1] = {"Enter one of available choices"};
  p.carry_on = true;
  while (p.carry_on) {
    std::string choice = vso_beam_kept().last_choice;
    io_menu(true, "INPUT METHOD FOR BEAM CENTRE", helps, error, names, num_items, choice,
            status);
    // "null" is the name of no item, so after a failed input no action runs and control falls
    // through to st_out below.
    if (status != st_good_value) choice = "null";
    // Set again on each round, so a choice that matches no item leads to the question once more;
    // the action of a matching item replaces the value through settle.
    p.carry_on = true;
    p.draw_data = p.draw_menu = false;
    for (const GsItem& item : beam_items) {
      if (choice != item.name) continue;
      p.choice = choice;
      item.action(p, status);
      break;
    }
    // Leaves before st_out, so a bad status from the point input reaches the caller as it is.
    if (k.finished) return;
    // Reached after HELP, the one item that asks for a redraw in this mode.
    if (p.draw_data) {
      draw_data(k.mask_shown, k.c, status);
      gs_fmenu(redrawn_title, names, status);
    }
    st_out(status);
    // A status still bad after st_out ends the menu, which could otherwise ask for ever; one that
    // st_out has put right allows another round.
    if (status != st_good_value) p.carry_on = false;
  }
}

}  // namespace

void vso_beamcentrehelp(bool gui, int& status) {
  if (st_bad("Subroutine VSO_BEAMCENTREHELP V0.2", status)) return;
  gs_help_message(gui, help_text, status);
}

// Runs the menu and leaves the chosen centre, in metres, in x_beam and y_beam, which also bring in
// the present centre. The data set is checked before anything is shown; then the graphical or the
// keyboard menu works the same items through one BeamCall, and a new centre is stored in the
// geometry record last.
void vso_beamcentre(bool gui, bool mask_shown, bool fit_details, int& beam_centre_method,
                    float& x_beam, float& y_beam, float& radius_1, float& radius_2, float& angle,
                    float& position_error, VsoDataSet& current, int& status) {
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  // The centre is carried in metres and shown in pixels: both sizes divide.
  if (!(c.x_pixel_size > 0.0f)) return st_set(vso_bad_xreal, position, status);
  // The negated comparison refuses a NaN size along with zero and negative ones, as the X test
  // does.
  if (!(c.y_pixel_size > 0.0f)) return st_set(vso_bad_yreal, position, status);

  // Filled by position, and six neighbours are float references: two of them exchanged would still
  // compile and send results to the wrong variables. `decided` and `finished` keep their defaults
  // of false.
  BeamCall call{gui,    mask_shown, fit_details, current,  beam_centre_method,
                x_beam, y_beam,     radius_1,    radius_2, angle,
                position_error};
  // Set before the menu runs, so a way out that sets no method leaves no change behind and not the
  // caller's old value.
  beam_centre_method = vso_beam_no_change;
  std::string no_file;
  VsoDataSet no_memory;
  GsPass pass(no_file, current, no_memory, beam_items, &call);
  pass.graphics_type.clear();
  if (gui) {
    pass.titles = {"BEAM CENTRE:"};
    gs_interface(beam_screen, pass, status);
    // No answer could come (the input has ended, or there is neither a
    // pointer nor a macro): nothing is chosen.
    if (!call.decided && !call.finished && status == st_good_value) {
      // Given as an escape, so the caller can tell a menu without an answer from a deliberate NO
      // CHANGE, which returns with a good status.
      status = st_escape_value;
      beam_centre_method = vso_beam_no_change;
      return;
    }
  } else {
    keyboard_menu(pass, status);
  }
  // Skips the closing prompt and the stored keys, so an escape or a failed Gaussian fit leaves the
  // geometry record as it was.
  if (call.finished) return;

  if (!gui) {
    const std::string back[1] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    gs_fprompt(back, status);
    gs_update(status);
  }
  // The record takes the centre in pixels, while x_beam and y_beam go back to the caller in
  // metres.
  if (beam_centre_method > 0) {
    vso_geometry_store_value(VsoGeometryValue::x_beam, x_beam / c.x_pixel_size, status);
    vso_geometry_store_value(VsoGeometryValue::y_beam, y_beam / c.y_pixel_size, status);
  }
}
