// The PostScript file: header, prologue of variables and operators, page
// set-up for portrait and landscape, page clear and page end, the device
// transform and the font line.
//
// Every later line calls the operators defined here. After "0.1 0.1 scale"
// coordinates, lengths, widths and font sizes are whole numbers of 0.1 point;
// page coordinates become PostScript units by S (the larger side of the page
// region) plus the region's lower left corner.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "graphics/colour_table.h"
#include "graphics/kernel_state.h"
#include "graphics/postscript/postscript_driver.h"
#include "graphics/postscript/postscript_state.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

int dg_ps_io = 0;
DgPsFormat dg_ps_format;
// Corners and sizes in 0.1 point, with the data scales and offsets set by dg_ps_transform. It
// outlives a file, which is what lets dg_ps_open keep the region it finds here.
DgPsRegion dg_ps_region;
// True once dg_ps_wca has written the image prologue to the current file, after which "ca" there
// means the cell array and no longer the page clear.
bool dg_ps_functions = false;

void ps_line(std::string_view text, int& status) { io_write_file(dg_ps_io, text, status); }

// Right-justifies the number in width columns; a longer one is kept whole behind one blank. In 4
// columns 52 gets two blanks before it, 7871 none, and 12345 becomes six characters.
std::string ps_field(int value, int width) {
  const std::string digits = io_itoc(value);
  const auto w = static_cast<std::size_t>(width);
  if (digits.size() > w) return " " + digits;
  return std::string(w - digits.size(), ' ') + digits;
}

// Truncates towards zero. Converting a float outside the range of int is undefined in C++, so
// values are first limited to plus or minus 1e9; the negated comparison also catches NaN, which
// gives 0.
int ps_integer(float v) {
  constexpr float limit = 1.0e9f;
  if (!(v > -limit)) return v != v ? 0 : -1000000000;
  if (!(v < limit)) return 1000000000;
  return static_cast<int>(v);
}

int ps_device_x(float x) {
  const DgPsRegion& r = dg_ps_region;
  // Truncates twice, first the scaled coordinate and then its sum with the offset. With scale 100
  // and offset 180.7, x = 0.509 gives 50, then 230.7, hence 230; a single truncation of 231.6
  // would give 231.
  return ps_integer(r.x_offset + static_cast<float>(ps_integer(x * r.x_scale)));
}

int ps_device_y(float y) {
  const DgPsRegion& r = dg_ps_region;
  return ps_integer(r.y_offset + static_cast<float>(ps_integer(y * r.y_scale)));
}

std::string ps_level(float value) {
  // A status of its own keeps the conversion from changing the caller's, which the following
  // ps_line still needs.
  int status = st_good_value;
  bool converted = false;
  std::string text;
  io_vtoc(value, 5, 4, false, true, false, converted, text, status);
  // The converter leaves no zero before the point in five characters with
  // four decimals; the file keeps it.
  if (!text.empty() && text.front() == '.') text.insert(text.begin(), '0');
  return text;
}

