// The check a series command makes of its members' output names before it
// saves one file per member, on arbitrary folders: the first byte gives the
// count of members (2 to 4), the next the extension (up to four letters of
// "dat.vsoDAT" and "."), and each pair after that lays a link at one
// output's name, to a member, to another output's name (whether or not it
// exists), to a link, or to a file outside the series, or a hard link of a
// member. When the check lets the run go, writing every output in turn, each
// with a text of its own, must change no member and leave each output
// holding its own text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "series/file_series.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, emptied before every input and removed at
// exit.
struct OutputFolder {
  fs::path path;
  OutputFolder() {
    const char* dir = std::getenv("TMPDIR");
    std::string name =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/venso_outputs_XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path = name;
  }
  ~OutputFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void empty() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path, ec)) fs::remove_all(entry.path(), ec);
  }
};

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const OutputFolder folder;
  folder.empty();
  fuzz_no_answers();
  const int n = 2 + data[0] % 3;
  static constexpr char letters[] = "dat.vsoDAT";
  std::string extension;
  for (int i = 0; i < (data[1] & 3) + 1; ++i)
    extension += letters[(data[1] >> (2 + i)) % (sizeof letters - 1)];

  VsoSeriesDefinition series;
  series.result = 0;
  series.prefix = (folder.path / "run_").string();
  series.start = 1;
  series.end = n;
  series.variable_width = true;
  series.extension = ".vso";
  series.first_file = series.prefix + "1.vso";
  series.last_file = series.prefix + std::to_string(n) + ".vso";
  std::vector<fs::path> members, outputs;
  for (int k = 1; k <= n; ++k) {
    members.push_back(series.prefix + std::to_string(k) + ".vso");
    std::ofstream(members.back(), std::ios::binary) << "member " << k;
    outputs.push_back(vso_fs_output_name(series, members.back().string(), extension));
  }
  const fs::path outside = folder.path / "outside.txt";
  std::ofstream(outside) << "outside";

  std::error_code ec;
  for (std::size_t at = 2; at + 1 < size && at < 12; at += 2) {
    const fs::path& at_name = outputs[data[at] % n];
    const int what = data[at + 1] % 6, which = (data[at + 1] / 6) % n;
    if (fs::exists(fs::symlink_status(at_name, ec))) continue;
    switch (what) {
      case 0: fs::create_symlink(members[which].filename(), at_name, ec); break;
      case 1: fs::create_symlink(outputs[which].filename(), at_name, ec); break;
      case 2: fs::create_symlink(outside, at_name, ec); break;
      case 3: fs::create_hard_link(members[which], at_name, ec); break;
      case 4: fs::create_symlink(folder.path / "elsewhere" / "x", at_name, ec); break;
      default: std::ofstream(at_name) << "old"; break;
    }
  }

  int status = fuzz_good_status();
  const bool collide = vso_fs_outputs_collide(series, extension, status);
  if (status != st_good_value) __builtin_trap();
  if (collide) return 0;
  // The run would go on: write each output as a writer would (through its
  // links, creating their targets).
  std::vector<std::string> written(outputs.size());
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    written[k] = "output " + std::to_string(k);
    std::ofstream out(outputs[k], std::ios::binary);
    // A link into a folder that does not exist cannot be written: no output
    // then, which loses nothing.
    if (!out) {
      written[k].clear();
      continue;
    }
    out << written[k];
  }
  for (int k = 1; k <= n; ++k)
    if (contents(members[k - 1]) != "member " + std::to_string(k)) __builtin_trap();
  for (std::size_t k = 0; k < outputs.size(); ++k)
    if (!written[k].empty() && contents(outputs[k]) != written[k]) __builtin_trap();
  return 0;
}
