// The X11 workstation on a real (virtual) display, checked by reading the
// window's properties and pixels back. Skipped without DISPLAY.
#include "tests/graphics/x11_fixture.h"

#include "graphics/colour_table.h"
#include "graphics/window_control.h"

namespace {

// Checks what the window manager is told as well as the bare geometry. XGetGeometry reports width
// and height without the border, so 500 x 707 is the drawing area and the 4 pixel border lies
// outside it.
TEST_F(X11Window, WindowHasItsSizeNamesAndHints) {
  const DgX11Db& x = dg_x11_db;
  Window root;
  int wx, wy;
  unsigned width, height, border, depth;
  XGetGeometry(x.display, x.win, &root, &wx, &wy, &width, &height, &border, &depth);
  EXPECT_EQ(width, 500u);
  EXPECT_EQ(height, 707u);
  EXPECT_EQ(border, 4u);

  // Xlib allocates the property's value and leaves the caller to free it. The length comes from
  // nitems rather than a terminator, and p.value is dangling after the call, so a property must be
  // fetched again before it is read again.
  auto text_of = [](XTextProperty& p) {
    std::string s(reinterpret_cast<const char*>(p.value), p.nitems);
    XFree(p.value);
    return s;
  };
  XTextProperty name{};
  ASSERT_TRUE(XGetWMName(x.display, x.win, &name));
  EXPECT_EQ(text_of(name), "Daro Graphics X-11 Window");
  XTextProperty icon{};
  ASSERT_TRUE(XGetWMIconName(x.display, x.win, &icon));
  EXPECT_EQ(text_of(icon), "DG X-11");
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(x.display, x.win, &hint));
  EXPECT_STREQ(hint.res_name, "VENSO/ZELOPIN Graphics");
  EXPECT_STREQ(hint.res_class, "Basicwin");
  // XGetClassHint allocates both strings separately, so each needs its own XFree.
  XFree(hint.res_name);
  XFree(hint.res_class);
  XSizeHints size{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(x.display, x.win, &size, &supplied));
  // The minimum fields carry meaning only when the PMinSize flag is set. The expected pair keeps
  // the shape of the page: 200 x 707 / 500 = 282.8, cut to 282.
  EXPECT_TRUE(size.flags & PMinSize);
  EXPECT_EQ(size.min_width, 200);
  EXPECT_EQ(size.min_height, 282);

  // Trailing blanks are dropped from a title, while the single blanks between the words stay.
  dg_window_title("VENSO GRAPHICS WINDOW      ", status);
  EXPECT_EQ(status, st_good_value);
  ASSERT_TRUE(XGetWMName(x.display, x.win, &name));
  EXPECT_EQ(text_of(name), "VENSO GRAPHICS WINDOW");
  // A title of blanks alone leaves the name set before in place instead of emptying it.
  dg_window_title("   ", status);
  ASSERT_TRUE(XGetWMName(x.display, x.win, &name));
  EXPECT_EQ(text_of(name), "VENSO GRAPHICS WINDOW");
}

TEST_F(X11Window, TrueColourUsesTheWholeColourTable) {
  if (visual.c_class == PseudoColor) GTEST_SKIP() << "colour-map display";
  ASSERT_FALSE(open_output.empty());
  EXPECT_EQ(open_output[0], "NOTE: Display uses 'TrueColor' colour mapping with " +
                                std::to_string(visual.depth) + " bits.");
  // The top index is the table's last, 255, not the private map size 256.
  EXPECT_EQ(dg_db_colours.min_index, 1);
  EXPECT_EQ(dg_db_colours.max_index, 255);
  // The eight indices from min_index on, 1 to 8, are kept for the named colours that named(0) to
  // named(7) reach. Image colours therefore run from 9 to 255, which makes 247 of them.
  EXPECT_EQ(dg_db_colours.min_image, 9);
  EXPECT_EQ(dg_db_colours.max_image, 255);
  int mapping = 0, depth = 0;
  dg_inq_colourmapping(mapping, depth, status);
  EXPECT_EQ(mapping, 2);
  EXPECT_EQ(depth, visual.depth);
  fill_box(255, 10, 10, 30, 30);
  EXPECT_EQ(colour_at(20, 20), white);
}