namespace {

// A prologue line in its colour form and, where it differs, its grey form.
struct PrologueLine {
  const char* colour;
  // Null means that the line is the same in both forms; write_lines then falls back to the colour
  // text.
  const char* grey = nullptr;
};

// Ends pl, cl, hl and vl alike, closing the brace each of them opened. The names are looked up
// when the operator runs, so the values last set by pw, pc and pt apply to each stroke.
constexpr char stroke_line[] = "pl_w setlinewidth pl_r pl_g pl_b setrgbcolor l_type stroke} bind def";
constexpr char stroke_grey[] = "pl_w setlinewidth pl_g setgray l_type stroke} bind def";
// Leaves the path open; the lines after it in the clear and clip operators add closepath and then
// fill or clip.
constexpr char box_path[] =
    "newpath xmin ymin moveto xmax ymin lineto xmax ymax lineto xmin ymax lineto";
// The factor 0.707 is about 1 / sqrt(2), so a diagonal arm is as long as an upright one: with pm_s
// = 52 it goes 36.8 across and 36.8 up, a length of 52.
constexpr char diagonal_1[] = "x pm_s 0.707 mul sub y pm_s 0.707 mul sub moveto";
constexpr char diagonal_2[] = "x pm_s 0.707 mul add y pm_s 0.707 mul add lineto";
constexpr char diagonal_3[] = "x pm_s 0.707 mul sub y pm_s 0.707 mul add moveto";
constexpr char diagonal_4[] = "x pm_s 0.707 mul add y pm_s 0.707 mul sub lineto";

// The operators every drawing line calls.
constexpr PrologueLine operators[] = {
    {"/pc {  /pl_b exch def /pl_g exch def /pl_r exch def} def", "/pc {/pl_g exch def} def"},
    {"/mc {  /pm_b exch def /pm_g exch def /pm_r exch def} def", "/mc {/pm_g exch def} def"},
    {"/fc {  /fa_b exch def /fa_g exch def /fa_r exch def} def", "/fc {/fa_g exch def} def"},
    {"/tc {  /tx_b exch def /tx_g exch def /tx_r exch def} def", "/tc {/tx_g exch def} def"},
    {"/pw { /pl_w exch def } def"},
    {"/pt { /pl_t exch def } def"},
    {"/mt { /pm_t exch def } def"},
    {"/ms { /pm_s exch def } def"},
    {"/mw { /pm_w exch def } def"},
    {"/ta {/tx_v exch def /tx_h exch def} def"},
    {"/td { /tx_a exch def /c_a tx_a cos def /s_a tx_a sin def} def"},
    {"/tf { /fi exch def /size exch def"},
    {"fi 1 eq {/Times-Roman findfont size scalefont setfont} if"},
    {"fi 2 eq {/Courier findfont size scalefont setfont} if"},
    {"} bind def"},
    {"/l_type {0 pl_t eq {[] 0 setdash} if"},
    {"1 pl_t eq {[] 0 setdash} if"},
    {"2 pl_t eq {[dash dash] dash 2 div setdash} if"},
    {"3 pl_t eq {[dot gap] 0 setdash} if"},
    {"4 pl_t eq {[dash gap dot gap] dash 2 div setdash} if} def"},
    {"/pl { /num exch def newpath moveto"},
    {"num 1 sub {lineto} repeat"},
    {stroke_line, stroke_grey},
    {"/cl { /num exch def newpath moveto"},
    {"num 1 sub {lineto} repeat closepath"},
    {stroke_line, stroke_grey},
    {"/hl { dup 3 -1 roll dup 3 -1 roll newpath moveto 3 -1 roll add exch lineto"},
    {stroke_line, stroke_grey},
    {"/vl { dup 3 -1 roll dup 3 -1 roll newpath moveto 3 1 roll add lineto"},
    {stroke_line, stroke_grey},
    {"/dt {newpath /y exch def /x exch def x 1 sub y moveto x 1 add y lineto"},
    {"stroke} bind def"},
    {"/plus {newpath /y exch def  /x exch def x pm_s sub y moveto x pm_s add y lineto"},
    {"x y pm_s sub moveto x y pm_s add lineto stroke} bind def"},
    {"/star {newpath /y exch def  /x exch def x pm_s sub y moveto x pm_s add y lineto"},
    {diagonal_1},
    {diagonal_2},
    {diagonal_3},
    {diagonal_4},
    {"x y pm_s sub moveto x y pm_s add lineto stroke} bind def"},
    {"/cir {newpath pm_s 0 360 arc stroke} def"},
    {"/cross {newpath /y exch def  /x exch def"},
    {diagonal_1},
    {diagonal_2},
    {diagonal_3},
    {diagonal_4},
    {"stroke} bind def"},
    {"/pm {/num exch def pm_r pm_g pm_b setrgbcolor [] 0 setdash",
     "/pm {/num exch def pm_g setgray [] 0 setdash"},
    {"pm_t 1 eq {10 setlinewidth 1 setlinecap num {dt} repeat} if"},
    {"pm_t 2 eq {pm_w setlinewidth 0 setlinecap num {plus} repeat} if"},
    {"pm_t 3 eq {pm_w setlinewidth 0 setlinecap num {star} repeat} if"},
    {"pm_t 4 eq {pm_w setlinewidth 0 setlinecap num {cir} repeat} if"},
    {"pm_t 5 eq {pm_w setlinewidth 0 setlinecap num {cross} repeat} if"},
    {"} bind def"},
    {"/fa { /num exch def newpath moveto"},
    {"num 1 sub {lineto} repeat closepath"},
    {"fa_r fa_g fa_b setrgbcolor fill} bind def", "fa_g setgray fill} bind def"},
    {"/tx_box {gsave newpath 0 0 moveto true charpath flattenpath pathbbox"},
    {"grestore} def"},
    {"/tx {/tx_y exch def /tx_x exch def"},
    {"dup stringwidth pop /width exch def"},
    {"tx_r tx_g tx_b setrgbcolor", "tx_g setgray"},
    {"0 tx_h eq { /x_a 0 def } if"},
    {"1 tx_h eq { /x_a 0 def } if"},
    {"2 tx_h eq { /x_a width 2 div def } if"},
    {"3 tx_h eq { /x_a width def } if"},
    {"0 tx_v eq { /y_a 0 def} if"},
    {"1 tx_v eq { (l) tx_box /y_a exch def pop pop pop} if"},
    {"2 tx_v eq { (X) tx_box /y_a exch def pop pop pop} if"},
    {"3 tx_v eq { (Xg) tx_box exch pop add 2 div /y_a exch def pop} if"},
    {"4 tx_v eq { /y_a 0 def} if"},
    {"5 tx_v eq { (g) tx_box pop pop /y_a exch def pop} if"},
    {"6 tx_v eq { (X) tx_box exch pop add 2 div /y_a exch def pop} if"},
    {"/tx_x tx_x x_a c_a mul s_a y_a mul sub sub def"},
    {"/tx_y tx_y s_a x_a mul c_a y_a mul add sub def"},
    {"tx_x tx_y moveto gsave tx_a rotate show grestore} bind def"},
    {"/ca {/ymax exch def /xmax exch def /ymin exch def /xmin exch def"},
    {box_path},
    {"closepath 1 1 1 setrgbcolor fill} bind def", "closepath 1 setgray fill} bind def"},
    {"/cp {/ymax exch def /xmax exch def /ymin exch def /xmin exch def"},
    {box_path},
    {"closepath clip} def"},
};

void write_lines(const PrologueLine* lines, std::size_t n, bool colour, int& status) {
  for (std::size_t k = 0; k < n; ++k)
    ps_line(colour || lines[k].grey == nullptr ? lines[k].colour : lines[k].grey, status);
}

// The variable definitions, with the sizes that follow from S.
void write_variables(bool colour, int& status) {
  const int s = dg_ps_region.size;
  // Integer division gives the sizes of factor 1 in write_scaled: for S = 7871 a width of 5 and a
  // marker half-size of 52. Dash, dot and gap below become 78, 10 and 31.
  const std::string width = ps_field(s / 1500, 4), marker = ps_field(s / 150, 4);
  ps_line("% Definition of variables", status);
  ps_line(std::string(colour ? "/pl_r 0 def /pl_g 0 def /pl_b 0 def" : "/pl_g 0 def") + " /pl_w " +
              width + " def /pl_t 0 def",
          status);
  ps_line(std::string(colour ? "/pm_r 0 def /pm_g 0 def /pm_b 0 def" : "/pm_g 0 def") +
              " /pm_t 5 def /pm_s " + marker + " def/pm_w " + width + " def",
          status);
  ps_line("1 setlinejoin /dash" + ps_field(s / 100, 4) + " def /dot " + ps_field(s / 750, 4) +
              " def /gap " + ps_field(s / 250, 4) + " def",
          status);
  // Fill starts as white, whereas lines, markers and text start as black.
  ps_line(colour ? "/fa_r 1 def /fa_g 1 def /fa_b 1 def" : "/fa_g 1 def", status);
  ps_line(colour ? "/tx_r 0 def /tx_g 0 def /tx_b 0 def /tx_h 0 def /tx_v 0 def"
                 : "/tx_g 0 def /tx_h 0 def /tx_v 0 def",
          status);
  // c_a and s_a hold the cosine and sine of tx_a for the text operator, so they must match the
  // angle 0; later td sets all three together.
  ps_line("/tx_a 0 def /c_a 1 def /s_a 0 def", status);
}

// Scale to 0.1 point and, in landscape, turn user space by 90 degrees about
// a point moved right along the page, so that the long side runs up the paper.
void page_setup(bool with_font, int& status) {
  // Used for the first page and again after each showpage, which resets the transformation matrix
  // and so drops both the scale and the turn. The font survives showpage, hence the font line goes
  // out only once, from dg_ps_open.
  const DgPsRegion& r = dg_ps_region;
  ps_line("0.1 0.1 scale", status);
  if (with_font) {
    // The size of the default font line is the size in force until a text
    // height is written.
    dg_db_textatts.ps_font_size = r.size / 60;
    ps_line(ps_field(r.size / 60, 4) + " 1 tf", status);
  }
  // With width 5511 and x_min 180 the origin moves 5871 to the right, and after the turn a user
  // point (x, y) lands at (5871 - y, x). The scale must come first, as the shift is in 0.1 point.
  if (dg_ps_format.landscape == 1)
    ps_line(ps_field(r.width + 2 * r.x_min, 4) + " 0 translate 90 rotate", status);
}

// The colour of an index of the kernel's table; an index without an entry
// (inverse drawing, which only the X11 window has) is black.
template <void (*writer)(float, float, float, int&)>
void write_colour(int index, int& status) {
  // Also guards the table read below, which would otherwise leave the array.
  if (index < 0 || index >= dg_colour_entries) {
    writer(0.0f, 0.0f, 0.0f, status);
    return;
  }
  const float* rgb = &dg_db_colours.rgb[static_cast<std::size_t>(3 * index)];
  writer(rgb[0], rgb[1], rgb[2], status);
}

// The kernel's current attributes, so that the file starts from them.
void write_graphics_state(int& status) {
  // Goes through the public attribute calls, so their range checks apply. One refusal makes the
  // status bad and silences the remaining lines; style, marker type and the table's colour
  // components must therefore be in range already, while widths, scales and height are first made
  // usable.
  const DgDbRastermode& r = dg_db_rastermode;
  const DgDbTextatts& t = dg_db_textatts;
  dg_ps_linestyle(r.line_style, status);
  write_colour<dg_ps_linecolour>(r.line_colour, status);
  dg_ps_linewidth(dg_ps_usable_size(r.line_width), status);
  write_colour<dg_ps_fillcolour>(r.fill_colour, status);
  dg_ps_markertype(r.marker_type, status);
  write_colour<dg_ps_markercolour>(r.marker_colour, status);
  dg_ps_markerscale(dg_ps_usable_size(r.marker_scale), status);
  dg_ps_markerwidth(dg_ps_usable_size(r.marker_width), status);
  dg_ps_textfont(t.font, status);
  // A height still at 0 becomes 1/60 of the page, which for S = 7871 is size 131, the same as the
  // default font line.
  dg_ps_textheight(dg_ps_usable_height(t.height), status);
  write_colour<dg_ps_textcolour>(t.colour, status);
  dg_ps_textalignment(t.horizontal, t.vertical, status);
  dg_ps_textangle(t.angle, status);
}

}  // namespace

