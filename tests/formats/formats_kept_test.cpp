// The format commands' kept values: a geometry over-ride read once is kept,
// and the reset restores every first value.
#include "formats/codecs/formats_kept.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "io_menus/image_io.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// Checks that the values the format commands keep between calls can be changed and that
// vso_formats_kept_reset puts the first ones back. The tests work on the single record returned by
// vso_formats_kept, through references that stay valid across the reset, so the same name shows
// the state before and after it. The first test fills the record by way of the settings store and
// fio_override_geometry; the other two mostly write the fields directly.
TEST(FormatsKept, ResetRestoresTheGeometryOverrides) {
  const std::string out = with_piped_stdin("", [] {
    int status = st_good_value;
    st_def_system(status);
    int result = 0;
    io_set_lkeyvalue("OVERRIDE_PIXEL_SIZES", true, result, status);
    io_set_rkeyvalue("DEFAULT_X_PIXEL_SIZE", 1.0e-4f, result, status);
    io_set_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", 2.0e-4f, result, status);
    float x = 0.0f, y = 0.0f;
    // Reads the three keys, hands the sizes back in x and y and stores them in the kept record,
    // which is checked below.
    fio_override_geometry(x, y, status);
    // The keyed values would be read back by the next call: put them back.
    io_set_lkeyvalue("OVERRIDE_PIXEL_SIZES", false, result, status);
    io_set_rkeyvalue("DEFAULT_X_PIXEL_SIZE", 0.0f, result, status);
    io_set_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", 0.0f, result, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_FLOAT_EQ(x, 1.0e-4f);
    EXPECT_FLOAT_EQ(y, 2.0e-4f);
    // A reference, not a copy: the checks after the reset see the restored fields through it.
    const VsoFormatsKept::Overrides& o = vso_formats_kept().geometry_overrides;
    EXPECT_TRUE(o.pixel_sizes);
    EXPECT_FLOAT_EQ(o.default_x, 1.0e-4f);
    vso_formats_kept_reset();
    EXPECT_FALSE(o.pixel_sizes);
    EXPECT_EQ(o.default_x, 0.0f);
    EXPECT_EQ(o.default_y, 0.0f);
  });
  // The size is keyed in metres and reported in microns, so 1.0e-4 appears as 100.000.
  EXPECT_NE(out.find("Over-riding X-pixel size to  100.000 Microns"), std::string::npos) << out;
}

TEST(FormatsKept, ResetRestoresTheFirstNamesAndSettings) {
  VsoFormatsKept& kept = vso_formats_kept();
  kept.own_output_name = "other.vso";
  kept.binary_input.data_type = "REAL (4-BYTE)";
  // Emptying the table shows that the reset gives it back its full size and does not merely clear
  // its entries.
  kept.huffman.lengths.clear();
  kept.tiff_region.xend = 9;
  vso_formats_kept_reset();
  EXPECT_EQ(kept.own_output_name, "venso.vso");
  EXPECT_EQ(kept.binary_input.data_type, "INTEGER (2-BYTE)");
  EXPECT_TRUE(kept.binary_input.first_call);
  EXPECT_EQ(kept.huffman.lengths.size(), static_cast<std::size_t>(fio_huffman_table_size));
  EXPECT_EQ(kept.tiff_region.xend, 0);
  EXPECT_EQ(kept.keyboard_output.format, "VENSO STANDARD FORMAT");
}

TEST(FormatsKept, ResetRestoresTheCodecDialogueSettings) {
  VsoFormatsKept& kept = vso_formats_kept();
  // Called with a value, this function stores it in the kept record, so the reset has to cover it
  // too.
  fio_huffman_piece_bits(4096);
  EXPECT_EQ(kept.huffman_piece_bits, 4096);
  kept.ascii_in.nx = 7;
  kept.ascii_out.file_name = "other.asc";
  kept.bsl.header_name = "B12000.BSL";
  kept.denzo_name = "other.corr";
  // The first value is true, so false is set here to make the restored flag distinguishable.
  kept.denzo_big_endian = false;
  vso_formats_kept_reset();
  EXPECT_EQ(kept.huffman_piece_bits, 0);
  EXPECT_EQ(kept.ascii_in.nx, 30);
  EXPECT_EQ(kept.ascii_out.file_name, "venso.asc");
  EXPECT_EQ(kept.bsl.header_name, "A99000.BSL");
  EXPECT_EQ(kept.denzo_name, "venso.corr");
  EXPECT_TRUE(kept.denzo_big_endian);
}

}  // namespace
