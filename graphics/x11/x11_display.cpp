// X11 display, visual, window and colours.
//
// Colour indices become pixel values in one of two ways: on an 8-bit
// PseudoColor display an index is a writable colour cell (a contiguous run
// of the default map, or a private map); on a true-colour display an index
// is turned into 8-bit red, green and blue combined into the pixel value.
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_messages.h"
#include "graphics/x11/x11_state.h"
#include "services/status.h"
#include "services/terminal_output.h"

// The one connection record shared by the driver's functions. A null display means not connected,
// and functions that may run without a window test it first.
DgX11Db dg_x11_db;

// Both the first window name and later titles are converted through this pointer, so a replacement
// must follow Xlib's contract: zero on failure, otherwise a value that the caller releases with
// XFree.
Status (*dg_x11_text_property)(char** list, int count,
                               XTextProperty* property) = XStringListToTextProperty;

namespace {

// Ordered by X's class numbers, StaticGray 0 to DirectColor 5, so a visual's class is the index.
constexpr const char* visual_class[] = {"StaticGray", "Grayscale",  "StaticColour",
                                        "PseudoColor", "TrueColor", "DirectColor"};

// The icon: a frame around a ring, 40 x 40 bits, rows of 5 bytes, lowest
// bit leftmost.
struct IconBits {
  unsigned char bits[200] = {};
  IconBits() {
    for (int row = 0; row < 40; ++row)
      for (int col = 0; col < 40; ++col) {
        const int dx = col - 20, dy = row - 20, r2 = dx * dx + dy * dy;
        const bool frame = row < 2 || row > 37 || col < 2 || col > 37;
        const bool ring = r2 >= 11 * 11 && r2 <= 14 * 14;
        // Column 10 falls in byte 1 of its row, bit 2.
        if (frame || ring) bits[row * 5 + col / 8] |= static_cast<unsigned char>(1u << (col % 8));
      }
  }
};

// The longest run of consecutive pixel values, in list order (first wins).
void longest_run(const unsigned long* pixels, int n, unsigned long& first, int& length) {
  first = 0;
  length = 0;
  int start = 0;
  // The loop goes one step past the last pixel so that the final run is closed and compared too.
  // Pixels 5, 6, 7, 20, 21 give first 5 and length 3; an empty list gives length 0.
  for (int k = 1; k <= n; ++k) {
    if (k < n && pixels[k] == pixels[k - 1] + 1) continue;
    if (k - start > length) {
      length = k - start;
      first = pixels[start];
    }
    start = k;
  }
}

// Takes a run of writable cells from the default map, or makes a private map.
void choose_colour_cells(int shared_cells, int private_size) {
  DgX11Db& x = dg_x11_db;
  x11_say("NOTE: Display uses 8 bit 'Pseudocolor' mapping.");
  x.pixmap_depth = 8;
  unsigned long pixels[256];
  int obtained = 0;
  // XAllocColorCells grants the whole request or nothing, so smaller and smaller requests are
  // tried until one succeeds. The cells obtained need not be neighbours, hence the search for a
  // run.
  for (int n = 256; n >= 2 && obtained == 0; --n)
    if (XAllocColorCells(x.display, x.colour_map, False, nullptr, 0, pixels, static_cast<unsigned>(n)))
      obtained = n;
  unsigned long first = 0;
  int run = 0;
  longest_run(pixels, obtained, first, run);
  // Indices are used directly as pixel values, so the cells must be contiguous. A run starting at
  // 100 with 108 cells wanted gives indices 100 to 207.
  if (obtained > 0 && run >= shared_cells) {
    x.min_index = static_cast<int>(first);
    x.max_index = x.min_index + shared_cells - 1;
    return;
  }
  x11_sayf("INFO: Only %i contiguous colour cells can be allocated in the ", run);
  x11_say("      default colour table. A separate colour table is being ");
  x11_say("      created, you may notice colour \"flash\".");
  // AllocAll makes the cells of the new map writable, which XStoreColors needs later. The
  // private_map flag tells dg_x11_close that this map is the driver's own to free.
  x.colour_map = XCreateColormap(x.display, RootWindow(x.display, x.screen_num), x.display_visual,
                                 AllocAll);
  x.private_map = true;
  x.min_index = 41;
  // A size of 256 would end at 297; the cap keeps indices within 8 bits.
  x.max_index = std::min(41 + private_size, 255);
}

// Finds the byte positions of red, green and blue in an image pixel.
void probe_true_colour(int depth, int private_size) {
  DgX11Db& x = dg_x11_db;
  x11_sayf("NOTE: Display uses 'TrueColor' colour mapping with %i bits.", depth);
  x.true_colour = 1;
  static const char probe_text[] =
      "Writing primary colours to find out image colour component byte offsets";
  XDrawString(x.display, x.win, x.gc_text, 12, 10, probe_text,
              static_cast<int>(sizeof probe_text - 1));
  x.pixmap_depth = depth;
  struct Primary {
    const char* name;
    int* offset;
    const char* error;
  };
  const Primary primaries[] = {
      {"red", &x.red_offset, "ERROR: Could not determine red component for image display"},
      {"green", &x.green_offset, "ERROR: Could not determine green component for image display"},
      {"blue", &x.blue_offset, "ERROR: Could not determine blue component for image display"},
  };
  // Mode 0 accepts byte 0 of a pixel, mode 1 looks only at bytes 1 to 3. If byte 0 is nonzero for
  // all three primaries, the first round gives offset 0 each time; the second round then skips
  // that byte. The loop stops early once red differs from green and green from blue.
  for (int mode = 0; mode <= 1; ++mode) {
    for (const Primary& p : primaries)
      if (dg_x11_image_offset(p.name, mode, *p.offset) == 0) x11_say(p.error);
    if (x.red_offset != x.green_offset && x.green_offset != x.blue_offset) break;
  }
  // A red mask of 0xFF0000 above a blue mask of 0x0000FF gives 1, and Dg_x11_indextotrue then puts
  // red in the high bits.
  x.rgb_reverse = x.display_visual->red_mask > x.display_visual->blue_mask ? 1 : 0;
  // A true-colour table has no more entries than the kernel's 0..255.
  x.min_index = 1;
  x.max_index = std::min(private_size, 255);
}

void report_unsupported(const XVisualInfo& info) {
  // The class is -1 when the visual lookup found nothing, so it must be checked before it indexes
  // the names.
  const int c = info.c_class;
  const char* name = c >= 0 && c < 6 ? visual_class[c] : "Unknown";
  x11_say("");
  x11_say("ERROR: Display uses a colour mapping which is not presently supported.");
  x11_sayf("       Default colour mapping: Depth = %i bits, Class = %s", info.depth, name);
  x11_sayf("       Default Depth = %i bits", DefaultDepth(dg_x11_db.display, dg_x11_db.screen_num));
  x11_say("       8-bit plane 'PseudoColor' and 24-bit plane 'TrueColor' are");
  x11_say("         presently supported.");
}

// Names, hints and class of the window; false when a name cannot be made.
bool name_window(int format, int width, int height) {
  DgX11Db& x = dg_x11_db;
  static const IconBits icon;
  x.icon = XCreateBitmapFromData(x.display, x.win, reinterpret_cast<const char*>(icon.bits), 40, 40);

  XSizeHints size{};
  size.flags = USPosition | USSize | PMinSize;
  size.x = 0;
  size.y = 0;
  size.width = width;
  size.height = height;
  // Format 1 can shrink to 200 x 282, format 2 to 282 x 200 and other formats to 200 x 200.
  size.min_width = format == 2 ? 282 : 200;
  size.min_height = format == 1 ? 282 : 200;

  // Xlib takes the names as char**, so they are writable arrays rather than literals.
  char window_name_text[] = "Daro Graphics X-11 Window";
  char icon_name_text[] = "DG X-11";
  char* window_name = window_name_text;
  char* icon_name = icon_name_text;
  XTextProperty window_property{}, icon_property{};
  if (!dg_x11_text_property(&window_name, 1, &window_property)) {
    x11_say("WARNING: Structure allocation for windowName failed.");
    return false;
  }
  if (!dg_x11_text_property(&icon_name, 1, &icon_property)) {
    x11_say("WARNING: Structure allocation for iconName failed.");
    // The first property is already allocated at this point and would leak on this early return.
    XFree(window_property.value);
    return false;
  }

  XWMHints wm{};
  wm.flags = InputHint | StateHint | IconPixmapHint;
  wm.input = True;
  wm.initial_state = NormalState;
  wm.icon_pixmap = x.icon;
  char class_name[] = "VENSO/ZELOPIN Graphics";
  char class_class[] = "Basicwin";
  XClassHint class_hint{class_name, class_class};
  XSetWMProperties(x.display, x.win, &window_property, &icon_property, nullptr, 0, &size, &wm,
                   &class_hint);
  XFree(window_property.value);
  XFree(icon_property.value);
  return true;
}

void close_connection() {
  DgX11Db& x = dg_x11_db;
  // Without a display there is nothing to release, so repeated calls do no harm. Font and contexts
  // belong to the connection and must be freed before XCloseDisplay; the cleared pointers keep a
  // later call from freeing them again.
  if (x.display == nullptr) return;
  if (x.font_info != nullptr) XFreeFont(x.display, x.font_info);
  x.font_info = nullptr;
  x.font_ok = 0;
  for (GC* gc : {&x.gc_crosshair, &x.gc_cursor, &x.gc_polyline, &x.gc_fillarea, &x.gc_marker,
                 &x.gc_text}) {
    if (*gc != nullptr) XFreeGC(x.display, *gc);
    *gc = nullptr;
  }
  XCloseDisplay(x.display);
  x.display = nullptr;
  x.win = 0;
  x.icon = 0;
  x.private_map = false;
}

}  // namespace

