// The calibrant settings and their keys: each key reaches its own setting
// with its own type, and a write lays the ten keys in their order.
#include "diffraction/calibrant/calibrant_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/settings_store.h"
#include "services/status.h"

namespace {

std::string settings_text(const VsoCalibrantSettings& s) {
  return std::to_string(s.num_sections) + " " + (s.reject_outliers ? "T" : "F") + " " +
         std::to_string(s.reject_limit) + " " + (s.full_info ? "T" : "F") +
         (s.refine_beam ? "T" : "F") + (s.refine_distance ? "T" : "F") +
         (s.refine_wavelength ? "T" : "F") + (s.refine_tilt ? "T" : "F") +
         (s.extra_iterations ? "T" : "F") + (s.refine_polarisation ? "T" : "F");
}

// One key in an empty store changes its setting and no other; a text that
// is no value of the setting's type changes nothing.
TEST(CalibrantSettings, EachKeyReachesItsOwnSetting) {
  struct Case {
    const char* key;
    const char* text;
    // Applied to default-constructed settings to give the expected result; an empty body means the
    // text must leave the defaults as they are.
    std::function<void(VsoCalibrantSettings&)> expect;
  };
  const std::vector<Case> cases = {
      {"CALI_NUMBER_SECTIONS", "45", [](VsoCalibrantSettings& s) { s.num_sections = 45; }},
      {"CALI_REJECT_OUTLIERS", "FALSE", [](VsoCalibrantSettings& s) { s.reject_outliers = false; }},
      {"CALI_REJECT_LIMIT", "6.5", [](VsoCalibrantSettings& s) { s.reject_limit = 6.5f; }},
      {"CALI_FULL_INFO", "FALSE", [](VsoCalibrantSettings& s) { s.full_info = false; }},
      {"CALI_REFINE_BEAM", "FALSE", [](VsoCalibrantSettings& s) { s.refine_beam = false; }},
      {"CALI_REFINE_DISTANCE", "FALSE", [](VsoCalibrantSettings& s) { s.refine_distance = false; }},
      {"CALI_REFINE_WAVELENGTH", "FALSE",
       [](VsoCalibrantSettings& s) { s.refine_wavelength = false; }},
      {"CALI_REFINE_TILT", "FALSE", [](VsoCalibrantSettings& s) { s.refine_tilt = false; }},
      {"CALI_EXTRA_ITERATIONS", "TRUE", [](VsoCalibrantSettings& s) { s.extra_iterations = true; }},
      {"CALI_REFINE_POLARISATION", "TRUE",
       [](VsoCalibrantSettings& s) { s.refine_polarisation = true; }},
      {"CALI_NUMBER_SECTIONS", "many", [](VsoCalibrantSettings&) {}},
      {"CALI_REJECT_LIMIT", "TRUE", [](VsoCalibrantSettings&) {}},
  };
  // The store is global, so each test puts it back at the end. The checks are EXPECT, not ASSERT,
  // so a failed one still reaches that line.
  const IoDatabase saved = io_database;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.text);
    // Emptied for every case, or the 45 sections of the first row would still be there when the
    // second is read.
    io_database = {};
    int status = st_good_value, result = 0;
    const std::string text = c.text;
    io_set_keyvalue(c.key, static_cast<int>(text.size()), text, result, status);
    // Both start from the defaults, so the comparison also catches a key that changes some other
    // setting.
    VsoCalibrantSettings read, expected;
    vso_calibrant_settings_read(read, status);
    c.expect(expected);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(settings_text(read), settings_text(expected));
  }
  io_database = saved;
}

TEST(CalibrantSettings, WriteLaysTheTenKeysInOrderAndReadsBack) {
  const IoDatabase saved = io_database;
  io_database = {};
  VsoCalibrantSettings s;
  s.num_sections = 120;
  s.reject_outliers = false;
  // 3.25 is exact in binary, so two decimals in the stored text are enough to bring back the same
  // float.
  s.reject_limit = 3.25f;
  s.full_info = false;
  s.refine_beam = false;
  s.refine_wavelength = false;
  s.extra_iterations = true;
  s.refine_polarisation = true;
  int status = st_good_value;
  vso_calibrant_settings_write(s, status);
  std::vector<std::string> keys;
  for (const IoDatabaseEntry& e : io_database.entries) keys.push_back(e.key);
  const std::vector<std::string> order = {
      "CALI_NUMBER_SECTIONS", "CALI_REJECT_OUTLIERS",   "CALI_REJECT_LIMIT",
      "CALI_FULL_INFO",       "CALI_REFINE_BEAM",       "CALI_REFINE_DISTANCE",
      "CALI_REFINE_WAVELENGTH", "CALI_REFINE_TILT",     "CALI_EXTRA_ITERATIONS",
      "CALI_REFINE_POLARISATION"};
  // Vector equality checks count and order together, so a missing, extra or repeated key fails
  // too.
  EXPECT_EQ(keys, order);
  VsoCalibrantSettings back;
  // Starts from the defaults, so a value that differs from them can only have come through the
  // store.
  vso_calibrant_settings_read(back, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(settings_text(back), settings_text(s));
  io_database = saved;
}

}  // namespace
