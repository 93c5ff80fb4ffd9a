// Headers that claim an image far larger than the file holds, up to the
// largest sizes their fields can state: every reader refuses them (or reads
// what fits the arrays) at once, without a size product that overflows and
// without a buffer sized from the claim.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "detector_reader_calls.h"
#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "tests/support/piped_stdin.h"

namespace {

// The arrays given to the readers are one column and one row smaller than the 6 x 5 images of the
// fixtures.
constexpr int xm = 5, ym = 4;
// The largest signed 32-bit value. Its square is just under 2^62, so at 4 bytes a value the byte
// count passes the signed 64-bit range.
const std::string top = "2147483647";

std::vector<std::uint16_t> ramp(int n) {
  std::vector<std::uint16_t> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
  return v;
}

// Puts 65535, the most an unsigned 16-bit field can state, in both size fields of a copy of the
// file. Both bytes are 0xFF, so the byte order of the field makes no difference.
std::string with16(std::string bytes, std::size_t at_x, std::size_t at_y) {
  fixtures::put16(bytes, at_x, 0xFFFF, false);
  fixtures::put16(bytes, at_y, 0xFFFF, false);
  return bytes;
}

// Changes the first match only. A text that is not found comes back as it was, so `what` has to
// equal the record exactly for the claim to get into the header.
std::string replaced(std::string text, const std::string& what, const std::string& by) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

int call_tarvo(const std::string& path, ReaderArrays& a, int& status) {
  return call_reader<fio_in_tarvo>(path, a, status);
}

struct Claim {
  const char* name;
  ReaderCall call;
  std::string file;
  std::string bytes;
};

TEST(SizeClaims, HugeHeadersAreRefusedAtOnce) {
  std::vector<std::int64_t> bruker_values(6 * 5, 7);
  std::string raxis = fixtures::raxis(6, 5, 1024, 4.0f, ramp(30), true);
  // Only the two size words are raised; the data behind them stays that of 6 x 5 pixels.
  fixtures::put32(raxis, 768, 0x7FFFFFFF, true);
  fixtures::put32(raxis, 772, 0x7FFFFFFF, true);
  const std::string bruker = fixtures::bruker(6, 5, 2, bruker_values, {});
  const std::vector<Claim> claims = {
      {"ADSC square", call_reader<fio_in_adsc>, "a.img",
       fixtures::adsc(2147483647, 2147483647, true, ramp(30))},
      {"ADSC row", call_reader<fio_in_adsc>, "a.img",
       fixtures::adsc(2147483647, 1, true, ramp(30))},
      {"Bruker", call_reader<fio_in_bruker>, "f.sfrm",
       replaced(replaced(bruker, fixtures::bruker_record("NROWS", "5"),
                         fixtures::bruker_record("NROWS", top)),
                fixtures::bruker_record("NCOLS", "6"), fixtures::bruker_record("NCOLS", top))},
      {"R-AXIS", call_reader<fio_in_raxis>, "r.osc", raxis},
      {"BAS-2000", call_reader<fio_in_bas2000>, "b.inf",
       fixtures::bas_inf("100", "100", 16, 2147483647, 2147483647, 4000, "5")},
      {"Princeton", call_reader<fio_in_princeton>, "p.spe",
       with16(fixtures::princeton(6, 5, 0, 1, {std::vector<double>(30, 5.0)}), 42, 656)},
      {"Photometrics", call_reader<fio_in_photometrics>, "c.pmi",
       with16(fixtures::photometrics(6, 5, 180, 1, {ramp(30)}), 12, 14)},
      {"Hamamatsu", call_reader<fio_in_hamamatsu>, "h.img",
       with16(fixtures::hamamatsu(6, 5, true, 10, 2, ramp(30)), 4, 6)},
      {"Hamamatsu older", call_reader<fio_in_hamamatsu>, "h.img",
       with16(fixtures::hamamatsu(6, 5, false, 0, 0, ramp(30)), 20, 22)},
      {"gas 2-D header", call_reader<fio_in_gas2d>, "run",
       fixtures::gas_header(16, 2147483647, 2147483647, 1)},
      {"TARVO square", call_tarvo, "t.kdf",
       "{\nDataType=FloatValue;Dim_1=2147483647;Dim_2=2147483647;Image=1;}\n" +
           std::string(1500, '\0')},
  };
  ScratchDir dir;
  // The companions the header files name: a few pixels only.
  write_bytes(dir.file("b.img"), fixtures::u16s(ramp(30), true));
  // The companion's name follows from the header's, b.inf with b.img and run with runhm, so the
  // two have to be renamed together.
  write_bytes(dir.file("runhm"), fixtures::gas_memory(16, false, {{1, 2, 3, 4, 5, 6}}, true));
  for (const Claim& c : claims) {
    SCOPED_TRACE(c.name);
    write_bytes(dir.file(c.file), c.bytes);
    // The input is empty, so a reader that asks a question meets its end instead of waiting.
    const std::string out = with_piped_stdin("", [&] {
      ReaderArrays a(xm, ym);
      int status = good_status();
      const int retstat = c.call(dir.file(c.file), a, status);
      const bool success = retstat == 0 && status == st_good_value;
      const bool inside = a.xnumdat >= 1 && a.xnumdat <= xm && a.ynumdat >= 1 && a.ynumdat <= ym;
      // A refusal counts as kept, and so does a success whose size lies within 5 x 4; a success
      // with xnumdat 6 would print "outside". The open flag is printed before the clean-up below,
      // so a stream left open shows.
      std::printf("\n[%s open=%d]\n", !success || inside ? "kept" : "outside", io_file_in.open);
      // Input has a single stream: left open, it would make the next row's open fail.
      if (io_file_in.open) {
        int closed = 0;
        fio_fileclosec(fio_input_stream, closed);
      }
    });
    EXPECT_NE(out.find("[kept open=0]"), std::string::npos) << out;
  }
}

}  // namespace