void dg_ps_open(int unit, int keep_region, int landscape, int colour, int& status) {
  // Region, unit and format are set before the first line is written, since ps_line, the prologue
  // sizes and the choice of colour or grey text read them.
  if (st_bad("Subroutine DG_PS_OPEN V0.11", status)) return;
  DgPsRegion& r = dg_ps_region;
  // Any other value of keep_region takes the corners already in dg_ps_region, which must then be
  // set beforehand.
  if (keep_region == 0) {
    r.x_min = 180;
    r.y_min = 230;
    r.x_max = 5690;
    r.y_max = 8100;
  }
  // Both corners belong to the region, hence the 1: the defaults give a width of 5690 - 180 + 1 =
  // 5511, a height of 7871 and S = 7871.
  r.width = r.x_max - r.x_min + 1;
  r.height = r.y_max - r.y_min + 1;
  r.size = std::max(r.width, r.height);
  dg_ps_io = unit;
  dg_ps_format = {landscape, colour};
  const bool in_colour = colour == 1;

  ps_line("%!PS-Adobe-2.0", status);
  // In whole points before any scaling; this is the default region 180, 230 to 5690, 8100 divided
  // by 10.
  ps_line("%%BoundingBox: 18 23 569 810", status);
  ps_line("%%Creator: Produced by the \"Daro Graphics\" system", status);
  ps_line("%%Title: \"Daro Graphics\" V1.5 PostScript Output", status);
  ps_line(" ", status);
  write_variables(in_colour, status);
  ps_line(" ", status);
  ps_line("% Definition of functions", status);
  write_lines(operators, std::size(operators), in_colour, status);
  // Must precede write_graphics_state: it stores the default font size that dg_ps_textfont puts
  // into its line there.
  page_setup(true, status);
  ps_line("% End of prologue", status);
  ps_line(" ", status);
  ps_line("% Define current graphics state", status);
  write_graphics_state(status);
  ps_line(" ", status);
  // A new file has no image prologue yet, so its first image must write one, and until then
  // dg_ps_clear uses the plain "ca".
  dg_ps_functions = false;
}

