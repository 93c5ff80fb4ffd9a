// The geometry record: loading over defaults, writing back only what the
// keys held or what changed, in the key order, and the adapter with loose
// values giving the same store.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// Returns the keys in the order the store holds its entries, so comparing the result with a list
// checks the order of the keys as well as which are present.
std::vector<std::string> geo_record_store_keys() {
  std::vector<std::string> keys;
  for (const IoDatabaseEntry& e : io_database.entries) keys.push_back(e.key);
  return keys;
}

// Puts one number under a key. Result and status are dropped, so a set that failed would show only
// in the checks the test makes afterwards.
void geo_record_set(const char* key, float value) {
  int result = 0, status = st_good_value;
  io_set_rkeyvalue(key, value, result, status);
}

TEST(GeometryRecord, LoadOverDefaultsAndStoreWhatChanged) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, float>> keys;  // the store before the load
    // 0.315 stands for no change, so it has to equal the interface default exactly; otherwise the
    // first case would count as a changed distance and write a key.
    float new_distance;                               // the tool's change (or 0.315)
    std::vector<std::string> order;                   // the store after the write-back
  };
  // A key that is written again goes to the end of the store. In the third case the store starts
  // as Y, X, PIXEL; the distance has changed and both beam centres were held, so those three are
  // written in the key order behind PIXEL, which is not touched. In the last case the distance
  // equals the held 0.1, yet it is written because its key was there.
  const Case cases[] = {
      {"empty store, nothing changed: nothing written", {}, 0.315f, {}},
      {"empty store, distance changed: that key only", {}, 0.2f, {"SAMPLE_DISTANCE"}},
      {"beam centre held: written back unchanged, in the key order",
       {{"Y_BEAM_CENTRE", 12.0f}, {"X_BEAM_CENTRE", 10.0f}, {"PIXEL", 1.0f}},
       0.2f,
       {"PIXEL", "SAMPLE_DISTANCE", "X_BEAM_CENTRE", "Y_BEAM_CENTRE"}},
      {"all held: the seven keys in the key order",
       {{"Y_BEAM_CENTRE", 12.0f},
        {"X_BEAM_CENTRE", 10.0f},
        {"DETECTOR_ROTATION", 0.0f},
        {"TILT_ANGLE", 0.0f},
        {"TILT_ROTATION", 0.0f},
        {"SAMPLE_DISTANCE", 0.1f},
        {"WAVELENGTH", 1.0e-10f}},
       0.1f,
       {"WAVELENGTH", "SAMPLE_DISTANCE", "TILT_ROTATION", "TILT_ANGLE", "DETECTOR_ROTATION",
        "X_BEAM_CENTRE", "Y_BEAM_CENTRE"}},
  };
  for (const Case& c : cases) {
    // The store is global, so each case starts from an empty one; a key left from the case before
    // would show up in the order compared below.
    io_database = IoDatabase{};
    for (const auto& [key, value] : c.keys) geo_record_set(key, value);
    VsoGeometry g = vso_geometry_interface_defaults();
    int status = st_good_value;
    vso_geometry_load(g, status);
    // The record counts as defined after a load even when the store had no keys and the defaults
    // alone fill it.
    EXPECT_TRUE(g.defined) << c.name;
    // The change has to come after the load, since a value is judged as changed against what the
    // load left in the record.
    g.distance = c.new_distance;
    vso_geometry_store(g, status);
    EXPECT_EQ(status, st_good_value) << c.name;
    EXPECT_EQ(geo_record_store_keys(), c.order) << c.name;
  }
}

