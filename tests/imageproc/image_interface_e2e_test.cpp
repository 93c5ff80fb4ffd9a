// IMAGE PROCESSING (GENERAL) entered from the GUI top menu and answered from
// the command stream: its sub-menus change the data, the results written
// into the memory are exchanged into view, and input mistakes warn without
// ending the interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"
#include "tests/support/virtual_server.h"

namespace {

// Drives the image processing interface end to end: each test types menu choices into a venso
// process and checks the image that it writes, the text that it prints or the defaults file that
// it leaves. Small synthetic images, whose values tell where a pixel came from, are laid as files
// next to the run; most tests pass them with their choices to one helper, which adds the way in
// and the way out, while two build the run themselves. The choices must end at the interface's own
// menu, because the closing lines are typed straight after them. Result pixels are read only after
// the size of the output was asserted, since an empty image has no elements to index.
struct IpRun {
  VensoResult result;
  TestImage output;  // what "OUTPUT" wrote at the end; nx 0 when nothing
};

// Lays the images, enters the interface, makes the choices, writes the
// current data with OUTPUT to out.vso and leaves.
IpRun run_ip(const std::vector<std::pair<std::string, TestImage>>& images,
             const std::string& choices, const std::string& dims, bool variances = false,
             bool output = true) {
  VensoRun run;
  run.args = {"-nogr", "-com", dims};
  if (variances) run.args.push_back("-var");
  // vso_bytes returns the contents and not a path, so several images can go through its one
  // scratch file in turn.
  for (const auto& [name, image] : images) run.files[name] = vso_bytes(image);
  // The tail unwinds level by level: OUTPUT is answered at the interface's menu, EXIT leaves the
  // interface, EXIT MENU the top menu, and EXIT with YES the program. One EXIT too many or too few
  // in the choices shifts all of these answers.
  run.input = "GUI\nIMAGE PROCESSING (GENERAL)\n" + choices +
              (output ? "OUTPUT\nVENSO FORMAT\nNO\nout.vso\n" : "") + "EXIT\nEXIT MENU\nEXIT\nYES\n";
  IpRun r{run_venso(run), TestImage()};
  // Warnings and refusals inside the interface must still give status 0. EXPECT is used because
  // the ASSERT macros return without a value and cannot stand in a function that returns a result.
  EXPECT_EQ(r.result.exit_code, 0) << r.result.out;
  EXPECT_FALSE(r.result.timed_out);
  // Read back into arrays of 256 by 256, the defaults of vso_image, so the region left for OUTPUT
  // should be no larger than that, even where the input is.
  if (r.result.exists("out.vso")) r.output = vso_image(r.result.file("out.vso"));
  return r;
}

// Resumes the search one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// 8 x 6 values x + 10 y, variances 2 everywhere when asked.
TestImage ramp(bool with_variances = false) {
  // With x at most 8, each value belongs to one pixel only: 23 can only be (3, 2). The values run
  // from 11 to 68, and none is zero.
  TestImage im(8, 6);
  im.fill([](int x, int y) { return float(x + 10 * y); });
  if (with_variances) im.fill_variances([](int, int) { return 2.0f; });
  return im;
}

// 8 x 6 values 1 + x y / 4, variances 0.5.
TestImage other(bool with_variances = false) {
  TestImage im(8, 6);
  im.fill([](int x, int y) { return 1.0f + float(x * y) / 4.0f; });
  if (with_variances) im.fill_variances([](int, int) { return 0.5f; });
  return im;
}

// The order decides which image is which: mem.vso is read as the current data, EXCHANGE moves it
// into the memory, and in.vso then becomes the current data.
const std::string data_and_memory = "INPUT\nmem.vso\nEXCHANGE\nINPUT\nin.vso\n";

// The six choices before OPTIONS account for the six warnings. OPTIONS opens even without data and
// so needs an EXIT of its own. The closing OUTPUT is left off, as it would add a seventh warning.
TEST(ImageInterface, WithoutDataTheWorkItemsWarnAndTheInterfaceStays) {
  const IpRun r = run_ip({}, "FILTER\nGEOMETRIC\nMATHS\nMOVEMENT\nOUTPUT\nZOOM IN\nOPTIONS\nEXIT\n"
                         "FULL\nUN-ZOOM\n?\n", "-dim8x6", false, false);
  EXPECT_EQ(count_of(r.result.out, "DATA NEEDED, BUT NONE IS DEFINED"), 6u) << r.result.out;
  // "?" after the warnings: the interface was still there.
  EXPECT_NE(r.result.out.find("MOVEMENT: Easily controlled movement around an image"),
            std::string::npos);
}

TEST(ImageInterface, FullWithoutDataAndExchangeBringsTheMemoryIn) {
  // EXCHANGE as the first way in: the memory's image becomes current.
  const IpRun r = run_ip({{"in.vso", ramp()}}, "INPUT\nin.vso\nEXCHANGE\nEXCHANGE\nFULL\n",
                         "-dim8x6");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  EXPECT_EQ(r.output.v(3, 2), 23.0f);
}

// One row of the table: the functions give the expected value and variance at a 1-based pixel. An
// empty message means that no text is looked for; a refused operation expects the data and
// variances unchanged.
struct MathsCase {
  const char* name;
  std::string choices;  // inside MATHS
  bool memory;
  std::function<float(int, int)> value;
  std::function<float(int, int)> variance;
  std::string message = "";
};

TEST(ImageInterface, MathsOperationsOnTheRegion) {
  // The lambdas in the table refer to these images by reference, so both must outlive the loop
  // over the cases.
  const TestImage d = ramp(true), m = other(true);
  auto v = [&](int x, int y) { return d.v(x, y); };
  auto two = [](int, int) { return 2.0f; };
  // A factor scales the variances by its square: dividing by 4 turns 2 into 2 * 0.0625 = 0.125.
  // The empty line in the second case accepts the offered divisor, 4 again. Scaled subtraction
  // leaves the variances at 2, unlike SUBTRACT, which gives 2 + 0.5; its INCREASE 50% takes the
  // factor from 2 to 3 before O.K. applies it.
  const std::vector<MathsCase> cases = {
      {"divide by 4 multiplies by a quarter", "SCALAR /\n4\n", false,
       [&](int x, int y) { return v(x, y) * 0.25f; }, [](int, int) { return 2.0f * 0.0625f; }},
      {"the last divisor is the next default", "SCALAR /\n4\nSCALAR /\n\n", false,
       [&](int x, int y) { return v(x, y) * 0.25f * 0.25f; },
       [](int, int) { return 2.0f * 0.0625f * 0.0625f; }},
      {"add 0 changes nothing", "SCALAR +\n0\n", false, v, two},
      {"add leaves the variances", "SCALAR +\n1.5\n", false,
       [&](int x, int y) { return v(x, y) + 1.5f; }, two},
      {"divide by 0 is refused", "SCALAR /\n0\n", false, v, two, "NOT POSSIBLE TO DIVIDE BY ZERO"},
      {"multiply by 0", "SCALAR *\n0\n", false, [](int, int) { return 0.0f; },
       [](int, int) { return 0.0f; }},
      {"no memory", "ADD\n", false, v, two, "MEMORY NOT DEFINED"},
      {"add the memory", "ADD\n", true, [&](int x, int y) { return v(x, y) + m.v(x, y); },
       [](int, int) { return 2.5f; }},
      {"subtract adds the variances", "SUBTRACT\n", true,
       [&](int x, int y) { return v(x, y) - m.v(x, y); }, [](int, int) { return 2.5f; }},
      {"multiply propagates from the values before", "MULTIPLY\n", true,
       [&](int x, int y) { return v(x, y) * m.v(x, y); },
       [&](int x, int y) {
         // Each variance is weighted by the square of the other image's value, 0.5 being that of
         // the memory and 2 that of the data. At (1, 1) this is 121 * 0.5 + 1.5625 * 2 = 63.625.
         // Using the product 13.75 in place of the old 11 would give another result.
         return v(x, y) * v(x, y) * 0.5f + m.v(x, y) * m.v(x, y) * 2.0f;
       }},
      {"scaled subtraction applied", "SCALED SUB\n2\nO.K.\n", true,
       [&](int x, int y) { return v(x, y) - 2.0f * m.v(x, y); }, two},
      {"scaled subtraction stepped", "SCALED SUB\n2\nINCREASE 50%\nO.K.\n", true,
       [&](int x, int y) { return v(x, y) - 3.0f * m.v(x, y); }, two},
      {"scaled subtraction cancelled", "SCALED SUB\n2\nINCREASE 10%\nCANCEL\n", true, v, two},
  };
  for (const MathsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are laid in every case, but mem.vso is read only where the case wants a memory;
    // "no memory" depends on its staying undefined.
    const std::string start = c.memory ? data_and_memory : "INPUT\nin.vso\n";
    const IpRun r = run_ip({{"in.vso", d}, {"mem.vso", m}}, start + "MATHS\n" + c.choices + "EXIT\n",
                           "-dim8x6", true);
    ASSERT_EQ(r.output.nx, 8) << r.result.out;
    ASSERT_TRUE(r.output.has_variances);
    if (!c.message.empty()) {
      EXPECT_NE(r.result.out.find(c.message), std::string::npos) << r.result.out;
    }
    for (int y = 1; y <= 6; ++y)
      for (int x = 1; x <= 8; ++x) {
        // Compared within a few units in the last place, as the program may round in another order
        // than the expression in the table.
        EXPECT_FLOAT_EQ(r.output.v(x, y), c.value(x, y)) << x << "," << y;
        EXPECT_FLOAT_EQ(r.output.var(x, y), c.variance(x, y)) << x << "," << y;
      }
  }
}

TEST(ImageInterface, DivideByAMemoryWithAZeroIsRefusedBeforeAnyChange) {
  TestImage m = other();
  // The zero lies in the middle of the image, so pixels ahead of it would already be divided if
  // the check were made while dividing.
  m.v(5, 4) = 0.0f;
  const IpRun r = run_ip({{"in.vso", ramp()}, {"mem.vso", m}},
                         data_and_memory + "MATHS\nDIVIDE\nSCALAR *\n2\nEXIT\n", "-dim8x6");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  EXPECT_NE(r.result.out.find("MEMORY HOLDS ZERO IN THE ADR"), std::string::npos) << r.result.out;
  // The menu stayed: the next operation was done, on undivided data.
  for (int y = 1; y <= 6; ++y)
    for (int x = 1; x <= 8; ++x) EXPECT_EQ(r.output.v(x, y), 2.0f * float(x + 10 * y));

  // The same choice with a memory free of zeros, to show that the refusal came from the zero. At
  // (3, 5) the memory holds 1 + 15 / 4 = 4.75 and the data 53.
  const IpRun ok = run_ip({{"in.vso", ramp()}, {"mem.vso", other()}},
                          data_and_memory + "MATHS\nDIVIDE\nEXIT\n", "-dim8x6");
  ASSERT_EQ(ok.output.nx, 8) << ok.result.out;
  const TestImage o = other();
  EXPECT_FLOAT_EQ(ok.output.v(3, 5), 53.0f / o.v(3, 5));
}

TEST(ImageInterface, MemorySmallerThanTheRegionIsRefused) {
  // Covers only columns 1 to 4 of the 8 in the region, while the rows match.
  TestImage small(4, 6);
  small.fill([](int, int) { return 1.0f; });
  const IpRun r = run_ip({{"in.vso", ramp()}, {"mem.vso", small}},
                         data_and_memory + "MATHS\nADD\nEXIT\n", "-dim8x6");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  EXPECT_NE(r.result.out.find("MEMORY DEFINED, BUT NOT IN WHOLE OF ADR"), std::string::npos);
  // 8 + 10 * 6, the value as it was read.
  EXPECT_EQ(r.output.v(8, 6), 68.0f);
}

TEST(ImageInterface, ScaledSubtractionKeepsTheAppliedFactor) {
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim8x6"};
  run.files["in.vso"] = vso_bytes(ramp());
  // in.vso is read twice, once for the memory and once as data, so a factor f leaves (1 - f) times
  // the data.
  run.input = "GUI\nIMAGE PROCESSING (GENERAL)\nINPUT\nin.vso\nEXCHANGE\nINPUT\nin.vso\n"
              "MATHS\nSCALED SUB\n1\nINCREASE 10%\nDECREASE 9%\nO.K.\nEXIT\n"
              "OUTPUT\nVENSO FORMAT\nNO\nout.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Memory equal to the data and a factor back at 1 within rounding.
  const TestImage out = vso_image(r.file("out.vso"));
  ASSERT_EQ(out.nx, 8);
  // The largest value is 68, so the factor must be within about 1.5e-6 of 1. Taking exactly 9% off
  // 1.1 would give 1.001 and leave 0.068 there: the step down has to undo the step up.
  for (float f : out.data) EXPECT_NEAR(f, 0.0f, 1e-4f);
  const std::string def = r.file("~/.venso.def");
  const std::size_t at = def.find("MATHS_SUB_SCALE_FACTOR\n");
  ASSERT_NE(at, std::string::npos) << def;
  // The value stands on the line after its key; 23 is the length of the key with its newline, and
  // stod stops at the end of the number.
  EXPECT_NEAR(std::stod(def.substr(at + 23)), 1.0, 1e-6);
}

// The function receives the unflipped image and an output pixel, and returns the value expected
// there, so it names the source pixel.
struct FlipCase {
  const char* name;
  std::string choices;
  std::function<float(const TestImage&, int, int)> value;
};

TEST(ImageInterface, GeometricFlipsTheRegion) {
  const TestImage d = ramp(true);
  // In the third case the empty answers repeat YES and NO, and the second flip undoes the first.
  // In the last, FULL follows the flip so that OUTPUT writes all 8 by 6 pixels and the untouched
  // surroundings can be checked too.
  const std::vector<FlipCase> cases = {
      {"both ways turns by 180 degrees", "FLIP\nYES\nYES\n",
       [](const TestImage& i, int x, int y) { return i.v(9 - x, 7 - y); }},
      {"neither way", "FLIP\nNO\nNO\n", [](const TestImage& i, int x, int y) { return i.v(x, y); }},
      {"the last answers are the defaults", "FLIP\nYES\nNO\nFLIP\n\n\n",
       [](const TestImage& i, int x, int y) { return i.v(x, y); }},
      {"an escape flips nothing", "FLIP\nYES\n\\\\\n",
       [](const TestImage& i, int x, int y) { return i.v(x, y); }},
      // Corners (1.5, 1.5) and (4.5, 3.5): pixels 2..5 by 2..4.
      {"only inside the region", "ZOOM IN\n2\n1.5\n1.5\n4.5\n3.5\nFLIP\nYES\nYES\nFULL\n",
       [](const TestImage& i, int x, int y) {
         // A flip inside a region takes x to start + end - x, here 2 + 5 - x and 2 + 4 - y, so (2,
         // 2) receives the value of (5, 4). Pixel i covers i - 1 to i on the axis, which is why
         // corner 1.5 falls in pixel 2.
         const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 4;
         return inside ? i.v(7 - x, 6 - y) : i.v(x, y);
       }},
  };
  for (const FlipCase& c : cases) {
    SCOPED_TRACE(c.name);
    const IpRun r =
        run_ip({{"in.vso", d}}, "INPUT\nin.vso\nGEOMETRIC\n" + c.choices + "EXIT\n", "-dim8x6", true);
    ASSERT_EQ(r.output.nx, 8) << r.result.out;
    for (int y = 1; y <= 6; ++y)
      for (int x = 1; x <= 8; ++x) {
        EXPECT_EQ(r.output.v(x, y), c.value(d, x, y)) << x << "," << y;
        EXPECT_EQ(r.output.var(x, y), 2.0f);
      }
  }
}

TEST(ImageInterface, TransformShiftsIntoViewAndKeepsTheInputInTheMemory) {
  const TestImage d = ramp();
  const std::string form = "TRANSFORM\nX-TRANSLATION\n3\nY-TRANSLATION\n-2\nO.K.\n";
  const IpRun r = run_ip({{"in.vso", d}}, "INPUT\nin.vso\nGEOMETRIC\n" + form + "EXIT\n", "-dim8x6");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  for (int y = 1; y <= 6; ++y)
    for (int x = 1; x <= 8; ++x) {
      // Output pixel (x, y) comes from (x - 3, y + 2): (4, 1) receives 31 from (1, 3). Columns 1
      // to 3 and rows 5 and 6 have no source and must be 0.
      const bool from_input = x - 3 >= 1 && y + 2 <= 6;
      EXPECT_NEAR(r.output.v(x, y), from_input ? d.v(x - 3, y + 2) : 0.0f, 1e-4) << x << "," << y;
    }
  EXPECT_NE(r.result.out.find("INFO: CPU time (seconds) for transformation = "), std::string::npos);

  // The transformed image was exchanged into view, so one more EXCHANGE brings back the input,
  // with 32 at (2, 3).
  const IpRun back =
      run_ip({{"in.vso", d}}, "INPUT\nin.vso\nGEOMETRIC\n" + form + "EXCHANGE\nEXIT\n", "-dim8x6");
  ASSERT_EQ(back.output.nx, 8) << back.result.out;
  EXPECT_EQ(back.output.v(2, 3), 32.0f);
}

TEST(ImageInterface, TransformTurnsAQuarterAboutTheMiddleOfTheRegion) {
  // Square, so that a quarter turn maps the region onto itself and each output pixel has a source.
  TestImage d(8, 8);
  d.fill([](int x, int y) { return float(x + 10 * y); });
  // The first use offers the middle of the region, (4, 4): a pixel centre
  // (i - 0.5, j - 0.5) goes to (8.5 - j, i - 0.5), pixel (9 - j, i).
  const IpRun r = run_ip({{"in.vso", d}},
                         "INPUT\nin.vso\nGEOMETRIC\nTRANSFORM\nANGLE\n90\nO.K.\nEXIT\n", "-dim8x8");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  for (int j = 1; j <= 8; ++j)
    for (int i = 1; i <= 8; ++i) EXPECT_NEAR(r.output.v(9 - j, i), d.v(i, j), 1e-3) << i << "," << j;
}

TEST(ImageInterface, AReversedOutputRegionWarnsAndTheMenuStays) {
  const TestImage d = ramp();
  const IpRun r = run_ip({{"in.vso", d}},
                         "INPUT\nin.vso\nGEOMETRIC\nTRANSFORM\nX-START OUT\n6\nX-END OUT\n3\nO.K.\n"
                         "FLIP\nYES\nNO\nEXIT\n",
                         "-dim8x6");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  EXPECT_NE(r.result.out.find("IS BEFORE ITS START"), std::string::npos) << r.result.out;
  // Not transformed, but flipped afterwards.
  EXPECT_EQ(r.output.v(1, 1), d.v(8, 1));
}

TEST(ImageInterface, SmoothIsExchangedIntoViewAndExchangeTwiceIsTheIdentity) {
  TestImage d(8, 6);
  // A single 9 turns into nine pixels of 1 under a 3 by 3 mean. The block covers columns 3 to 5
  // and rows 2 to 4, clear of the edges, so nothing is lost there.
  d.v(4, 3) = 9.0f;
  struct Case {
    const char* name;
    std::string choices;
    bool smoothed;
  } cases[] = {
      {"smoothed in view", "SMOOTH\n3\n3\n", true},
      {"input back from the memory", "SMOOTH\n3\n3\nEXCHANGE\n", false},
      {"exchange twice", "SMOOTH\n3\n3\nEXCHANGE\nEXCHANGE\n", true},
      {"an escaped smoothing exchanges nothing", "SMOOTH\n\\\\\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IpRun r =
        run_ip({{"in.vso", d}}, "INPUT\nin.vso\nFILTER\n" + c.choices + "EXIT\n", "-dim8x6");
    ASSERT_EQ(r.output.nx, 8) << r.result.out;
    // Holds in each case, since the smoothing only spreads the 9 out.
    EXPECT_NEAR(r.output.sum(), 9.0, 1e-4);
    for (int y = 1; y <= 6; ++y)
      for (int x = 1; x <= 8; ++x) {
        const bool near = std::abs(x - 4) <= 1 && std::abs(y - 3) <= 1;
        const float expected = c.smoothed ? (near ? 1.0f : 0.0f) : d.v(x, y);
        EXPECT_NEAR(r.output.v(x, y), expected, 1e-5) << x << "," << y;
      }
  }
}

TEST(ImageInterface, MovementPansTheRegion) {
  TestImage wide(512, 4);
  wide.fill([](int x, int) { return float(x); });
  // Corners (100.5, 0.5) and (199.5, 3.5): pixels 101..200.
  const std::string zoom = "ZOOM IN\n2\n100.5\n0.5\n199.5\n3.5\n";
  // The expected first and last columns, from a view of 101 to 200. LEFT and RIGHT move by half
  // the width, 50 pixels; UP changes nothing because the view already has all 4 rows. Some moves
  // show 101 columns instead of 100, so the width is taken from each row of the table.
  struct Case {
    const char* item;
    int start, end;
  } cases[] = {{"LEFT", 51, 151},     {"RIGHT", 151, 250},     {"FAR-LEFT", 1, 101},
               {"FAR-RIGHT", 413, 512}, {"CENTRE", 206, 306}, {"UP", 101, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const IpRun r = run_ip({{"in.vso", wide}},
                           "INPUT\nin.vso\n" + zoom + "MOVEMENT\n" + c.item + "\nEXIT\n",
                           "-dim512x4");
    ASSERT_EQ(r.output.nx, c.end - c.start + 1) << r.result.out;
    // The value is the column number, so the first pixel tells where the view starts.
    EXPECT_EQ(r.output.v(1, 1), float(c.start));
    EXPECT_EQ(r.output.ny, 4);
  }
}

TEST(ImageInterface, MovementAlongBothAxesStaysInTheData) {
  TestImage square(20, 20);
  square.fill([](int x, int y) { return float(x + 100 * y); });
  // Corners (4.5, 4.5) and (9.5, 9.5): pixels 5..10 both ways.
  const std::string zoom = "ZOOM IN\n2\n4.5\n4.5\n9.5\n9.5\n";
  // Half the width of 6 is a step of 3, and UP goes towards higher y. Four times R-UP starts at 8,
  // 11, 14 and then 15, where the view meets the end of the data at 20. Three times L-DOWN shows 2
  // to 8, 1 to 8 and 1 to 9.
  struct Case {
    const char* items;
    int xs, xe, ys, ye;
  } cases[] = {{"L-TOP\n", 1, 7, 15, 20},        {"R-BOTTOM\n", 15, 20, 1, 7},
               {"R-UP\n", 8, 13, 8, 13},         {"L-DOWN\n", 2, 8, 2, 8},
               {"TOP\n", 5, 10, 15, 20},         {"BOTTOM\n", 5, 10, 1, 7},
               {"R-UP\nR-UP\nR-UP\nR-UP\n", 15, 20, 15, 20},
               // Moves that place the start show one pixel more each time.
               {"L-DOWN\nL-DOWN\nL-DOWN\n", 1, 9, 1, 9},
               {"R-TOP\nFULL\n", 1, 20, 1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const IpRun r = run_ip({{"in.vso", square}},
                           "INPUT\nin.vso\n" + zoom + "MOVEMENT\n" + c.items + "EXIT\n", "-dim20x20");
    ASSERT_EQ(r.output.nx, c.xe - c.xs + 1) << r.result.out;
    ASSERT_EQ(r.output.ny, c.ye - c.ys + 1);
    // The column is below 100, so the sum gives both starts: 115 for R-BOTTOM is column 15, row 1.
    EXPECT_EQ(r.output.v(1, 1), float(c.xs + 100 * c.ys));
  }
}

TEST(ImageInterface, TheKeyboardImageCommandPansTheRegionItLeaves) {
  // "IMAGE" needs the graphics window: a virtual X server of the test's own.
  VirtualServer server;
  // A machine without the server skips the test instead of failing it.
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  TestImage square(20, 20);
  square.fill([](int x, int y) { return float(x + 100 * y); });
  VensoRun run;
  run.args = {"-key", "-com", "-dim20x20"};
  run.env["DISPLAY"] = server.name();
  run.files["in.vso"] = vso_bytes(square);
  // The first EXIT leaves IMAGE; OUTPUT DATA then writes only the region that was in view, 6 by 6
  // pixels and not 20 by 20.
  run.input = "INPUT DATA\n\nin.vso\nIMAGE\nZOOM IN\n2\n4.5\n4.5\n9.5\n9.5\nR-UP\nEXIT\n"
              "OUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const TestImage out = vso_image(r.file("out.vso"));
  ASSERT_EQ(out.nx, 6) << r.out;
  ASSERT_EQ(out.ny, 6);
  // 8 + 100 * 8: the view moved from pixel 5 to pixel 8 both ways, as for R-UP in the interface's
  // own menu.
  EXPECT_EQ(out.v(1, 1), 808.0f);
}

TEST(ImageInterface, OptionsToggleTheColourBarAndChangeTheTitle) {
  const IpRun r = run_ip({{"in.vso", ramp()}},
                         "INPUT\nin.vso\nOPTIONS\n?\nNO LUT\n?\nDRAW LUT\n?\nTITLE\nnew title\n"
                         "POSITION\n0.1\n0.2\n0.1\n0.6\nX-AXIS LABEL\ncolumns\nEXIT\n",
                         "-dim8x6");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  // The item names what choosing it would do next, so NO LUT in the first listing means that the
  // bar is on at the start. Each "?" gives one listing, and the order of the three shows both
  // toggles.
  const std::vector<std::string> order = {
      "NO LUT: Don't add the look-up table to the image display",
      "DRAW LUT: Add the look-up table to the image display",
      "NO LUT: Don't add the look-up table to the image display"};
  EXPECT_EQ(find_in_order(r.result.out, order), order.size()) << r.result.out;
  EXPECT_EQ(r.output.title, "new title");
  // A position of no width warned and kept the menu for the label.
  EXPECT_NE(r.result.out.find("THE TWO CORNERS MUST DIFFER IN X AND Y"), std::string::npos);
  EXPECT_EQ(r.output.xlabel, "columns");
}

TEST(ImageInterface, GridTogglesShowTheirCurrentForm) {
  const IpRun r = run_ip({{"in.vso", ramp()}},
                         "INPUT\nin.vso\nOPTIONS\nGRID\nHORIZONTAL COARSE\nVERTICAL FINE\n?\nEXIT\n"
                         "GRID\n?\nNO HORIZONTAL COARSE\n?\nEXIT\nEXIT\n",
                         "-dim8x6", false, false);
  // Three listings are checked: three lines from the first, two from the second, and two from the
  // third, after NO HORIZONTAL COARSE. An item reads NO while its lines are on.
  const std::vector<std::string> order = {
      // Changed in the first visit.
      "NO HORIZONTAL COARSE: Remove horizontal coarse grid lines",
      "VERTICAL COARSE: Add vertical coarse grid lines",
      "NO VERTICAL FINE: Remove vertical fine grid lines",
      // The second visit starts from the stored flags.
      "NO HORIZONTAL COARSE: Remove horizontal coarse grid lines",
      "NO VERTICAL FINE: Remove vertical fine grid lines",
      "HORIZONTAL COARSE: Add horizontal coarse grid lines",
      "NO VERTICAL FINE: Remove vertical fine grid lines"};
  EXPECT_EQ(find_in_order(r.result.out, order), order.size()) << r.result.out;
}

TEST(ImageInterface, ColoursStoreTheLastTableChosen) {
  // In the last case the table is chosen in one visit, and a second visit that only asks for help
  // must leave it stored. The EXIT in the choices leaves COLOURS, the one added below leaves
  // OPTIONS.
  struct Case {
    std::string choices, table;
  } cases[] = {{"UPSIDE DOWN\nEXIT\n", "UPSIDE DOWN"},
               {"GREY-SCALE\nTEMPERATURE\nEXIT\n", "TEMPERATURE"},
               {"GREY-SCALE\nEXIT\nCOLOURS\nHELP\nEXIT\n", "GREY-SCALE"}};
  for (const Case& c : cases) {
    const IpRun r = run_ip({{"in.vso", ramp()}},
                           "INPUT\nin.vso\nOPTIONS\nCOLOURS\n" + c.choices + "EXIT\n", "-dim8x6");
    const std::string def = r.result.file("~/.venso.def");
    // The table's name must come directly after its key, on the next line of the defaults file.
    EXPECT_NE(def.find("COLOUR_TABLE\n" + c.table), std::string::npos) << def;
  }
}

TEST(ImageInterface, HelpTexts) {
  // The first HELP is asked before there is data; the other two come from the colour and the maths
  // menus.
  const IpRun r = run_ip({{"in.vso", ramp()}},
                         "HELP\nINPUT\nin.vso\nOPTIONS\nCOLOURS\nHELP\nEXIT\nEXIT\nMATHS\nHELP\n"
                         "EXIT\n",
                         "-dim8x6", false, false);
  for (const char* text : {"Processing Graphical Menu", "Colour Table Selection Menu",
                           "Welcome to the VENSO  Mathematical operations menu."}) {
    EXPECT_NE(r.result.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
