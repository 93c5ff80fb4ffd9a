// A written file is the same bytes whatever was written before it in the
// run: every OUTPUT DATA format writes an all-zero image after writing
// another image, and the file equals the one a fresh run writes of the
// all-zero image alone (nothing left over from an earlier table or buffer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

struct Writer {
  const char* item;     // the menu word
  const char* file;     // the name typed; the file compared
  std::string answers;  // after the name (Return takes each default)
  const char* compared = nullptr;  // another file of the output, when not `file`
};

// The output of one format, with its questions answered.
std::string output(const Writer& w, const std::string& name) {
  if (std::string(w.item) == "SPREAD SHEET") return "OUTPUT DATA\nSPREAD SHEET\nYES\n" + name + "\n";
  return "OUTPUT DATA\n" + std::string(w.item) + "\n" + name + "\n" + w.answers;
}

TEST(RepeatedWrites, AFileIsTheSameWhateverWasWrittenBefore) {
  const Writer writers[] = {
      {"3CAM", "z.3cam", "\n\n"},
      {"4-BYTE INTEGERS", "z.bin", "\n\n\n\n\n"},
      {"BINARY (UNFORMATTED)", "z.bin", "\n\n\n\n\n", "z.bin.info"},
      {"BSL FORMAT", "Z12000.BSL", "", "Z12001.BSL"},
      {"ZELOPIN", "z.zel", "\n\n"},
      {"COMPRESSED DIFFRACTION DATA", "z.cdd", ""},
      {"DENZO MAR FORMAT", "z.cor", "\n\n\n\n"},
      {"VENSO STANDARD FORMAT", "z.vso", ""},
      {"GSAS", "z.gsas", "\n\n"},
      {"HUFFMAN", "z.huf", "\n\n"},
      {"\"TARVO\" FORMAT", "z.kdf", ""},
      {"MCA FORMAT", "z.mca", "\n"},
      {"PowderCIF", "z.cif", "\n\n"},
      {"SPREAD SHEET", "z.spr", ""},
      {"TIFF INTEGERS", "z.tif", "\n\n\n"},
  };
  const std::string image = own_format_image(8, "image", [](double x, double y) { return 40 * x + y; });
  const std::string zeros = own_format_image(8, "zeros", [](double, double) { return 0.0; });
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.item);
    const auto run_with = [&](const std::string& commands) {
      VensoRun run;
      run.args = {"-nogr", "-com", "-dim8x8"};
      run.files["image.vso"] = image;
      run.files["zeros.vso"] = zeros;
      run.input = commands + "EXIT\nYES\n";
      return run_venso(run);
    };
    const std::string input_zeros = "INPUT DATA\nVENSO STANDARD FORMAT\nzeros.vso\n";
    const std::string earlier = std::string(w.file).find("Z12") == 0 ? "A12000.BSL" : "earlier.out";
    const VensoResult after = run_with("INPUT DATA\nVENSO STANDARD FORMAT\nimage.vso\n" +
                                       output(w, earlier) + input_zeros + output(w, w.file));
    const VensoResult fresh = run_with(input_zeros + output(w, w.file));
    for (const char* name : {w.file, w.compared}) {
      if (name == nullptr) continue;
      SCOPED_TRACE(name);
      ASSERT_TRUE(fresh.exists(name)) << fresh.out;
      ASSERT_TRUE(after.exists(name)) << after.out;
      EXPECT_EQ(after.file(name), fresh.file(name));
    }
  }
}

}  // namespace