// A road with its own order for a partial write keeps it; a whole write is
// always in the key order.
TEST(GeometryRecord, PartialWriteInTheRoadsOwnOrder) {
  using V = VsoGeometryValue;
  // Names each of the seven values once, with the beam centre in front and the wavelength fourth,
  // so the result cannot be mistaken for the key order, where the wavelength comes first.
  const std::array<V, vso_geometry_values> beam_first = {
      V::x_beam,        V::y_beam,     V::sample_distance,  V::wavelength,
      V::tilt_rotation, V::tilt_angle, V::detector_rotation};
  io_database = IoDatabase{};
  geo_record_set("WAVELENGTH", 1.0e-10f);
  geo_record_set("X_BEAM_CENTRE", 10.0f);
  VsoGeometry g = vso_geometry_interface_defaults();
  int status = st_good_value;
  vso_geometry_load(g, status);
  // Three values are now due: the beam X and the wavelength because their keys were held, the
  // distance because it changed. Taken in the order of beam_first they come out as X, distance,
  // wavelength; the beam Y, neither held nor changed, is passed over.
  g.distance = 0.2f;
  vso_geometry_store(g, beam_first, status);
  EXPECT_EQ(geo_record_store_keys(),
            (std::vector<std::string>{"X_BEAM_CENTRE", "SAMPLE_DISTANCE", "WAVELENGTH"}));
  io_database = IoDatabase{};
  vso_geometry_store_all(g, status);
  // Marking each value as held by its key makes all seven due, which turns the next call into a
  // whole write. The order given with it then no longer counts, and the keys come out in the key
  // order.
  g.from_key.fill(true);
  vso_geometry_store(g, beam_first, status);
  EXPECT_EQ(geo_record_store_keys(),
            (std::vector<std::string>{"WAVELENGTH", "SAMPLE_DISTANCE", "TILT_ROTATION",
                                      "TILT_ANGLE", "DETECTOR_ROTATION", "X_BEAM_CENTRE",
                                      "Y_BEAM_CENTRE"}));
  EXPECT_EQ(status, st_good_value);
}

