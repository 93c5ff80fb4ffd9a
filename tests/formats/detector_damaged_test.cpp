// The detector and 1-D readers fed truncated and corrupted files: each
// either reports a failure or returns a size within the arrays, leaves the
// input stream closed and no error position behind a good status, and
// writes nothing outside the arrays (sized exactly,
// so that the sanitizers see a stray write). Questions a damaged header
// raises (a frame number) meet an empty standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "detector_reader_calls.h"
#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

constexpr int xm = 5, ym = 4;

struct Damaged {
  const char* name;
  ReaderCall call;
  std::string file;       // the file handed to the reader
  std::string companion;  // name of a second file the reader opens ("" none)
  std::string valid;      // the valid bytes of the file that is damaged
  bool damage_companion;  // the damaged bytes go to the companion
};

// Runs the reader on one damaged version; a line describing any fault.
std::string check_one(const ScratchDir& dir, const Damaged& d, const std::string& bytes) {
  write_bytes(dir.file(d.damage_companion ? d.companion : d.file), bytes);
  ReaderArrays a(xm, ym);
  int status = good_status();
  std::string fault;
  const int retstat = d.call(dir.file(d.file), a, status);
  if (io_file_in.open) {
    fault = "input stream left open";
    int result = 0;
    fio_fileclosec(fio_input_stream, result);
  }
  // A failure the reader has dealt with leaves no error position behind,
  // or every later command would report it.
  if (status == st_good_value && st_inq_position().find_first_not_of(' ') != std::string::npos)
    fault += " error position kept with a good status: " +
             st_inq_position().substr(0, st_inq_position().find_last_not_of(' ') + 1);
  if (retstat == 0 && status == st_good_value &&
      (a.xnumdat < 1 || a.xnumdat > xm || a.ynumdat < 1 || a.ynumdat > ym))
    fault += " success with a size of " + std::to_string(a.xnumdat) + " x " +
             std::to_string(a.ynumdat);
  return fault;
}

void run_damaged(const ScratchDir& dir, const Damaged& d) {
  const std::string out = with_piped_stdin("", [&] {
    for (std::size_t cut = 0; cut < d.valid.size(); cut += 1 + d.valid.size() / 41) {
      const std::string fault = check_one(dir, d, d.valid.substr(0, cut));
      if (!fault.empty()) std::printf("\n[FAULT cut %zu:%s]\n", cut, fault.c_str());
    }
    const unsigned char patterns[] = {0xFF, 0x00, '9', '}', 0x1a};
    for (std::size_t at = 0; at < d.valid.size(); at += 1 + d.valid.size() / 29)
      for (unsigned char p : patterns) {
        std::string bytes = d.valid;
        bytes[at] = static_cast<char>(p);
        const std::string fault = check_one(dir, d, bytes);
        if (!fault.empty()) std::printf("\n[FAULT byte %zu = %d:%s]\n", at, p, fault.c_str());
      }
    std::printf("\n[DONE]\n");
  });
  EXPECT_EQ(out.find("[FAULT"), std::string::npos) << d.name << out.substr(out.find("[FAULT"), 400);
  EXPECT_NE(out.find("[DONE]"), std::string::npos) << d.name << " did not finish";
}

std::vector<std::uint16_t> ramp(int n) {
  std::vector<std::uint16_t> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i * 997);
  return v;
}

class DamagedDetectorFiles : public testing::TestWithParam<int> {};