void dg_ps_transform(float x1, float y1, float x2, float y2, float vx1, float vy1, float vx2,
                     float vy2, int& status) {
  static constexpr char position[] = "Function DG_PS_TRANSFORM V0.1";
  if (st_bad(position, status)) return;
  // Written as negated comparisons so that NaN limits are refused too; equal data limits would
  // divide by zero below. A refusal leaves the previous transform in place.
  if (!(x1 < x2) || !(vx1 < vx2)) {
    st_set(dg_bad_xrelation, position, status);
    return;
  }
  if (!(y1 < y2) || !(vy1 < vy2)) {
    st_set(dg_bad_yrelation, position, status);
    return;
  }
  DgPsRegion& r = dg_ps_region;
  const float s = static_cast<float>(r.size);
  // Both axes multiply by the same S, so a page unit is equally long across and up. Example: data
  // 0 to 10 on viewport 0.1 to 0.9 with S = 7871 gives a scale of 629.68 and, with x_min 180, an
  // offset of 967.1; x = 5 then lands at 3148 + 967.1, cut to 4115.
  r.x_scale = (vx2 - vx1) * s / (x2 - x1);
  r.y_scale = s * (vy2 - vy1) / (y2 - y1);
  // Chosen so that the data limit x1 falls on the viewport edge vx1, measured from the region's
  // left side. Nothing is written to the file; ps_device_x and ps_device_y apply the result.
  r.x_offset = static_cast<float>(r.x_min) + vx1 * s - x1 * r.x_scale;
  r.y_offset = static_cast<float>(r.y_min) + vy1 * s - y1 * r.y_scale;
}

