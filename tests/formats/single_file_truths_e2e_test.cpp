// What the single-file readers and writers say is what they do, driven
// through the venso binary: a writer's offered name is never a file the run
// read and says when it exists; HUFFMAN counts the values it could not
// store; a 1-D text file without the column asked for, or cut inside its
// last line, is refused and the earlier image kept; NEW MAR CODE after a
// missing file does not call the kept image undefined; a TIFF of several
// pages says which one it read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/tiff_image.h"

namespace {

// One run of the program: the files it starts with, the lines typed to it, and what its output,
// exit code and files must show afterwards.
struct TruthCase {
  const char* what;
  std::map<std::string, std::string> files;
  // An empty line accepts the offered default, which is how the file name cases take the name the
  // program proposes.
  std::string input;
  std::vector<std::string> expect;  // in this order
  std::vector<std::string> absent;
  // 1 in the cases where an input is refused, even though the run goes on to its normal EXIT; 0 in
  // the others.
  int exit_code;
  // Each name must also be a key of files, since the starting content is looked up there with at,
  // which throws for an unknown name.
  std::vector<std::string> unchanged;  // files the run must leave as they were
  // Checked only for existence, not for content.
  std::vector<std::string> written;
};

// A TIFF of two pages: the first image's directory copied after the file
// and chained to it.
std::string truth_two_pages() {
  std::string t = tiff_image(4, 3, TiffPixels::u16, [](int i, int j) { return i + 10 * j; });
  // Relies on the layout tiff_image produces: little-endian, with the directory right after the
  // 8-byte header. Only the low byte of the 2-byte entry count is read, which is enough below 256
  // entries.
  const std::size_t ifd = 8, entries = static_cast<unsigned char>(t[ifd]);
  // A directory is a 2-byte count, 12 bytes for each entry and a 4-byte offset of the next
  // directory. With 10 entries that offset would be at 8 + 2 + 120 = 130.
  const std::size_t next_at = ifd + 2 + 12 * entries;
  // Takes the count, the entries and the next offset. Offsets in a TIFF count from the start of
  // the file, so the copied entries still point at the first page's pixels and both pages share
  // them.
  std::string copy = t.substr(ifd, next_at + 4 - ifd);
  // TIFF directories must begin at an even offset, so the padding has to come before the position
  // is taken.
  if (t.size() % 2 != 0) t.push_back('\0');
  const auto at = static_cast<std::uint32_t>(t.size());
  // Links the first directory to the copy, low byte first to match the file's byte order.
  for (int b = 0; b < 4; ++b) t[next_at + b] = static_cast<char>(at >> (8 * b));
  // A next offset of zero ends the chain; without it the page count would depend on what the
  // copied field held.
  for (int b = 0; b < 4; ++b) copy[copy.size() - 4 + b] = '\0';
  return t + copy;
}

TEST(SingleFileTruths, EachReaderAndWriterDoesWhatItSays) {
  const std::string image = own_format_image(4, "earlier", [](double x, double) { return x; });
  // Gives the run an image before the input under test, so that a refused input has something to
  // leave in place.
  const std::string earlier = "INPUT DATA\nVENSO\nearlier.vso\n";
  // Stores the current image after the input under test and then leaves the program. Cases whose
  // input succeeds list kept.vso under written.
  const std::string keep = "OUTPUT DATA\nVENSO\nkept.vso\nEXIT\nYES\n";
  // Inputs in the naming cases are in the program's own format whatever their extension, so
  // venso.cdd can be read as VENSO and still clash with the name the CDD writer would offer. In
  // the BSL case only A99001.BSL is read, but the header name A99000.BSL has to be passed over too
  // because the two belong together. The HUFFMAN count of 16 is every pixel of a 4 by 4 image
  // lowered by 2.
  const TruthCase cases[] = {
      {"CDD offers no name of a file the run read",
       {{"earlier.vso", image}, {"venso.cdd", image}},
       "INPUT DATA\nVENSO\nvenso.cdd\nOUTPUT DATA\nCOMPRESSED DIFFRACTION DATA\n\nEXIT\nYES\n",
       {"OUTPUT FILE NAME [venso_out.cdd]:"},
       {},
       0,
       {"venso.cdd"},
       {"venso_out.cdd"}},
      {"HUFFMAN offers no name of a file the run read",
       {{"test.huf", image}},
       "INPUT DATA\nVENSO\ntest.huf\nOUTPUT DATA\nHUFFMAN\n\n1\n0\nEXIT\nYES\n",
       {"OUTPUT FILE NAME [test_out.huf]:"},
       {},
       0,
       {"test.huf"},
       {"test_out.huf"}},
      {"BSL offers a header whose data file is no input either",
       {{"A99000.BSL", image}, {"A99001.BSL", image}},
       "INPUT DATA\nVENSO\nA99001.BSL\nOUTPUT DATA\nBSL FORMAT\n\nEXIT\nYES\n",
       {"FILE NAME [A98000.BSL]:"},
       {},
       0,
       {"A99000.BSL", "A99001.BSL"},
       {"A98000.BSL", "A98001.BSL"}},
      {"a name offered that exists is said to be replaced",
       {{"earlier.vso", image}, {"test.huf", "old"}},
       earlier + "OUTPUT DATA\nHUFFMAN\n\n1\n0\nEXIT\nYES\n",
       {"NOTE: test.huf exists and is replaced if it is kept", "OUTPUT FILE NAME [test.huf]:"},
       {},
       0,
       {},
       {}},
      {"a name offered that does not exist is offered without a note",
       {{"earlier.vso", image}},
       earlier + "OUTPUT DATA\nCOMPRESSED DIFFRACTION DATA\n\nEXIT\nYES\n",
       {"OUTPUT FILE NAME [venso.cdd]:"},
       {"NOTE: venso.cdd exists"},
       0,
       {},
       {"venso.cdd"}},
      {"HUFFMAN counts the negative values it writes as 0",
       {},
       "CREATE DATA\n4\n4\nCADD\n-2\nOUTPUT DATA\nHUFFMAN\nneg.huf\n1\n0\nEXIT\nYES\n",
       {"WARNING: 16 negative values written as 0 (the format holds no values below 0)"},
       {},
       0,
       {},
       {"neg.huf"}},
      {"HUFFMAN of values it can hold says nothing of them",
       {},
       "CREATE DATA\n4\n4\nCADD\n2\nOUTPUT DATA\nHUFFMAN\npos.huf\n1\n0\nEXIT\nYES\n",
       {"MODE OF OPERATION"},
       {"negative values written", "values above 65535"},
       0,
       {},
       {"pos.huf"}},
      {"a 1-D text file cut inside its last number",
       {{"earlier.vso", image}, {"cut.txt", "1 10\n2 20\n3 152"}},
       earlier + "INPUT DATA\n1-D ASCII FREE FORMAT\ncut.txt\nVERTICAL COLUMNS\n0\n0\n0\n1\n2\n" + keep,
       {"WARNING: The last line of the file has no line end: the file may be cut short"},
       {"X/Y coordinates per data-set have been found",
        "WARNING: The failed input overwrote the data"},
       1,
       {},
       {}},
      {"a Y column that is not in the file",
       {{"earlier.vso", image}, {"two.txt", "1 10\n2 20\n3 30\n"}},
       earlier + "INPUT DATA\n1-D ASCII FREE FORMAT\ntwo.txt\nVERTICAL COLUMNS\n0\n0\n0\n1\n9\n" + keep,
       {"WARNING: The file has no column 9 (its lines hold at most 2): no data input"},
       {"WARNING: The failed input overwrote the data", "could not be found (set to zero)"},
       1,
       {},
       {}},
      {"a whole 1-D text file is read",
       {{"earlier.vso", image}, {"two.txt", "1 10\n2 20\n3 30\n"}},
       earlier + "INPUT DATA\n1-D ASCII FREE FORMAT\ntwo.txt\nVERTICAL COLUMNS\n0\n0\n0\n1\n2\n" + keep,
       {"INFO:    3 X/Y coordinates per data-set have been found"},
       {"no data input"},
       0,
       {},
       {"kept.vso"}},
      {"NEW MAR CODE after a missing file",
       {{"earlier.vso", image}},
       earlier + "INPUT DATA\nNEW MAR CODE\nmissing.mar\n" + keep,
       {"WARNING: Problem in opening file (no data input):", "missing.mar"},
       {"data is not defined", "WARNING: The failed input overwrote the data"},
       1,
       {},
       {}},
      {"a TIFF of two pages",
       {{"two.tif", truth_two_pages()}},
       "INPUT DATA\nTIFF\ntwo.tif\n\n\n\n\n\n\n" + keep,
       {"INFO: The file holds 2 images (pages): page 1 of 2 is input"},
       {},
       0,
       {},
       {"kept.vso"}},
      {"a TIFF of one page says nothing of pages",
       {{"one.tif", tiff_image(4, 3, TiffPixels::u16, [](int i, int) { return i; })}},
       "INPUT DATA\nTIFF\none.tif\n\n\n\n\n\n\n" + keep,
       {"INFO: Full image size =         4 *         3 pixels"},
       {"(pages)"},
       0,
       {},
       {"kept.vso"}},
  };
  for (const TruthCase& c : cases) {
    SCOPED_TRACE(c.what);
    VensoRun run;
    run.args = {"-nogr", "-dim16x16", "-com"};
    run.files = c.files;
    run.input = c.input;
    const VensoResult r = run_venso(run);
    // The program's output is attached to the failure, as the exit code alone does not tell which
    // step went wrong.
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    // The result must equal the number of texts, so one that is missing or comes out of order
    // fails the case.
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    // Catches a message that contradicts the expected one, such as a warning that the kept image
    // was overwritten.
    for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    // Compares whole contents, so an input that was replaced by an output of the same name is
    // noticed.
    for (const std::string& name : c.unchanged) EXPECT_EQ(r.file(name), run.files.at(name)) << name;
    for (const std::string& name : c.written) EXPECT_TRUE(r.exists(name)) << name << "\n" << r.out;
  }
}

}  // namespace
