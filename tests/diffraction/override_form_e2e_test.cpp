// "OVER-RIDE VALUES" of the set-up interface, answered from a command
// stream: the values shown, the keys written to the defaults file, the
// bounds of both pixel sizes and "CANCEL".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// The value line after a key line of the saved defaults file.
std::string key_value(const std::string& file, const std::string& key) {
  const std::size_t at = file.find("\n" + key + "\n");
  if (at == std::string::npos) return "(absent)";
  const std::size_t start = at + key.size() + 2;
  return file.substr(start, file.find('\n', start) - start);
}

VensoResult over_ride(const std::string& answers, const std::string& defaults = "") {
  VensoRun run;
  run.args = {"-nogr", "-dim20x10", "-com"};
  if (!defaults.empty())
    run.home_files[".venso.def"] =
        "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n" + defaults;
  run.input = "GUI\nSET-UP\nOVER-RIDE VALUES\n" + answers + "EXIT\nEXIT MENU\nEXIT\nYES\n";
  return run_venso(run);
}

TEST(OverrideForm, KeysWrittenInSIUnits) {
  struct Case {
    const char* name;
    std::string answers, defaults;
    std::vector<std::string> shown;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  const Case cases[] = {
      {"accepted unchanged: the switches off and every key written",
       "O.K.\n",
       "",
       {"MENU CHOICE (GRAPHICAL INPUT) [null]:OVER-RIDE VALUES",
        "MENU CHOICE (GRAPHICAL INPUT) [null]:O.K."},
       {{"OVERRIDE_DISTANCE", "FALSE"},
        {"OVERRIDE_WAVELENGTH", "FALSE"},
        {"OVERRIDE_PIXEL_SIZES", "FALSE"}}},
      {"switches and values changed",
       "OVER-RIDE DISTANCE\nYES\nDEFAULT DISTANCE\n350\nOVER-RIDE PIXEL SIZES\nYES\n"
       "DEFAULT X-PIXEL SIZE\n75\nO.K.\n",
       "",
       {"Enter \"YES\" to over-ride sample to detector distance when in",
        "Enter default sample to detector distance in millimetres",
        "Enter default dimension of pixels hortizontally, as displaye"},
       {{"OVERRIDE_DISTANCE", "TRUE"},
        {"OVERRIDE_PIXEL_SIZES", "TRUE"},
        {"OVERRIDE_WAVELENGTH", "FALSE"}}},
      {"a stored key wins over the caller's value",
       "O.K.\n",
       "DEFAULT_SAMPLE_DISTANCE\n0.35\nOVERRIDE_DISTANCE\nTRUE\n",
       {},
       {{"OVERRIDE_DISTANCE", "TRUE"}}},
      {"cancel stores nothing",
       "OVER-RIDE WAVELENGTH\nYES\nCANCEL\n",
       "",
       {},
       {{"OVERRIDE_WAVELENGTH", "(absent)"}, {"DEFAULT_X_PIXEL_SIZE", "(absent)"}}},
  };
  for (const Case& c : cases) {
    VensoResult r = over_ride(c.answers, c.defaults);
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(find_in_order(r.out, c.shown), c.shown.size()) << c.name << "\n" << r.out;
    const std::string file = r.file("~/.venso.def");
    for (const auto& [key, value] : c.keys)
      EXPECT_EQ(key_value(file, key), value) << c.name << " " << key << "\n" << file;
  }
}

TEST(OverrideForm, DistancesAndPixelSizes) {
  // Read the stored reals back as numbers.
  auto stored = [](const VensoResult& r, const std::string& key) {
    return std::atof(key_value(r.file("~/.venso.def"), key).c_str());
  };
  {
    VensoResult r = over_ride("DEFAULT DISTANCE\n350\nDEFAULT X-PIXEL SIZE\n75\nO.K.\n");
    EXPECT_NEAR(stored(r, "DEFAULT_SAMPLE_DISTANCE"), 0.35, 1e-6) << r.out;
    EXPECT_NEAR(stored(r, "DEFAULT_X_PIXEL_SIZE"), 75e-6, 1e-10) << r.out;
  }
  // Both pixel sizes keep to their range: 0.005 microns is refused in X as
  // in Y, so no image is given a pixel size of (nearly) nothing. In the
  // command stream the question is asked once more; a second refusal stops
  // the input: the form stores nothing.
  for (const char* row : {"DEFAULT X-PIXEL SIZE", "DEFAULT Y-PIXEL SIZE"}) {
    SCOPED_TRACE(row);
    VensoResult r = over_ride(std::string(row) + "\n0.005\n0.004\nO.K.\n");
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(find_in_order(r.out, {"Enter real value within given range", "is no answer to",
                                    ": 0.005\n", "are no answers to", ": 0.005, then 0.004\n",
                                    "The command stream is stopped"}),
              6u)
        << r.out;
    EXPECT_EQ(stored(r, "DEFAULT_X_PIXEL_SIZE"), 0.0) << r.out;
    EXPECT_EQ(stored(r, "DEFAULT_Y_PIXEL_SIZE"), 0.0) << r.out;
  }
  {
    VensoResult r = over_ride("DEFAULT DISTANCE\n0.001\nO.K.\n");
    EXPECT_NEAR(stored(r, "DEFAULT_SAMPLE_DISTANCE"), 1e-6, 1e-12) << r.out;
    VensoResult top = over_ride("DEFAULT DISTANCE\n10000\nO.K.\n");
    EXPECT_NEAR(stored(top, "DEFAULT_SAMPLE_DISTANCE"), 10.0, 1e-5) << top.out;
  }
}

}  // namespace