void dg_x11_open(int format, int shared_cells, int private_size, int& width, int& height,
                 int& result) {
  DgX11Db& x = dg_x11_db;
  // The result is 1 when no display opens, 2 for an unsupported visual and 3 when the window
  // cannot be named. width and height come in as the wanted size and go out as the size the window
  // really got.
  result = 0;
  // A connection kept from a refused open is given up first.
  close_connection();
  x.format = format;
  x.marker_type = 5;
  x.line_width = 1.0f;
  x.marker_width = 1.0f;
  x.marker_scale = 1.0f;
  // The new contexts start from Xlib's defaults, so the caches do too.
  x.line_colour = 0;
  x.marker_colour = 0;
  x.line_style = 0;
  x.clip_on = false;
  x.true_colour = 0;
  x.x_min_wc = x.y_min_wc = x.x_min_uc = x.y_min_uc = 0.0f;
  x.x_max_wc = x.y_max_wc = x.x_max_uc = x.y_max_uc = 1.0f;
  x.first_font_warning = 1;
  x.x_pixels = width;
  x.y_pixels = height;
  x.max_pixels = std::max(width, height);
  Dg_x11_settransform();

  // Installed before connecting, because Xlib's default handler ends the program on a protocol
  // error, while this one reports it and returns.
  XSetErrorHandler(dg_x11_error);
  x.display = XOpenDisplay(nullptr);
  if (x.display == nullptr) {
    result = 1;
    x11_say("WARNING: Failed to open X-11 display");
    return;
  }

  x.screen_num = DefaultScreen(x.display);
  x.default_visual = DefaultVisual(x.display, x.screen_num);
  x.colour_map = DefaultColormap(x.display, x.screen_num);
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(x.default_visual);
  wanted.screen = x.screen_num;
  int found = 0;
  XVisualInfo* info =
      XGetVisualInfo(x.display, VisualIDMask | VisualScreenMask, &wanted, &found);
  XVisualInfo visual_info{};
  if (info != nullptr && found > 0) {
    visual_info = info[0];
  } else {
    visual_info.visual = x.default_visual;
    visual_info.depth = DefaultDepth(x.display, x.screen_num);
    // With class -1 neither the PseudoColor nor the TrueColor test below can match, so only a
    // depth of 32 is still accepted.
    visual_info.c_class = -1;
  }
  if (info != nullptr) XFree(info);
  x.display_visual = visual_info.visual;

  // Colour map mode needs PseudoColor at 8 bits. True-colour mode takes TrueColor at 24 bits, or a
  // depth of 32 whatever the class.
  const bool colour_map_mode = visual_info.c_class == PseudoColor && visual_info.depth == 8;
  const bool true_colour_mode =
      !colour_map_mode &&
      ((visual_info.c_class == TrueColor && visual_info.depth == 24) || visual_info.depth == 32);
  // Must come before the window is created, since it may replace x.colour_map, which goes into the
  // window's attributes.
  if (colour_map_mode) choose_colour_cells(shared_cells, private_size);

  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(x.display, x.screen_num);
  attributes.border_pixel = BlackPixel(x.display, x.screen_num);
  // On a resize the server keeps the old contents attached to the lower left corner.
  attributes.bit_gravity = SouthWestGravity;
  attributes.backing_store = WhenMapped;
  attributes.colormap = x.colour_map;
  // X refuses a window with a zero side, so each side is at least 1 pixel.
  x.win = XCreateWindow(x.display, RootWindow(x.display, x.screen_num), 0, 0,
                        static_cast<unsigned>(std::max(width, 1)),
                        static_cast<unsigned>(std::max(height, 1)), 4, CopyFromParent,
                        InputOutput, x.display_visual,
                        CWBackPixel | CWBorderPixel | CWBitGravity | CWBackingStore | CWColormap,
                        &attributes);
  if (!name_window(format, width, height)) {
    close_connection();
    result = 3;
    return;
  }
  // Events must be selected before the window is mapped, or the loop below could miss the first
  // Expose and wait for good.
  XSelectInput(x.display, x.win, KeyPressMask | ButtonPressMask | ExposureMask | StructureNotifyMask);
  Dg_x11_gc();
  XMapWindow(x.display, x.win);
  // Drawing done before the first Expose may be lost, so the open waits for it. Size changes made
  // by the window manager arrive as ConfigureNotify in the meantime and are passed on; an Expose
  // count of 0 marks the last of a group.
  for (;;) {
    XNextEvent(x.display, &x.report);
    if (x.report.type == ConfigureNotify) {
      width = x.report.xconfigure.width;
      height = x.report.xconfigure.height;
      Dg_x11_resize(width, height);
    } else if (x.report.type == Expose && x.report.xexpose.count == 0) {
      break;
    }
  }

  // The probe paints on the window and reads it back, which works only once the window is visible.
  if (true_colour_mode) {
    probe_true_colour(visual_info.depth, private_size);
  } else if (!colour_map_mode) {
    // The window and connection stay up after this refusal; the next dg_x11_open or dg_x11_close
    // releases them.
    result = 2;
    report_unsupported(visual_info);
    return;
  }

  x.text_angle = 0.0;
  x.font_height = 1.0f / 60.0f;
  x.text_index = x11_none;
  x.text_colour = BlackPixel(x.display, x.screen_num);
  // The probe changes the fill context's foreground, so the cache is marked unset and the next
  // fill colour is sent.
  x.fill_colour = x11_none;
  x.load_font = 1;
  if (x.font_info != nullptr) XFreeFont(x.display, x.font_info);
  x.font_info = nullptr;
  x.font_ok = 0;
  x.font_index = 1;
  x.rubberband_mode = 0;
  x.rubberband_drawn = 0;
  x.crosshair_drawn = 0;
  // As in the kernel's defaults, images leave out the first eight indices: a private map from 41
  // has images from 49.
  x.min_image = x.min_index + 8;
  x.max_image = x.max_index;
}

