#include "services/runtime_options.h"

#include "services/status.h"

namespace {
std::vector<std::string>& program_args() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

void io_set_args(int argc, char** argv) {
  program_args().assign(argv, argv + argc);
}

void io_getargs(int max_slots, int length, int& count, std::vector<std::string>& args,
                int& status) {
  if (st_bad("Subroutine IO_GETARGS V0.6", status)) return;
  if (max_slots < 1) {
    st_set(st_mod_io + st_argcode(st_kind_dimension, 1), "Subroutine IO_GETARGS V0.6", status);
    return;
  }
  const std::vector<std::string>& all = program_args();
  count = static_cast<int>(all.size());
  args.clear();
  for (int i = 0; i < count && i < max_slots; ++i)
    args.push_back(all[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(length)));
}

// PENDING: typed variables, the start-up macro and command input from
// standard input are not built yet; no option is applied.
void io_mset_options(int& status) { st_bad("Subroutine IO_MSET_OPTIONS V0.7", status); }