TEST_P(DamagedDetectorFiles, FailureOrImageWithinTheArrays) {
  ScratchDir dir;
  std::vector<std::int64_t> bruker_values(6 * 5);
  for (std::size_t i = 0; i < bruker_values.size(); ++i) bruker_values[i] = 3 * i;
  std::vector<std::vector<double>> frames{std::vector<double>(30, 5.0),
                                          std::vector<double>(30, 6.0)};
  const std::string zel = "title\nx\nz\n4\n1 2\n2 3\n3 4\n4 5\n";
  write_bytes(dir.file("b.img"), fixtures::u16s(ramp(30), true));
  write_bytes(dir.file("runhm"), fixtures::gas_memory(16, false, {{1, 2, 3, 4, 5, 6}}, true));
  write_bytes(dir.file("g32hm"), fixtures::gas_memory(32, true, {{1, 2, 3, 4, 5, 6}}, true));
  const std::vector<Damaged> cases = {
      {"ADSC", call_reader<fio_in_adsc>, "a.img", "", fixtures::adsc(6, 5, true, ramp(30), 200),
       false},
      {"Bruker", call_reader<fio_in_bruker>, "f.sfrm", "",
       fixtures::bruker(6, 5, 2, bruker_values, {{99999, 3}, {88888, 29}}), false},
      {"Bruker 4-byte", call_reader<fio_in_bruker>, "f.sfrm", "",
       fixtures::bruker(6, 5, 4, bruker_values, {{99999, 3}}), false},
      {"R-AXIS", call_reader<fio_in_raxis>, "r.osc", "",
       fixtures::raxis(6, 5, 1024, 4.0f, ramp(30), true), false},
      {"BAS-2000 header", call_reader<fio_in_bas2000>, "b.inf", "",
       fixtures::bas_inf("100", "100", 16, 6, 5, 4000, "5"), false},
      {"BAS-2000 pixels", call_reader<fio_in_bas2000>, "b.inf", "b.img",
       fixtures::u16s(ramp(30), true), true},
      {"Princeton", call_reader<fio_in_princeton>, "p.spe", "",
       fixtures::princeton(6, 5, 0, 1, frames), false},
      {"Photometrics", call_reader<fio_in_photometrics>, "c.pmi", "",
       fixtures::photometrics(6, 5, 180, 1, {ramp(30)}), false},
      {"Hamamatsu", call_reader<fio_in_hamamatsu>, "h.img", "",
       fixtures::hamamatsu(6, 5, true, 10, 2, ramp(30)), false},
      {"Hamamatsu older", call_reader<fio_in_hamamatsu>, "h.img", "",
       fixtures::hamamatsu(6, 5, false, 0, 0, ramp(30)), false},
      {"gas header", call_reader<fio_in_gas2d>, "run", "", fixtures::gas_header(16, 3, 2, 1),
       false},
      {"gas memory", call_reader<fio_in_gas2d>, "run", "runhm",
       fixtures::gas_memory(16, false, {{1, 2, 3, 4, 5, 6}}, true), true},
      {"gas 32-bit memory", call_reader<fio_in_gas2d>, "g32", "g32hm",
       fixtures::gas_memory(32, true, {{1, 2, 3, 4, 5, 6}}, true), true},
      {"ZELOPIN", call_zelopin, "z.zel", "", zel, false},
  };
  write_bytes(dir.file("b.inf"), fixtures::bas_inf("100", "100", 16, 6, 5, 4000, "5"));
  write_bytes(dir.file("run"), fixtures::gas_header(16, 3, 2, 1));
  write_bytes(dir.file("g32"), fixtures::gas_header(32, 3, 2, 1));
  {
    const Damaged& d = cases[static_cast<std::size_t>(GetParam())];
    if (d.damage_companion) write_bytes(dir.file(d.file), d.file == "b.inf"
                                                             ? fixtures::bas_inf("100", "100", 16, 6, 5, 4000, "5")
                                                             : read_bytes(dir.file(d.file)));
    run_damaged(dir, d);
    // The valid file is read.
    write_bytes(dir.file(d.damage_companion ? d.companion : d.file), d.valid);
    const std::string out = with_piped_stdin("", [&] {
      ReaderArrays a(xm, ym);
      int status = good_status();
      const int retstat = d.call(dir.file(d.file), a, status);
      std::printf("\n[valid %d %d]\n", retstat, status == st_good_value);
    });
    EXPECT_NE(out.find("[valid 0 1]"), std::string::npos) << d.name << "\n" << out;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, DamagedDetectorFiles, testing::Range(0, 14));

}  // namespace