TEST_F(X11Window, PseudoColourUsesARunOfColourCells) {
  if (visual.c_class != PseudoColor) GTEST_SKIP() << "true-colour display";
  ASSERT_FALSE(open_output.empty());
  EXPECT_EQ(open_output[0], "NOTE: Display uses 8 bit 'Pseudocolor' mapping.");
  const DgDbColours& c = dg_db_colours;
  // A fresh server has enough contiguous cells for the 108 wanted.
  EXPECT_GE(c.min_index, 0);
  // 108 cells counted from min_index end at min_index + 107. The first eight hold the named
  // colours, which leaves 100 after them.
  EXPECT_EQ(c.max_index, c.min_index + 107);
  EXPECT_EQ(c.min_image, c.min_index + 8);
  int mapping = 0, depth = 0;
  dg_inq_colourmapping(mapping, depth, status);
  EXPECT_EQ(mapping, 1);
  EXPECT_EQ(depth, 8);
  // Loading new colours changes drawn pixels at once.
  fill_box(c.min_image, 10, 10, 30, 30);
  // The table holds three components for each of 256 indices, 768 in all. Element 3 * i + 1 is the
  // green of index i, so the image colour of the box goes from its old value to pure green. The
  // box is not drawn again: its pixels keep their cell number and only the colour of the cell
  // changes.
  std::vector<float> table(768, 0.0f);
  table[static_cast<std::size_t>(3 * c.min_image + 1)] = 1.0f;
  dg_colours(256, c.min_image, c.min_image, table.data(), status);
  EXPECT_EQ(colour_at(20, 20), (Rgb8{0, 255, 0}));
}

TEST_F(X11Window, PseudoColourWithoutALongRunGetsAPrivateMap) {
  if (visual.c_class != PseudoColor) GTEST_SKIP() << "true-colour display";
  // The workstation is closed before the other client starts taking cells, so that its own run is
  // free again and the next open has to search the map afresh.
  dg_close_wk(1, status);
  // Another client takes every other free cell, so no two free cells are
  // consecutive.
  Display* other = server->get();
  const Colormap shared = DefaultColormap(other, DefaultScreen(other));
  unsigned long cells[256];
  // XAllocColorCells grants the whole request or nothing. The request therefore starts at the full
  // map and shrinks by one until it is granted, which leaves n as the number of cells that were
  // free.
  int n = 256;
  while (n > 0 && !XAllocColorCells(other, shared, False, nullptr, 0, cells, static_cast<unsigned>(n))) --n;
  ASSERT_GT(n, 100);
  std::vector<unsigned long> released;
  for (int i = 0; i < n; i += 2) released.push_back(cells[i]);
  XFreeColors(other, shared, released.data(), static_cast<int>(released.size()), 0);
  // Xlib buffers requests. Without this the server might not have released the cells yet when the
  // workstation, on a different connection, asks for its own.
  XSync(other, False);

  const auto lines = capture_stdout_lines([&] { dg_open_wk(1, 0, 11, status); });
  ASSERT_EQ(status, st_good_value);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "INFO: Only 1 contiguous colour cells can be allocated in the ");
  EXPECT_EQ(lines[3], "      created, you may notice colour \"flash\".");
  // The private map gives the run 41 to 255, which is 215 cells, against the 108 wanted from the
  // shared map.
  EXPECT_EQ(dg_db_colours.min_index, 41);
  EXPECT_EQ(dg_db_colours.max_index, 255);
  EXPECT_NE(dg_x11_db.colour_map, shared);
  dg_activate_wk(1, status);
  dg_clear(status);
  fill_box(named(2), 10, 10, 30, 30);
  EXPECT_EQ(colour_at(20, 20), (Rgb8{255, 0, 0}));
}

TEST_F(X11Window, FilledRectanglesHaveTheirColours) {
  struct Case {
    const char* name;
    int offset;
    Rgb8 colour;
  };
  const Case cases[] = {
      {"black", 0, black},           {"red", 2, {255, 0, 0}},       {"green", 3, {0, 255, 0}},
      {"blue", 4, {0, 0, 255}},      {"yellow", 5, {255, 255, 0}},  {"magenta", 6, {255, 0, 255}},
      {"cyan", 7, {0, 255, 255}},
  };
  // Boxes are 20 columns wide and start 30 apart, so a gap of 10 separates neighbours. Row 145
  // lies just under their lower edge at 140 and shows that the fill stops there.
  int column = 10;
  for (const Case& c : cases) {
    fill_box(named(c.offset), column, 100, column + 20, 140);
    EXPECT_EQ(colour_at(column + 10, 120), c.colour) << c.name;
    EXPECT_EQ(colour_at(column + 10, 145), white) << c.name << " below";
    column += 30;
  }
  EXPECT_EQ(status, st_good_value);
}