TEST(GeometryRecord, LoadKeepsDefaultsAndTellsWhatTheKeysHeld) {
  const std::string out = with_piped_stdin("", [] {
    io_database = IoDatabase{};
    geo_record_set("X_BEAM_CENTRE", 31.5f);
    // A wavelength below 0 is present in the store but cannot be used, which tells apart a key
    // that exists from one whose value was taken.
    geo_record_set("WAVELENGTH", -1.0f);
    VsoGeometry g = vso_geometry_interface_defaults();
    int status = st_good_value;
    st_def_system(status);
    vso_geometry_load(g, status);
    // The results come back as printed text that the test searches. Y has no key and shows its
    // default of 500; the wavelength shows its default too and is not marked as held, because its
    // key was refused.
    std::printf("[x=%g y=%g w=%g held x=%d w=%d status=%d]\n", g.x_beam, g.y_beam,
                g.wavelength, g.from_key[static_cast<int>(VsoGeometryValue::x_beam)] ? 1 : 0,
                g.from_key[static_cast<int>(VsoGeometryValue::wavelength)] ? 1 : 0,
                status == st_good_value ? 0 : 1);
  });
  // A refused key is a warning only: the status printed below still has to be good.
  EXPECT_NE(out.find("WARNING: The wavelength must be above 0 (not -1); the last good value "
                     "is kept"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[x=31.5 y=500 w=1.54e-10 held x=1 w=0 status=0]"), std::string::npos)
      << out;
}

// One value to its own key: the other keys keep their place and value, a
// length that is no length is warned about and not written.
TEST(GeometryRecord, StoreValueWritesOneKeyOnly) {
  using V = VsoGeometryValue;
  struct Case {
    const char* name;
    V value;
    float given;
    std::vector<std::string> order;  // the store afterwards
    bool held;                       // the key holds a value afterwards
    float stored;                    // and this one
    bool warned;
  };
  // Each case starts with WAVELENGTH and then X_BEAM_CENTRE in the store. Writing the wavelength
  // takes its key from the front to the back, giving X_BEAM_CENTRE, WAVELENGTH. A refused value
  // leaves both order and contents alone, so the zero distance creates no key and the negative
  // wavelength leaves 1.0e-10 in place.
  const Case cases[] = {
      {"a distance goes to its key, last", V::sample_distance, 0.25f,
       {"WAVELENGTH", "X_BEAM_CENTRE", "SAMPLE_DISTANCE"}, true, 0.25f, false},
      {"a wavelength moves its key to the end", V::wavelength, 1.5e-10f,
       {"X_BEAM_CENTRE", "WAVELENGTH"}, true, 1.5e-10f, false},
      {"a beam centre may be negative", V::y_beam, -3.5f,
       {"WAVELENGTH", "X_BEAM_CENTRE", "Y_BEAM_CENTRE"}, true, -3.5f, false},
      {"a zero distance is refused", V::sample_distance, 0.0f, {"WAVELENGTH", "X_BEAM_CENTRE"},
       false, 0.0f, true},
      {"a negative wavelength is refused, the key kept", V::wavelength, -1.0e-10f,
       {"WAVELENGTH", "X_BEAM_CENTRE"}, true, 1.0e-10f, true},
  };
  for (const Case& c : cases) {
    float value = 0.0f;
    // Found is 0 when the key exists, so it starts at 1: an inquiry that left it alone would not
    // pass for a held key.
    int found = 1;
    io_database = IoDatabase{};
    geo_record_set("WAVELENGTH", 1.0e-10f);
    geo_record_set("X_BEAM_CENTRE", 10.0f);
    int status = st_good_value;
    // Only the store call is captured, so a warning found in the text belongs to that call and not
    // to the setting up.
    const std::string out =
        capture_stdout([&] { vso_geometry_store_value(c.value, c.given, status); });
    EXPECT_EQ(status, st_good_value) << c.name;
    // The enum value is the index into the key table, so the two must stay in the same order.
    io_inq_rkeyvalue(vso_geometry_keys[static_cast<int>(c.value)], value, found, status);
    EXPECT_EQ(geo_record_store_keys(), c.order) << c.name;
    EXPECT_EQ(found == 0, c.held) << c.name;
    if (c.held) {
      EXPECT_FLOAT_EQ(value, c.stored) << c.name;
    }
    EXPECT_EQ(out.find("WARNING: The ") != std::string::npos, c.warned) << c.name << out;
  }
  // Leaves the global store empty for whichever test runs next.
  io_database = IoDatabase{};
}

// One value from its own key: the other values and the record's notes of
// what the keys held stay as they were; an absent key or one that holds
// no length keeps the value, the second warned about.
TEST(GeometryRecord, LoadValueReadsOneKeyOnly) {
  using V = VsoGeometryValue;
  struct Case {
    const char* name;
    V value;
    float key;  // the key's value, or NaN for none
    float after;
    bool warned;
  };
  // NaN marks a case without a key. It does not compare equal to itself, so the test for it below
  // has to be isnan.
  const float none = std::nanf("");
  const Case cases[] = {
      {"a distance from its key", V::sample_distance, 0.25f, 0.25f, false},
      {"a wavelength from its key", V::wavelength, 1.5e-10f, 1.5e-10f, false},
      {"no key keeps the value", V::sample_distance, none, 0.1f, false},
      {"a zero distance keeps the value", V::sample_distance, 0.0f, 0.1f, true},
      {"a negative wavelength keeps the value", V::wavelength, -1.0e-10f, 1.0e-10f, true},
  };
  for (const Case& c : cases) {
    io_database = IoDatabase{};
    if (!std::isnan(c.key)) geo_record_set(vso_geometry_keys[static_cast<int>(c.value)], c.key);
    // This key differs from the 3.0 put in the record below, so a load that read more than the one
    // key asked for would change x_beam and be noticed.
    geo_record_set("X_BEAM_CENTRE", 10.0f);
    VsoGeometry g;
    g.distance = 0.1f;
    g.wavelength = 1.0e-10f;
    g.x_beam = 3.0f;
    // A full copy, against which every value but the loaded one is compared exactly.
    const VsoGeometry before = g;
    int status = st_good_value;
    const std::string out = capture_stdout([&] { vso_geometry_load_value(g, c.value, status); });
    EXPECT_EQ(status, st_good_value) << c.name;
    EXPECT_FLOAT_EQ(g.value(c.value), c.after) << c.name;
    EXPECT_EQ(g.x_beam, 3.0f) << c.name;
    for (int k = 0; k < vso_geometry_values; ++k) {
      const auto v = static_cast<V>(k);
      if (v != c.value) {
        EXPECT_EQ(g.value(v), before.value(v)) << c.name << " " << k;
      }
      // The notes are compared for the loaded value as well: reading a single key must not mark
      // that value as held or move its point of comparison.
      EXPECT_EQ(g.from_key[k], before.from_key[k]) << c.name << " " << k;
      EXPECT_EQ(g.loaded[k], before.loaded[k]) << c.name << " " << k;
    }
    EXPECT_EQ(out.find("WARNING: The ") != std::string::npos, c.warned) << c.name << out;
  }
  io_database = IoDatabase{};
}

// The adapter and the record leave the same store behind, which loads back whole.
TEST(GeometryRecord, AdaptersAgreeWithTheRecord) {
  io_database = IoDatabase{};
  int status = st_good_value;
  vso_set_geometry(true, 11.0f, 12.0f, 0.25f, 1.2e-10f, 0.1f, 0.02f, 0.3f, status);
  // Copied, because the store is emptied before the record writes its own version.
  const std::vector<IoDatabaseEntry> by_adapter = io_database.entries;
  VsoGeometry g;
  // The record gets its values from the adapter's keys, so the second store is written from what
  // the first one held.
  vso_geometry_load(g, status);
  io_database = IoDatabase{};
  vso_geometry_store_all(g, status);
  // The loop below indexes both lists by one count, so the test has to stop here if the sizes
  // differ.
  ASSERT_EQ(io_database.entries.size(), by_adapter.size());
  for (std::size_t k = 0; k < by_adapter.size(); ++k) {
    EXPECT_EQ(io_database.entries[k].key, by_adapter[k].key);
    EXPECT_EQ(io_database.entries[k].value, by_adapter[k].value);
  }
  // Loaded over a record of other values, the keys give every value back.
  VsoGeometry back;
  // None of the values given above is negative, so a value the load missed would stay at -1 and
  // fail its comparison.
  back.x_beam = back.y_beam = back.distance = back.wavelength = -1.0f;
  back.tilt_rotation = back.tilt_angle = back.detector_rotation = -1.0f;
  vso_geometry_load(back, status);
  EXPECT_TRUE(back.defined);
  EXPECT_EQ(back.x_beam, g.x_beam);
  EXPECT_EQ(back.y_beam, g.y_beam);
  EXPECT_EQ(back.distance, g.distance);
  EXPECT_EQ(back.wavelength, g.wavelength);
  EXPECT_EQ(back.tilt_rotation, g.tilt_rotation);
  EXPECT_EQ(back.tilt_angle, g.tilt_angle);
  EXPECT_EQ(back.detector_rotation, g.detector_rotation);
  // The lines above compare two loads with each other and would agree if both were wrong alike;
  // this one ties the result to the 0.3 given to the adapter.
  EXPECT_FLOAT_EQ(back.detector_rotation, 0.3f);
  EXPECT_EQ(status, st_good_value);
}

TEST(GeometryRecord, ChecksAndKernelValues) {
  int status = st_good_value;
  VsoGeometry g = vso_geometry_interface_defaults();
  g.x_pixel_size = 1.0e-4f;
  g.y_pixel_size = 2.0e-4f;
  EXPECT_TRUE(vso_geometry_check(g, status));
  EXPECT_TRUE(vso_geometry_pixels_usable(g));
  // One pixel size of 0 is enough to make the pair unusable, although the other is still 1.0e-4.
  g.y_pixel_size = 0.0f;
  EXPECT_FALSE(vso_geometry_pixels_usable(g));
  g.distance = 0.0f;
  const std::string out = with_piped_stdin("", [&] {
    // The body has a status of its own, so the failed check does not reach the outer one, which is
    // expected to be good at the end.
    int child_status = st_good_value;
    st_def_system(child_status);
    std::printf("[check=%d]\n", vso_geometry_check(g, child_status) ? 1 : 0);
  });
  EXPECT_NE(out.find("WARNING: The sample to detector distance must be above 0 (not 0)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[check=0]"), std::string::npos) << out;
  // The kernel values are filled even from a record that has just failed its check with a distance
  // of 0; a caller has to check first.
  const auto k = vso_geometry_kernel_values(g);
  EXPECT_EQ(k[0], 1.0e-4f);
  EXPECT_EQ(k[3], g.wavelength);
  EXPECT_EQ(k[4], 500.0f);
  EXPECT_EQ(status, st_good_value);
}

}  // namespace
