// The judgement automatic input makes of its next file, on arbitrary
// sequences of looks: the first byte sets the rules (watched or not), and
// each five bytes after it are one look (what it saw, how much later, a
// change or not, a report, a later member, a refusal by the reader). Checked
// against what the judgement promises: nothing is read that cannot be tried
// or that the reader refused as it stands; in a watched folder nothing
// changed since the watch is read before its writer closed it unless it has
// stood unchanged for the steady time; nothing is skipped while no later
// member exists; every reason is one of the known ones.
#include <cstdint>
#include <cstring>
#include <string>

#include "series/auto_input_poll.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  VsoPollRules rules;
  rules.steady = 10.0;
  rules.settle = 2.0;
  rules.watched = (data[0] & 1) != 0;
  VsoNextState state;
  VsoNextLook last;
  bool have_last = false, refused = false;
  long long refused_size = 0, refused_changed = 0;
  double now = 1000.0, changed = 990.0;
  long long file_size = 0;
  for (std::size_t at = 1; at + 5 <= size; at += 5) {
    const std::uint8_t* b = data + at;
    VsoNextLook look;
    now += 0.05 * b[0];
    const int kind = b[1] % 4;
    if (b[1] & 4) {
      changed = now - 0.01 * (b[1] >> 3);
      file_size = b[2] % 3 == 0 ? 0 : b[2] * 37;
    }
    look.kind = kind == 0   ? VsoNextLook::Kind::missing
                : kind == 1 ? VsoNextLook::Kind::other
                            : VsoNextLook::Kind::regular;
    look.size = look.kind == VsoNextLook::Kind::missing ? -1 : file_size;
    look.changed = look.kind == VsoNextLook::Kind::missing
                       ? 0
                       : static_cast<long long>(changed * 1.0e3) * 1000000LL;
    look.age = look.kind == VsoNextLook::Kind::missing ? 0.0 : now - 1.0e-9 * look.changed;
    look.now = now;
    look.closed = (b[3] & 1) != 0;
    look.before_watch = (b[3] & 2) != 0;
    const bool wants = vso_poll_wants_later(look, state, rules);
    look.later = wants && (b[3] & 4) != 0;
    look.later_age = 0.1 * (b[3] >> 3);
    const bool same = have_last && last.kind == look.kind && last.size == look.size &&
                      last.changed == look.changed;
    const bool refused_now = refused && look.kind == VsoNextLook::Kind::regular &&
                             look.size == refused_size && look.changed == refused_changed;
    const VsoPollDecision d = vso_poll_next(look, rules, state);
    using Action = VsoPollDecision::Action;
    if (d.action == Action::read) {
      if (look.kind != VsoNextLook::Kind::regular || look.size <= 0 || refused_now)
        __builtin_trap();
      if (rules.watched && !look.before_watch && !look.closed &&
          !(same && look.age > rules.steady))
        __builtin_trap();
      if (!d.why.empty()) __builtin_trap();
    }
    if (d.action == Action::skip) {
      if (!look.later) __builtin_trap();
      static const char* const reasons[] = {"not found", "not a regular file", "empty",
                                            "unchanged and still unreadable", "still changing"};
      bool known = false;
      for (const char* r : reasons) known = known || d.why == r;
      if (!known) __builtin_trap();
      // A skipped file is done with: the next name starts afresh.
      state = VsoNextState{};
      have_last = refused = false;
      continue;
    }
    if (d.action == Action::read && (b[4] & 1) != 0) {
      vso_poll_refused(look, state);
      refused = true;
      refused_size = look.size;
      refused_changed = look.changed;
    } else if (d.action == Action::read) {
      state = VsoNextState{};
      have_last = refused = false;
      continue;
    }
    if (refused && !refused_now && !(d.action == Action::read)) refused = false;
    last = look;
    have_last = true;
  }
  return 0;
}
