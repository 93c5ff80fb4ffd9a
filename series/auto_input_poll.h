// The judgement automatic input makes of the next file of a series at each
// look, apart from the looking: what a look saw in, read, wait or skip out.
// A file is read once its writer has finished it: where the folder reports
// a file closed after writing or moved in, at once; where it does not, once
// it has stood unchanged for a while. A file that cannot be read, or that
// the reader refused as it stands, is gone past only once a later member of
// the series exists, judged by how long it has stood as it is, so that many
// of them cost no wait each; a next file that keeps changing holds the run
// for a bounded time once a later member exists.
#pragma once

#include <string>

// What one look at the next file saw. Times in seconds on the clock of the
// files' modification times.
struct VsoNextLook {
  enum class Kind { missing, regular, other };
  Kind kind = Kind::missing;
  long long size = -1;
  long long changed = 0;  // modification time, nanoseconds
  double age = 0.0;       // now minus the modification time (0 when missing)
  double now = 0.0;
  // The folder reported the file closed after writing, or moved in, since
  // it last changed.
  bool closed = false;
  // It last changed before the folder was watched: no report will come.
  bool before_watch = false;
  // A later member of the series exists, and how long since it last changed.
  bool later = false;
  double later_age = 0.0;
};

// The times the judgement uses, and whether the folder reports closes.
struct VsoPollRules {
  double steady = 10.0;  // a file unchanged this long has been left so
  double settle = 2.0;   // unchanged this long, an unwatched file is taken as finished
  bool watched = false;  // the folder reports closes and moves
};

// What the looks remember of one next file; a fresh one for each new name.
struct VsoNextState {
  bool seen = false;
  VsoNextLook::Kind kind = VsoNextLook::Kind::missing;
  long long size = -1, changed = 0;
  double first_look = 0.0;
  // The reader refused it as it then stood.
  bool refused = false;
  long long refused_size = -1, refused_changed = 0;
};

struct VsoPollDecision {
  enum class Action { wait, read, skip };
  Action action = Action::wait;
  // For a skip, the reason; for a wait, what the run waits for (empty when
  // nothing is wrong yet: the file is being written, or not there before
  // any later member).
  std::string why;
};

// Whether the judgement of this look needs to know of a later member
// (VsoNextLook::later), which costs a search of the folder.
bool vso_poll_wants_later(const VsoNextLook& look, const VsoNextState& state,
                          const VsoPollRules& rules);

// The judgement of one look, which it records in `state`.
VsoPollDecision vso_poll_next(const VsoNextLook& look, const VsoPollRules& rules,
                              VsoNextState& state);

// Records that the reader refused the file as the look saw it.
void vso_poll_refused(const VsoNextLook& look, VsoNextState& state);
