// PROJECTIONS of the file-series interface through the venso binary: one
// region given on the first image, projected for every file of the series,
// a background subtracted, each projection saved, the rows stacked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// The tests here feed flat images to PROJECTIONS, so the expected value of a bin is simply that of
// its image, whatever the region or the number of bins. The first test reads the stacked result
// back through series_proj_read and checks it row by row. The other two check refusals, where the
// proof is that no input message follows and, for the extension, that the image keeps its bytes.
struct SeriesProjRead {
  int nx = 0, ny = 0;
  std::vector<float> data;
  std::string title, ylabel;
};

// A file that is absent or cannot be read gives an empty result with nx and ny at 0, so a caller
// must assert on the sizes before it indexes data.
SeriesProjRead series_proj_read(const VensoResult& r, const std::string& name) {
  SeriesProjRead out;
  if (!r.exists(name)) return out;
  OwnedSet s(64, 64, false, -1.0f);
  int status = st_good_value;
  if (read_venso(r.path(name), s.set, status) != 0) return SeriesProjRead{};
  const std::vector<float>& data = s.data;
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  out.ylabel = s.set.ylabel;
  // Rows lie 64 values apart in the set but are packed here, so that bin i of row j is data[j * nx
  // + i].
  for (int j = 0; j < out.ny; ++j)
    out.data.insert(out.data.end(), data.begin() + j * 64, data.begin() + j * 64 + out.nx);
  return out;
}

std::string series_proj_flat(float value) {
  return own_format_image(64, "flat", [value](double, double) { return value; });
}

// The projection line along X from 10.5 to 40.5 at Y 32, the region 4
// pixels either side of it.
const std::string series_proj_region =
    "2\n10.5\n32.0\n40.5\n32.0\n2\n20.0\n28.0\n20.0\n36.0\nYES\n";

// p_3.vso is left out on purpose: the series runs from 1 to 4, and the hole must neither stop it
// nor shift the later rows.
TEST(SeriesProjections, EachFileProjectedWithTheBackgroundTakenOff) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["p_1.vso"] = series_proj_flat(10.0f);
  run.files["p_2.vso"] = series_proj_flat(20.0f);
  run.files["p_4.vso"] = series_proj_flat(40.0f);
  run.files["back.vso"] = series_proj_flat(3.0f);
  // After the increment 1 come the background and its file, then the extension of the saved
  // projections, and last the region, which is given once and not again for p_2 or p_4.
  run.input = "GUI\nFILE SERIES\nPROJECTIONS\np_1.vso\nYES\np_4.vso\n1\nYES\nback.vso\nYES\n"
              ".dat\n" +
              series_proj_region +
              "OUTPUT\nVENSO FORMAT\nNO\nout.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // find_in_order is compared with the number of texts listed, 9, so a new text in the list needs
  // the count raised too. The order matters: the projection of p_1 is saved before the missing p_3
  // is reported.
  EXPECT_EQ(find_in_order(r.out, {"INFO: Input p_1.vso", "INFO: Subtracting background",
                                  "INFO: Saving projection to file:", "p_1.dat",
                                  "WARNING: File not input: p_3.vso", "INFO: Input p_4.vso",
                                  "INFO: Time for processing = ",
                                  "MBytes of input data processed per minute",
                                  "GBytes per hour"}),
            9u)
      << r.out;
  for (const char* name : {"p_1.dat", "p_2.dat", "p_4.dat"}) EXPECT_TRUE(r.exists(name)) << name;
  EXPECT_FALSE(r.exists("p_3.dat"));
  const SeriesProjRead out = series_proj_read(r, "out.vso");
  ASSERT_EQ(out.ny, 4) << r.out;
  // The line is 30 pixels long, from 10.5 to 40.5. The check asks only for more than 20 bins and
  // so leaves the exact number open.
  ASSERT_GT(out.nx, 20) << r.out;
  EXPECT_EQ(out.title, "p_1.vso to p_4.vso, 3 of 4");
  EXPECT_EQ(out.ylabel, "Image Number");
  // With the background of 3 taken off, 10, 20 and 40 become 7, 17 and 37. The row of the missing
  // third file stays at 0 and not at -3, as nothing is subtracted from it.
  const float expected[4] = {7.0f, 17.0f, 0.0f, 37.0f};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < out.nx; ++i)
      EXPECT_NEAR(out.data[k * out.nx + i], expected[k], 1e-4) << "row " << k + 1 << " bin " << i;
}

}  // namespace

namespace {

TEST(SeriesProjections, AnExtensionThatWouldReplaceTheImagesIsRefused) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["p_1.vso"] = series_proj_flat(10.0f);
  run.files["p_2.vso"] = series_proj_flat(20.0f);
  // NO declines the background and vso is the extension, which would turn p_1.vso into p_1.vso
  // again. No region follows, because the refusal comes before it is asked for; the next answers
  // already leave the menus.
  run.input = "GUI\nFILE SERIES\nPROJECTIONS\np_1.vso\nYES\np_2.vso\n1\nNO\nvso\n"
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("THE OUTPUT FILES WOULD REPLACE THE INPUT FILES:"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("INFO: Input p_1.vso"), std::string::npos) << r.out;
  // run.files still holds the bytes given to the run, so this compares the image before and after.
  EXPECT_EQ(r.file("p_1.vso"), run.files["p_1.vso"]);
}

}  // namespace

namespace {

// Each file is a row of the result: a series of more files than the arrays
// have rows is refused before any file is read.
TEST(SeriesProjections, MoreFilesThanRowsAreRefused) {
  // Two files are enough, because the length comes from the numbers in the names: 1 to 99 in steps
  // of 1 is 99 files against 64 rows.
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["p_1.vso"] = series_proj_flat(10.0f);
  run.files["p_99.vso"] = series_proj_flat(20.0f);
  run.input = "GUI\nFILE SERIES\nPROJECTIONS\np_1.vso\nYES\np_99.vso\n1\n"
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"THE SERIES HAS 99 FILES, THE PROGRAM ARRAYS 64 ROWS:",
                                  "START VENSO WITH -dim64x99 TO HOLD ONE ROW PER FILE"}),
            2u)
      << r.out;
  // The background question would be the next one after the increment, so its absence shows that
  // the refusal comes straight after the series is defined.
  EXPECT_EQ(r.out.find("SUBTRACT BACKGROUND IMAGE"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Input p_1.vso"), std::string::npos) << r.out;
}

}  // namespace