void dg_x11_colourrange(int& min_index, int& max_index, int& min_image, int& max_image) {
  const DgX11Db& x = dg_x11_db;
  min_index = x.min_index;
  max_index = x.max_index;
  min_image = x.min_image;
  max_image = x.max_image;
}

void dg_x11_colourmap(int, int first, int last, const float* table, int min_image,
                      int max_image, int& result) {
  DgX11Db& x = dg_x11_db;
  // Checked before anything is stored, so a refused range leaves the old colours in place.
  if (last > 255 || first < 0) {
    result = 1;
    return;
  }
  x.min_image = min_image;
  x.max_image = max_image;
  x.base_index = first;
  // Values outside 0..1 are clamped first, then cut to whole steps: 0.5 becomes 32767 of 65535,
  // and 127 of 255.
  auto level = [](float v, float top) { return std::clamp(v, 0.0f, 1.0f) * top; };
  for (int i = first; i <= last; ++i) {
    // The table is read by absolute index, the X colours are stored relative to `first`. With
    // first 41, index 43 reads table[129] to table[131] and fills colours[2].
    const float r = table[3 * i], g = table[3 * i + 1], b = table[3 * i + 2];
    XColor& c = x.colours[static_cast<std::size_t>(i - first)];
    c.pixel = static_cast<unsigned long>(i);
    c.red = static_cast<unsigned short>(level(r, 65535.0f));
    c.green = static_cast<unsigned short>(level(g, 65535.0f));
    c.blue = static_cast<unsigned short>(level(b, 65535.0f));
    c.flags = DoRed | DoGreen | DoBlue;
    if (x.true_colour) {
      x.red[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(level(r, 255.0f));
      x.green[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(level(g, 255.0f));
      x.blue[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(level(b, 255.0f));
    }
  }
  // Only a colour map has cells to write. In true colour the stored entries are the table itself,
  // read by Dg_x11_indextotrue.
  if (!x.true_colour && x.display != nullptr && last >= first)
    XStoreColors(x.display, x.colour_map, x.colours.data(), last - first + 1);
  result = 0;
}

bool dg_x11_connected(int& result) {
  result = dg_x11_db.display != nullptr ? 0 : 1;
  return result == 0;
}

unsigned long Dg_x11_indextotrue(int index) {
  const DgX11Db& x = dg_x11_db;
  const int k = index - x.base_index;
  // An index outside the 256 stored entries gives pixel 0. base_index is the `first` of the last
  // accepted colour table.
  if (k < 0 || k > 255) return 0;
  const XColor& c = x.colours[static_cast<std::size_t>(k)];
  auto byte = [](unsigned short v) {
    return static_cast<unsigned long>(static_cast<float>(v) / 65535.0f * 255.0f + 0.5f);
  };
  const unsigned long r = byte(c.red), g = byte(c.green), b = byte(c.blue);
  // Pure red becomes 0xFF0000 with rgb_reverse set and 0x0000FF without it.
  return x.rgb_reverse ? (r << 16) | (g << 8) | b : (b << 16) | (g << 8) | r;
}

unsigned long dg_x11_pixel(int index) {
  // In colour map mode the index is already the number of the cell, so it serves as the pixel
  // unchanged.
  return dg_x11_db.true_colour ? Dg_x11_indextotrue(index) : static_cast<unsigned long>(index);
}

int dg_x11_image_offset(const char* colour_name, int mode, int& offset) {
  DgX11Db& x = dg_x11_db;
  XColor screen{}, exact{};
  if (!XAllocNamedColor(x.display, x.colour_map, colour_name, &screen, &exact)) {
    x11_say("ERROR: XAllocNamedColor - failed to allocated colour.");
    return 0;
  }
  // The square is painted in the named primary and read back, so the first nonzero byte of its
  // first pixel shows where that component lies. Needs an open display and a visible window.
  XSetForeground(x.display, x.gc_fillarea, screen.pixel);
  XPoint square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  XFillPolygon(x.display, x.win, x.gc_fillarea, square, 4, Convex, CoordModeOrigin);
  int found = 0;
  if (XImage* image = XGetImage(x.display, x.win, 0, 0, 100, 100, AllPlanes, ZPixmap)) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(image->data);
    if (mode == 0 && bytes[0] != 0) {
      offset = 0;
      found = 1;
    } else {
      // Pixel bytes 00 00 FF 00 give offset 2. When all the bytes looked at are zero, offset keeps
      // its old value and the answer is 0.
      for (int k = 1; k <= 3 && !found; ++k)
        if (bytes[k] != 0) {
          offset = k;
          found = 1;
        }
    }
    XDestroyImage(image);
  }
  XSetForeground(x.display, x.gc_fillarea, WhitePixel(x.display, x.screen_num));
  return found;
}

int dg_x11_error(Display* display, XErrorEvent* event) {
  // One byte more than the length given to Xlib, so the text stays null-terminated.
  char text[81] = {};
  XGetErrorText(display, event->error_code, text, 80);
  // A local status lets the message be written without changing the status of the interrupted
  // call.
  int said = st_good_value;
  io_put_error(io_format("ERROR: X-11 Error code:\n       %s\n", text), said);
  return 0;
}

void dg_x11_close() {
  DgX11Db& x = dg_x11_db;
  if (x.display == nullptr) return;
  // The map must be freed while the display is still open. The default map belongs to the screen
  // and is left alone.
  if (!x.true_colour && x.private_map) XFreeColormap(x.display, x.colour_map);
  close_connection();
}

void dg_x11_inq_size(int& width, int& height, int& result) {
  width = dg_x11_db.x_pixels;
  height = dg_x11_db.y_pixels;
  result = 0;
}

void dg_x11_inq_colourmapping(int& mapping, int& depth, int& result) {
  mapping = dg_x11_db.true_colour ? 2 : 1;
  depth = dg_x11_db.pixmap_depth;
  result = 0;
}

void dg_x11_title(int, const char* title, int, int& result) {
  DgX11Db& x = dg_x11_db;
  result = 0;
  if (x.display == nullptr) {
    result = 1;
    return;
  }
  // Xlib asks for char** although it only reads the text. The length argument is not used, so the
  // title must end in a null character.
  char* list = const_cast<char*>(title);
  XTextProperty property{};
  if (!dg_x11_text_property(&list, 1, &property)) {
    x11_say("WARNING: Structure allocation for window_title failed.");
    result = 1;
    return;
  }
  XSetWMName(x.display, x.win, &property);
  // The conversion allocated the value, and the caller has to release it.
  XFree(property.value);
  // The title must reach the server now: the program may next wait for
  // the keyboard with nothing else to flush it.
  XFlush(x.display);
}

void dg_x11_zscaling(int flag) { dg_x11_db.log_zscaling = flag; }