void dg_ps_textfont(int font, int& status) {
  if (st_bad("Function DG_PS_TEXTFONT V0.1", status)) return;
  // Stored so that a later dg_ps_textheight, whose tf line also needs a font, names this one.
  dg_db_textatts.font = font;
  ps_line(io_itoc(dg_db_textatts.ps_font_size) + " " + io_itoc(font) + " tf", status);
}

void dg_ps_clear(int& status) {
  if (st_bad("Function DG_PS_CLEAR V0.1", status)) return;
  const DgPsRegion& r = dg_ps_region;
  std::string line = io_itoc(r.x_min) + " " + io_itoc(r.y_min) + " " + io_itoc(r.x_max) + " " +
                     io_itoc(r.y_max) + " ";
  // Both operators take the four corners and fill the box with white. Once dg_ps_wca has redefined
  // "ca" as the six-operand cell array, the clear is reachable only under the name it saved.
  line += dg_ps_functions ? ps_page_clear : "ca";
  ps_line(line, status);
}

void dg_ps_update(int& status) {
  if (st_bad("Function DG_PS_UPDATE V0.2", status)) return;
  ps_line("showpage", status);
  // The next page needs its own scale and landscape turn before anything is drawn on it.
  page_setup(false, status);
}

float dg_ps_usable_size(float factor) {
  // The smallest normal positive float passes the "above 0" check of write_scaled, yet truncates
  // to 0 once multiplied by S and divided, so the file gets the thinnest line instead of 130021.
  return factor > 0.0f ? factor : std::numeric_limits<float>::min();
}

float dg_ps_usable_height(float page_height) {
  // The negated test takes NaN along with 0 and negative heights. Together with the limit of 1
  // below, the result stays in the range that dg_ps_textheight accepts.
  if (!(page_height > 0.0f)) return 1.0f / 60.0f;
  return std::min(page_height, 1.0f);
}
