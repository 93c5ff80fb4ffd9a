// The judgement of the next file of automatic input, look by look.
#include "series/auto_input_poll.h"

namespace {

// How many steady times a next file that keeps changing may hold the run
// once a later member exists.
constexpr double changing_limit = 3.0;

bool cannot_be_tried(const VsoNextLook& look) {
  return look.kind != VsoNextLook::Kind::regular || look.size <= 0;
}

bool refused_as_it_stands(const VsoNextLook& look, const VsoNextState& state) {
  return state.refused && look.kind == VsoNextLook::Kind::regular &&
         look.size == state.refused_size && look.changed == state.refused_changed;
}

const char* hole_reason(const VsoNextLook& look) {
  switch (look.kind) {
    case VsoNextLook::Kind::missing:
      return "not found";
    case VsoNextLook::Kind::other:
      return "not a regular file";
    case VsoNextLook::Kind::regular:
      break;
  }
  return "empty";
}

}  // namespace

bool vso_poll_wants_later(const VsoNextLook& look, const VsoNextState& state,
                          const VsoPollRules& rules) {
  if (cannot_be_tried(look) || refused_as_it_stands(look, state)) return true;
  return state.seen && look.now - state.first_look > changing_limit * rules.steady;
}

VsoPollDecision vso_poll_next(const VsoNextLook& look, const VsoPollRules& rules,
                              VsoNextState& state) {
  using Action = VsoPollDecision::Action;
  const bool same = state.seen && look.kind == state.kind && look.size == state.size &&
                    look.changed == state.changed;
  if (!state.seen) state.first_look = look.now;
  state.seen = true;
  state.kind = look.kind;
  state.size = look.size;
  state.changed = look.changed;
  if (state.refused && !refused_as_it_stands(look, state)) state.refused = false;

  if (cannot_be_tried(look)) {
    // Before a later member exists nothing is wrong: the file is to come.
    if (!look.later) return {};
    const char* why = hole_reason(look);
    // A missing file has no age of its own: the later member's stands for
    // how long the hole has been there.
    const double age = look.kind == VsoNextLook::Kind::missing ? look.later_age : look.age;
    if (age > rules.steady) return {Action::skip, why};
    return {Action::wait, std::string(why) + " (skipped if it stays so)"};
  }
  if (refused_as_it_stands(look, state)) {
    if (look.later && look.age > rules.steady)
      return {Action::skip, "unchanged and still unreadable"};
    return {Action::wait, "not readable yet (tried again once it changes)"};
  }
  bool finished = false;
  if (rules.watched && !look.before_watch)
    // A report comes when the writer closes it; one that never comes (a
    // folder on a network) is made up for by the steady time.
    finished = look.closed || (same && look.age > rules.steady);
  else
    finished = look.age >= rules.settle && (same || look.before_watch);
  if (finished) return {Action::read, {}};
  if (look.later && look.now - state.first_look > changing_limit * rules.steady)
    return {Action::skip, "still changing"};
  return {};
}

void vso_poll_refused(const VsoNextLook& look, VsoNextState& state) {
  state.refused = true;
  state.refused_size = look.size;
  state.refused_changed = look.changed;
}