TEST_F(X11Window, FarPointsAreClippedNotWrapped) {
  dg_linecolour(named(0), status);
  // The far end is 65536 + 100 pixels to the right: narrowed to 16 bits
  // first it would come back at column 100, left of the start.
  const float x[2] = {at_column(200), at_column(65636)};
  const float y[2] = {at_row(50), at_row(50)};
  dg_polyline(2, x, y, status);
  // Column 150 lies between the wrapped end at 100 and the true start at 200, so it turns black
  // only if the far point was narrowed before clipping.
  EXPECT_EQ(colour_at(150, 50), white);
  EXPECT_EQ(colour_at(300, 50), black);
  EXPECT_EQ(colour_at(499, 50), black);
  // A polygon with one far corner keeps its visible part.
  const float fx[3] = {at_column(100), at_column(65636), at_column(100)};
  // With the far corner wrapped to column 100 all three corners would share that column and the
  // triangle would collapse to a line. Pixel (120, 310) is red only if the corner kept its
  // distance.
  const float fy[3] = {at_row(300), at_row(300), at_row(400)};
  dg_fillcolour(named(2), status);
  dg_fillarea(3, fx, fy, status);
  EXPECT_EQ(colour_at(120, 310), (Rgb8{255, 0, 0}));
  EXPECT_EQ(colour_at(90, 310), white);
  // A marker far off the window leaves no trace at its wrapped position.
  dg_markertype(2, status);
  // 65786 narrowed to 16 bits is 250, the centre of the area searched below.
  const float mx[1] = {at_column(65536 + 250)};
  const float my[1] = {at_row(600)};
  dg_polymarker(1, mx, my, status);
  EXPECT_EQ(marked_in(230, 580, 270, 620), 0);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(X11Window, LongPolylinesContinueAcrossCalls) {
  // 201 points 2 pixels apart: the second call starts at point 200, so the
  // step from point 200 to 201 (columns 408 to 410) is drawn too.
  std::vector<float> x(201), y(201, at_row(60));
  for (int k = 0; k < 201; ++k) x[static_cast<std::size_t>(k)] = at_column(10 + 2 * k);
  dg_linecolour(named(0), status);
  dg_polyline(201, x.data(), y.data(), status);
  EXPECT_EQ(colour_at(409, 60), black);
  EXPECT_EQ(colour_at(11, 60), black);
  EXPECT_EQ(colour_at(411, 60), white);
}

TEST_F(X11Window, InverseLinesInvertThePixels) {
  fill_box(named(0), 50, 200, 150, 220);
  const Rgb8 on_white = colour_at(30, 210), on_black = colour_at(100, 210);
  // The raw pixel values are kept beside the colours because inverting a colour-map pixel selects
  // another cell, whose colour can be anything.
  const unsigned long white_cell = pixel_at(30, 210), black_cell = pixel_at(100, 210);
  // Colour -1 selects inversion instead of a table entry. The line runs from column 20 to 180 and
  // so crosses both the white ground, at column 30, and the black box, at column 100.
  dg_linecolour(-1, status);
  const float x[2] = {at_column(20), at_column(180)};
  const float y[2] = {at_row(210), at_row(210)};
  dg_polyline(2, x, y, status);
  if (dg_x11_db.true_colour) {
    EXPECT_EQ(colour_at(30, 210), black);
    EXPECT_EQ(colour_at(100, 210), white);
  } else {  // colour cells: the pixel value is inverted, whatever its colour
    // The complement sets the high bits of the unsigned long too, so only the 8 bits of the
    // display's depth are compared: cell 1 becomes 254.
    EXPECT_EQ(pixel_at(30, 210), ~white_cell & 0xfful);
    EXPECT_EQ(pixel_at(100, 210), ~black_cell & 0xfful);
  }
  dg_polyline(2, x, y, status);  // twice restores
  EXPECT_EQ(colour_at(30, 210), on_white);
  EXPECT_EQ(colour_at(100, 210), on_black);
}

TEST_F(X11Window, ClippingKeepsDrawingInsideTheClipWindow) {
  // Rows count down the window but data y counts up, so row 300 gives the lower y limit and row
  // 200 the upper. The half pixel added on each side keeps the border pixels 100 and 200 wholly
  // inside.
  dg_clipwindow(at_column(100) - 0.5f, at_row(300) - 0.5f, at_column(200) + 0.5f,
                at_row(200) + 0.5f, status);
  dg_clip(true, status);
  fill_box(named(4), 50, 150, 250, 350);
  EXPECT_EQ(colour_at(150, 250), (Rgb8{0, 0, 255}));
  EXPECT_EQ(colour_at(60, 250), white);
  EXPECT_EQ(colour_at(150, 340), white);
  // The same box is drawn again with clipping off. Column 60, left white before, must now be
  // filled, so the clip window no longer has any effect.
  dg_clip(false, status);
  fill_box(named(2), 50, 150, 250, 350);
  EXPECT_EQ(colour_at(60, 250), (Rgb8{255, 0, 0}));
}

TEST_F(X11Window, MarkersOfEachShape) {
  // Half-size trunc(1.0 * 707 / 150) = 4 pixels.
  struct Case {
    int type;
    // Each pair of pixels tells one shape from the others: type 2 covers (3, 0) on the axis but
    // not the diagonal (3, 3), type 3 covers the diagonal, and type 4 has a rim at (4, 0) and an
    // empty centre. A positive dy is further down the window.
    int dx, dy;  // a pixel the marker covers, relative to its centre
    int ex, ey;  // one it leaves alone
  };
  // The back end starts from its own marker type (5), so the kernel's
  // initial type 2 is not the first one set here.
  const Case cases[] = {{3, 2, 2, 4, 1}, {2, 3, 0, 3, 3}, {4, 4, 0, 0, 0}, {5, 1, -2, 4, 0}};
  dg_markercolour(named(0), status);
  int column = 50;
  for (const Case& c : cases) {
    dg_markertype(c.type, status);
    const float x[1] = {at_column(column)}, y[1] = {at_row(500)};
    dg_polymarker(1, x, y, status);
    EXPECT_EQ(colour_at(column + c.dx, 500 + c.dy), black) << c.type;
    EXPECT_EQ(colour_at(column + c.ex, 500 + c.ey), white) << c.type;
    column += 40;
  }
}

TEST_F(X11Window, TextIsDrawnAlignedAndTurned) {
  dg_textcolour(named(0), status);
  dg_text(at_column(100), at_row(100), "HHHH", status);
  // The number of pixels depends on the font the server supplies, so only a loose lower limit is
  // asked for. The areas that must stay empty are checked exactly.
  EXPECT_GT(marked_in(100, 85, 140, 100), 10);
  EXPECT_EQ(marked_in(60, 85, 98, 100), 0);
  // Right-aligned text lies left of its reference point.
  dg_textalignment(3, 0, status);
  dg_text(at_column(300), at_row(100), "HHHH", status);
  EXPECT_GT(marked_in(260, 85, 299, 100), 10);
  EXPECT_EQ(marked_in(302, 85, 340, 100), 0);
  // Turned by 90 degrees the text runs up from its reference point.
  dg_textalignment(0, 0, status);
  dg_textangle(90, status);
  // 90 degrees in radians, compared as a float with the tolerance of a few last places that
  // EXPECT_FLOAT_EQ allows.
  EXPECT_FLOAT_EQ(static_cast<float>(dg_x11_db.text_angle), 1.57079625f);
  dg_text(at_column(100), at_row(400), "HHHH", status);
  EXPECT_GT(marked_in(85, 360, 101, 399), 10);
  EXPECT_EQ(marked_in(103, 385, 150, 410), 0);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(X11Window, FontsAreChosenByPixelHeight) {
  struct Case {
    int font;
    // The half pixel in 24.5 / 707 and 15.5 / 707 keeps rounding in the float product from falling
    // below 24 or 15 before it is cut to whole pixels.
    float page_height;
    int pixels;  // ascent + descent of the font that serves it
  };
  // 1/60 of 707 is 11 pixels: family 1 asks for timR10, else 6x10. 24
  // pixels: 12x24. Family 2 at 15 pixels: 9x15.
  const Case cases[] = {{1, 1.0f / 60.0f, 10}, {1, 24.5f / 707.0f, 24}, {2, 15.5f / 707.0f, 15}};
  dg_datawindow(0, 0, 1, 1, status);
  for (const Case& c : cases) {
    dg_textfont(c.font, status);
    dg_textheight(c.page_height, status);
    float width = 0;
    // Asking for the width makes the back end load the font, so this has to come before font_info
    // is read.
    dg_inq_textwidth(4, "HHHH", width, status);
    ASSERT_NE(dg_x11_db.font_info, nullptr);
    const XFontStruct* f = dg_x11_db.font_info;
    // Equal smallest and largest character widths mark a fixed-width font such as 6x10, whose
    // height is known.
    const bool proportional_font = f->min_bounds.width != f->max_bounds.width;
    // A Times font, where one is installed, has its own height.
    if (!proportional_font) {
      EXPECT_EQ(f->ascent + f->descent, c.pixels) << c.page_height;
    }
    EXPECT_GT(width, 0.0f);
  }
}

TEST_F(X11Window, LineWidthsInPixels) {
  struct Case {
    float width;
    int pixels;
  };
  // The cases fit half the width cut to whole pixels, but at least 1: 3 gives 1, 4 gives 2 and 15
  // gives 7.
  for (const Case& c : {Case{1.0f, 1}, Case{3.0f, 1}, Case{4.0f, 2}, Case{15.0f, 7}})
    EXPECT_EQ(dg_x11_pixel_width(c.width), c.pixels) << c.width;
  dg_linewidth(15.0f, status);
  dg_linecolour(named(0), status);
  const float x[2] = {at_column(100), at_column(200)};
  const float y[2] = {at_row(650), at_row(650)};
  dg_polyline(2, x, y, status);
  EXPECT_EQ(colour_at(150, 653), black);
  EXPECT_EQ(colour_at(150, 658), white);
}

TEST_F(X11Window, ReopenedWindowStartsAfresh) {
  dg_close_wk(1, status);
  EXPECT_EQ(dg_x11_db.display, nullptr);
  // Type 12 gives the page lying on its side: the 500 x 707 of the first window and its minimum
  // size of 200 x 282 both come back with their sides exchanged, so nothing is carried over from
  // before.
  dg_open_wk(1, 0, 12, status);
  ASSERT_EQ(status, st_good_value);
  dg_activate_wk(1, status);
  EXPECT_EQ(dg_x11_db.x_pixels, 707);
  EXPECT_EQ(dg_x11_db.y_pixels, 500);
  XSizeHints size{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(dg_x11_db.display, dg_x11_db.win, &size, &supplied));
  EXPECT_EQ(size.min_width, 282);
  EXPECT_EQ(size.min_height, 200);
}

// Takes the place of XStringListToTextProperty behind the dg_x11_text_property pointer, so its
// signature must match. A Status of 0 is how Xlib reports failure, here without touching the
// property.
Status refuse_text_property(char**, int, XTextProperty*) { return 0; }

TEST_F(X11Window, NamingFailuresAreReportedThroughTheStatus) {
  dg_x11_text_property = refuse_text_property;
  EXPECT_EQ(capture_stdout([&] { dg_window_title("VENSO GRAPHICS WINDOW", status); }),
            "WARNING: Structure allocation for window_title failed.\n");
  EXPECT_EQ(status, 130001);
  // The assignment yields status itself, so the error from the title is cleared before the close
  // receives it by reference.
  dg_close_wk(1, status = st_good_value);
  st_def_system(status);
  const auto lines = capture_stdout_lines([&] { dg_open_wk(1, 0, 11, status); });
  // The real function goes back before the first ASSERT, which could leave the test early and let
  // later tests open their windows with the refusing one.
  dg_x11_text_property = XStringListToTextProperty;
  // (A colour-map display first writes its mapping note.)
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "WARNING: Structure allocation for windowName failed.");
  EXPECT_EQ(lines.back(), "WARNING: X-11 workstation not opened successfully (DG_OPEN_WK)");
  EXPECT_EQ(status, 132001);
  // A refused open leaves nothing half made: the count stays at 0 and the connection to the
  // display is gone.
  EXPECT_EQ(dg_db_system.count, 0);
  EXPECT_EQ(dg_x11_db.display, nullptr);
}

// Runs without the fixture, so it takes the server lock and makes its own connection before it
// looks at the visual. It has work to do only on a display whose visual is not supported.
TEST(X11Refusal, UnsupportedVisualIsRefused) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  const ServerLock lock;
  const ServerConnection server;
  ASSERT_NE(server.get(), nullptr) << "the X display accepts no connection";
  const ServerVisual v = visual_of(server.get());
  if (supported(v)) GTEST_SKIP() << "the server's visual is supported";
  int status = st_good_value;
  st_def_system(status);
  dg_open(0, status);
  const auto lines = capture_stdout_lines([&] { dg_open_wk(1, 0, 11, status); });
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "ERROR: Display uses a colour mapping which is not presently supported.");
  // rfind with position 0 tests for a prefix. The class name that follows is left open because it
  // depends on the server.
  EXPECT_EQ(lines[2].rfind("       Default colour mapping: Depth = " + std::to_string(v.depth) +
                               " bits, Class = ",
                           0),
            0u);
  EXPECT_EQ(lines[3], "       Default Depth = " + std::to_string(v.depth) + " bits");
  EXPECT_EQ(lines[6], "WARNING: X-11 workstation not opened successfully (DG_OPEN_WK)");
  EXPECT_EQ(status, 132001);
  EXPECT_EQ(dg_db_system.count, 0);
  // There is no fixture to tear down here, so the test closes the back end itself.
  dg_x11_close();
}

}  // namespace
