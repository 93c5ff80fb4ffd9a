// "COMPRESSED DIFFRACTION DATA": the nibble codes of the writer, files of a
// generator in the test read back, and refusals. Writer and reader ask for
// the file name, so each runs in a child fed with the answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "image_plate_fixtures.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "tests/support/piped_stdin.h"

namespace {

// Writes nx x ny values through fio_out_cdd; the child's output.
std::string write_cdd(const std::string& path, int nx, int ny, const std::vector<float>& values) {
  // The values go in with the call, but the child cannot hand variables back, so the status is
  // printed and the caller searches for it in the text.
  return with_piped_stdin(path + "\n", [&] {
    int status = good_status();
    fio_out_cdd({.xmaxdat = nx, .ymaxdat = ny, .xendelm = nx, .yendelm = ny,
                 .data = values.data(), .title = "title"},
                status);
    std::printf("[status=%d]\n", status == st_good_value ? 0 : status);
  });
}

struct CddRead {
  // A size of -1 after the call means that the child printed no result line, which differs from
  // the 0 a refusing reader sets.
  int xnumdat = -1, ynumdat = -1, status = 0;
  std::vector<float> data;
  std::string out;
};

// Reads the file into xm x ym arrays; the values come back through the
// child's output.
CddRead read_cdd(const std::string& path, int xm, int ym) {
  CddRead r;
  r.out = with_piped_stdin(path + "\n", [&] {
    int status = good_status();
    std::vector<float> x(xm), y(ym), data(static_cast<std::size_t>(xm) * ym, -1.0f),
        variances(data.size());
    VsoDataSet set = array_set(xm, ym, x.data(), y.data(), data.data(), variances.data());
    // The sizes start at 99, so a 0 in the result was put there by the reader.
    set.xnumdat = set.ynumdat = 99;
    fio_in_cdd(set, status);
    const int nx = set.xnumdat, ny = set.ynumdat;
    const std::string& title = set.title;
    std::printf("[result %d %d %d]", nx, ny, status == st_good_value ? 0 : status);
    // Nine significant digits are enough for a float to survive the way through text unchanged.
    for (float v : data) std::printf(" %.9g", static_cast<double>(v));
    std::printf("\n[title=%s variances=%s]\n", title.c_str(),
                variances == data ? "same" : "differ");
  });
  const std::size_t at = r.out.find("[result ");
  if (at == std::string::npos) return r;
  // Skips the 8 characters of "[result ", so that the three numbers come next.
  std::istringstream in(r.out.substr(at + 8));
  in >> r.xnumdat >> r.ynumdat >> r.status;
  // The closing bracket has to go, or reading the first pixel as a number would fail, and with it
  // the rest.
  in.ignore(1, ']');
  r.data.resize(static_cast<std::size_t>(xm) * ym);
  for (float& v : r.data) in >> v;
  return r;
}

// The nibbles of the stream after the 67-byte header, low half first.
std::vector<int> nibbles(const std::string& file, std::size_t count) {
  std::vector<int> n;
  // The 67 bytes are 63 characters of text and the first pixel as a 4-byte integer.
  for (std::size_t i = 67; n.size() < count && i < file.size(); ++i) {
    n.push_back(static_cast<unsigned char>(file[i]) & 15);
    n.push_back(static_cast<unsigned char>(file[i]) >> 4);
  }
  // Drops the surplus half of a last byte when count is odd. A file that ends early is filled up
  // with zeros here.
  n.resize(count);
  return n;
}

// A nibble holds a sign in its top bit and a size of 1 to 7 below it, so +2 is 2 and -1 is 9. The
// first code is 0 because the first pixel is already in the header.
TEST(CompressedDiffractionData, DifferencesCodeAsTheirNibbles) {
  struct Case {
    const char* name;
    std::vector<float> row;
    std::vector<int> nibbles;
  } cases[] = {
      {"small steps", {10, 12, 11, 11}, {0, 2, 9, 0}},
      {"+8", {0, 8}, {0, 8, 1}},
      {"-8", {0, -8}, {0, 8, 9}},
      {"+21", {0, 21}, {0, 8, 8, 7}},
      {"+22", {0, 22}, {0, 8, 8, 8, 1, 0}},
      {"-148", {0, -148}, {0, 8, 8, 8, 15, 15}},
      {"+149", {0, 149}, {0, 8, 8, 8, 0, 8, 1, 0, 0, 0}},
      {"-32915", {0, -32915}, {0, 8, 8, 8, 0, 8, 15, 15, 15, 15}},
      {"pixels rounded before their difference", {0.4f, 0.8f, 1.2f, 1.6f}, {0, 1, 0, 1}},
  };
  ScratchDir dir;
  // The value 8, a minus sign with size 0, means that the step is larger and continues one level
  // up, where sizes count on from the previous limit. So +8 is 8, 1 (7 + 1) and +21 is 8, 8, 7 (14
  // + 7). After three 8s a byte follows: -148 is FF, or -(21 + 127). Byte 80 leads on to 16 bits:
  // +149 is 148 + 1 and -32915 is -(148 + 32767).
  for (const Case& c : cases) {
    const int nx = static_cast<int>(c.row.size());
    const std::string out = write_cdd(dir.file("n.cdd"), nx, 1, c.row);
    ASSERT_NE(out.find("[status=0]"), std::string::npos) << c.name << out;
    const std::string file = read_bytes(dir.file("n.cdd"));
    EXPECT_EQ(file.size() % 512, 0u) << c.name;
    EXPECT_EQ(nibbles(file, c.nibbles.size()), c.nibbles) << c.name;
  }
  // The file is left from the last case. Its pixels round to 0, 1, 1, 2, which gives the steps 0,
  // 1, 0, 1, while each raw difference of 0.4 would have rounded to 0.
  const std::string file = read_bytes(dir.file("n.cdd"));
  EXPECT_EQ(file.substr(0, 63), "CDD V01.00A X NUMBER =       4; Y NUMBER =       1; DATA (C1) =");
  EXPECT_EQ(file.substr(63, 4), std::string("\0\0\0\0", 4));  // round(0.4)
}

TEST(CompressedDiffractionData, GeneratedFilesRead) {
  ScratchDir dir;
  std::mt19937 random(9);
  const int nx = 19, ny = 7;
  std::vector<int> pixels(static_cast<std::size_t>(nx) * ny);
  // The steps sit at or near the limits of the code lengths, such as 21 and -22 or -148 and 149,
  // and end with the largest size that has a code.
  const int steps[] = {0, 3, -7, 8, -14, 15, 21, -22, 100, -148, 149, 5000, -32915};
  // Each pixel a step from the pixel that predicts it.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // A pixel is predicted by its left neighbour, and the first pixel of a row by the first one
      // of the row above. The starting value 40000 is more than a signed 16-bit number holds.
      const int before = i > 0 ? pixels[static_cast<std::size_t>(j) * nx + i - 1]
                         : j > 0 ? pixels[static_cast<std::size_t>(j - 1) * nx] : 40000;
      pixels[static_cast<std::size_t>(j) * nx + i] = before + steps[random() % 13];
    }
  write_bytes(dir.file("gen.cdd"), generated_cdd(nx, ny, pixels));
  const CddRead r = read_cdd(dir.file("gen.cdd"), nx, ny);
  ASSERT_EQ(r.xnumdat, nx) << r.out.substr(0, 300);
  // 133 pixels with steps of at most 32915 stay below 2^24 in size, so each value is exact as a
  // float.
  std::vector<float> expected(pixels.begin(), pixels.end());
  EXPECT_EQ(r.data, expected);
}

TEST(CompressedDiffractionData, TheHeaderOfALargeImage) {
  ScratchDir dir;
  write_cdd(dir.file("h.cdd"), 2048, 2, std::vector<float>(4096, 7.0f));
  const std::string file = read_bytes(dir.file("h.cdd"));
  EXPECT_EQ(file.substr(0, 63), "CDD V01.00A X NUMBER =    2048; Y NUMBER =       2; DATA (C1) =");
  // The first pixel is stored low byte first.
  EXPECT_EQ(file.substr(63, 4), std::string("\7\0\0\0", 4));
}

TEST(CompressedDiffractionData, IntegerImagesComeBackExactly) {
  ScratchDir dir;
  std::mt19937 random(5);
  const int nx = 41, ny = 17;
  std::vector<float> image(static_cast<std::size_t>(nx) * ny);
  for (float& v : image) {
    const int kind = static_cast<int>(random() % 10);
    // Most pixels lie within 15 of each other and need one to three nibbles, while the rest make
    // larger jumps. No value reaches 30000, so each step stays below the limit of 32915.
    v = static_cast<float>(kind < 6 ? 1000 + random() % 15 : kind < 9 ? random() % 300 : random() % 30000);
  }
  write_cdd(dir.file("r.cdd"), nx, ny, image);
  const CddRead r = read_cdd(dir.file("r.cdd"), nx, ny);
  ASSERT_EQ(r.xnumdat, nx) << r.out.substr(0, 400);
  EXPECT_EQ(r.ynumdat, ny);
  EXPECT_EQ(r.data, image);
  EXPECT_NE(r.out.find("INFO: Size of image =       41 times       17 pixels"), std::string::npos);
  // The title becomes the name of the file, and the variances are set equal to the pixels.
  EXPECT_NE(r.out.find("[title=" + dir.file("r.cdd") + " variances=same]"), std::string::npos);

  // Arrays smaller than the image: the top-left part.
  const CddRead part = read_cdd(dir.file("r.cdd"), 20, 9);
  ASSERT_EQ(part.xnumdat, 20);
  EXPECT_EQ(part.ynumdat, 9);
  // Counting the mismatches gives one failure instead of up to 180. The two arrays have different
  // row lengths, 20 and 41.
  int wrong = 0;
  for (int j = 0; j < 9; ++j)
    for (int i = 0; i < 20; ++i)
      wrong += part.data[static_cast<std::size_t>(j) * 20 + i] != image[static_cast<std::size_t>(j) * nx + i];
  EXPECT_EQ(wrong, 0);
}

TEST(CompressedDiffractionData, RoundingErrorsDoNotAddUp) {
  // A ramp of 0.4 per pixel comes back as the rounded ramp, not as zeros.
  ScratchDir dir;
  std::vector<float> ramp(30);
  // Neighbours differ by 0.4, which would round to a step of 0 throughout. Rounding the pixels
  // first keeps the error of each at half a unit or less, however long the row is.
  for (int i = 0; i < 30; ++i) ramp[static_cast<std::size_t>(i)] = 0.4f * static_cast<float>(i);
  write_cdd(dir.file("ramp.cdd"), 30, 1, ramp);
  const CddRead r = read_cdd(dir.file("ramp.cdd"), 30, 1);
  ASSERT_EQ(r.xnumdat, 30);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(r.data[static_cast<std::size_t>(i)], std::round(0.4f * static_cast<float>(i))) << i;
}

// The largest step with a code is 21 + 127 + 32767 = 32915. Steps of 40000 and 65535 fail for that
// reason, while 70000 and the NaN are refused as values before their step matters.
TEST(CompressedDiffractionData, DifferencesWithoutACodeRefuseTheImage) {
  struct Case {
    const char* name;
    std::vector<float> row;
    const char* message;
  } cases[] = {
      {"70000 beside 0", {0, 70000}, "ERROR: This value is too large to be stored"},
      {"65535 beside 0", {0, 65535}, "ERROR: NOT IMPLEMENTED"},
      {"a step of 40000", {0, 40000}, "ERROR: NOT IMPLEMENTED"},
      {"not a number", {0, std::nanf("")}, "ERROR: This value is too large to be stored"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // The older file is put back before each case, since a refused image must leave an existing
    // file of that name as it was.
    write_bytes(dir.file("old.cdd"), "an older file of the same name");
    const std::string out = write_cdd(dir.file("old.cdd"), 2, 1, c.row);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << out;
    EXPECT_EQ(out.find("[status=0]"), std::string::npos) << c.name;
    EXPECT_EQ(read_bytes(dir.file("old.cdd")), "an older file of the same name") << c.name;
  }
}

TEST(CompressedDiffractionData, DamagedFilesReadNothing) {
  ScratchDir dir;
  std::vector<float> image(24 * 10);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<float>((i * 37) % 500);
  write_cdd(dir.file("g.cdd"), 24, 10, image);
  const std::string good = read_bytes(dir.file("g.cdd"));
  std::string no_size = good;
  // The new text is as long as the old, so the rest of the header keeps its place, and the
  // identifier in front stays intact. Only the size becomes unreadable.
  no_size.replace(11, 10, "X NUMBER ?");
  // Read low half first, these bytes are 8, 8, 8, then byte 80, then the 16-bit value 8000. That
  // is a minus sign with size 0 at the last level, where no longer code exists to continue with.
  std::string undefined = good.substr(0, 67) + std::string("\x88\x08\x08\x00\x08", 5);
  // Filled to a whole record, so that the file is refused for its code and not for being short.
  undefined.resize(512, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"not this format", "TIFF or something else", "is not a \"Compressed Diffraction Data\" file"},
      {"empty", "", "is not a \"Compressed Diffraction Data\" file"},
      {"no X NUMBER", no_size, "WARNING: The file header gives no valid image size"},
      {"header alone", good.substr(0, 67), "cut short"},
      {"cut inside the codes", good.substr(0, 140), "cut short"},
      {"the undefined escape", undefined, "ERROR: NOT IMPLEMENTED"},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("d.cdd"), c.bytes);
    const CddRead r = read_cdd(dir.file("d.cdd"), 24, 10);
    // The sizes were preset to 99 in the child, so 0 shows that the reader reset them on refusal.
    EXPECT_EQ(r.xnumdat, 0) << c.name << r.out.substr(0, 300);
    EXPECT_EQ(r.ynumdat, 0) << c.name;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << r.out.substr(0, 300);
  }
}

}  // namespace
