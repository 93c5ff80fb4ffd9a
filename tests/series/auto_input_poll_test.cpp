// The judgement automatic input makes of its next file, look by look: a
// row is one file's looks, each with the action it must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series/auto_input_poll.h"

namespace {

using Kind = VsoNextLook::Kind;
using Action = VsoPollDecision::Action;

// One look: what it saw and what the judgement must say; `refuse` tells
// that the reader refused the file after this look.
struct PollStep {
  // Kind, size, time of change and clock come first and have no defaults, so a row always spells
  // them out; the fields after them may be left off from the right.
  Kind kind;
  // The rows give -1 for a missing file, which keeps it apart from an empty one of size 0.
  long long size;
  long long changed;  // seconds, modification time
  double now;
  // False in the short rows: nothing has told that the writer closed the file, so the judgement
  // has only size and times to go by.
  bool closed = false;
  bool later = false;
  // Seconds the later file has stood; it has meaning only together with `later`.
  double later_age = 0.0;
  bool before_watch = false;
  // A row that stops early therefore expects a wait with an empty reason, the outcome of {reg,
  // 100, 100, 100.5}.
  Action expect = Action::wait;
  const char* why = "";
  bool refuse = false;
};

// The steps share one state, so their order matters: a look is judged against what the earlier
// looks of its row left behind.
struct PollRow {
  const char* what;
  bool watched;
  std::vector<PollStep> steps;
};

// Turns a step into the look the judgement takes. The age is derived from the two times, so a row
// cannot contradict itself: changed 100 and now 105.0 give an age of 5.0. A missing file has no
// time of change, and its placeholder 0 would otherwise make it 100 seconds old at now 100.0.
VsoNextLook poll_look(const PollStep& s) {
  VsoNextLook l;
  l.kind = s.kind;
  l.size = s.size;
  // The look holds nanoseconds, the rows whole seconds: 100 becomes 100000000000, which needs the
  // 64-bit type.
  l.changed = s.changed * 1000000000LL;
  l.now = s.now;
  l.age = s.kind == Kind::missing ? 0.0 : s.now - static_cast<double>(s.changed);
  l.closed = s.closed;
  l.later = s.later;
  l.later_age = s.later_age;
  l.before_watch = s.before_watch;
  return l;
}

// Replays each row through one state and compares action and reason at every look, so a wrong wait
// in the middle shows even if the last look is right. Only the rules' `watched` differs between
// rows. Times are plain numbers in the rows, so nothing sleeps and the edges can be placed
// exactly.
TEST(AutoInputPoll, EachLookOfTheNextFileGivesReadWaitOrSkip) {
  constexpr Kind reg = Kind::regular;
  const PollRow rows[] = {
      {"a file growing, then closed by its writer",
       true,
       {{reg, 100, 100, 100.5}, {reg, 200, 101, 101.5}, {reg, 300, 102, 102.1, true, false, 0, false, Action::read}}},
      {"a file pre-sized and filled after a pause: the same size over looks, not closed",
       true,
       {{reg, 4096, 100, 100.2},
        {reg, 4096, 100, 101.2},
        {reg, 4096, 100, 102.2},
        {reg, 4096, 103, 103.2, true, false, 0, false, Action::read}}},
      {"a writer pausing longer than the steady time with no later file",
       true,
       {{reg, 500, 100, 100.1, true, false, 0, false, Action::read, "", true},
        {reg, 500, 100, 105.0, false, false, 0, false, Action::wait,
         "not readable yet (tried again once it changes)"},
        {reg, 500, 100, 130.0, false, false, 0, false, Action::wait,
         "not readable yet (tried again once it changes)"},
        {reg, 900, 131, 131.1, true, false, 0, false, Action::read}}},
      {"a refused file gone past once a later member exists",
       true,
       {{reg, 500, 100, 100.1, true, false, 0, false, Action::read, "", true},
        {reg, 500, 100, 105.0, false, true, 1.0, false, Action::wait,
         "not readable yet (tried again once it changes)"},
        {reg, 500, 100, 110.5, false, true, 6.0, false, Action::skip,
         "unchanged and still unreadable"}}},
      {"a file of zeros at full size filled in place",
       true,
       {{reg, 4096, 100, 100.1, true, false, 0, false, Action::read, "", true},
        {reg, 4096, 100, 101.1, false, false, 0, false, Action::wait,
         "not readable yet (tried again once it changes)"},
        {reg, 4096, 102, 102.1, false},
        {reg, 4096, 102, 102.6, true, false, 0, false, Action::read}}},
      {"a file that never stops changing, with no later file",
       true,
       {{reg, 1, 100, 100.0}, {reg, 2, 110, 110.0}, {reg, 3, 125, 125.0}, {reg, 4, 140, 140.0}}},
      {"a file that never stops changing, once a later member exists",
       true,
       {{reg, 1, 100, 100.0},
        {reg, 2, 110, 110.0, false, true, 1.0},
        {reg, 3, 129, 129.9, false, true, 20.0},
        {reg, 4, 130, 130.1, false, true, 20.0, false, Action::skip, "still changing"}}},
      {"an empty file with no later one is a file to come",
       true,
       {{reg, 0, 100, 100.0}, {reg, 0, 100, 200.0}}},
      {"an empty file gone past by its age once a later one exists",
       true,
       {{reg, 0, 100, 105.0, false, true, 0.5, false, Action::wait,
         "empty (skipped if it stays so)"},
        {reg, 0, 100, 110.5, false, true, 5.0, false, Action::skip, "empty"}}},
      {"an old empty file is gone past at its first look",
       true,
       {{reg, 0, 100, 500.0, false, true, 1.0, false, Action::skip, "empty"}}},
      {"a missing number gone past once the later file has stood",
       true,
       {{Kind::missing, -1, 0, 100.0, false, true, 0.5, false, Action::wait,
         "not found (skipped if it stays so)"},
        {Kind::missing, -1, 0, 111.0, false, true, 10.5, false, Action::skip, "not found"}}},
      {"a link to a device, unchanged for long",
       true,
       {{Kind::other, 0, 100, 900.0, false, true, 0.1, false, Action::skip, "not a regular file"}}},
      {"nothing there and nothing later",
       true,
       {{Kind::missing, -1, 0, 100.0}, {Kind::missing, -1, 0, 1000.0}}},
      {"a folder that reports nothing: the steady time stands for the report",
       true,
       {{reg, 300, 100, 100.5}, {reg, 300, 100, 105.0}, {reg, 300, 100, 110.5, false, false, 0, false, Action::read}}},
      {"a finished file there before the watch is read at once",
       true,
       {{reg, 300, 90, 100.0, false, false, 0, true, Action::read}}},
      {"a file there before the watch, changed a moment ago",
       true,
       {{reg, 300, 99, 100.0, false, false, 0, true}, {reg, 300, 99, 101.5, false, false, 0, true, Action::read}}},
      {"an unwatched folder: unchanged over two looks and settled",
       false,
       {{reg, 300, 100, 100.5}, {reg, 300, 100, 101.5}, {reg, 300, 100, 102.5, false, false, 0, false, Action::read}}},
      {"an unwatched folder: a file that changed between the looks",
       false,
       {{reg, 300, 97, 100.0}, {reg, 400, 100, 103.0}, {reg, 400, 100, 104.0, false, false, 0, false, Action::read}}},
  };
  // The times in the rows are chosen around these two values. With steady 10, a file changed at
  // 100 waits at 105.0 and is read at 110.5. With settle 2, a file from before the watch changed
  // at 99 waits at 100.0 (age 1) and is read at 101.5 (age 2.5). A file still changing with a
  // later one present waits at 129.9 and is skipped at 130.1, just past three steady times from
  // its first look at 100.0.
  VsoPollRules rules;
  rules.steady = 10.0;
  rules.settle = 2.0;
  for (const PollRow& row : rows) {
    SCOPED_TRACE(row.what);
    rules.watched = row.watched;
    // Made anew for each row but outside the loop over looks: a state kept between rows would
    // carry one file's history or refusal into the next.
    VsoNextState state;
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const PollStep& s = row.steps[i];
      // Kept in a variable because a refusal must be recorded for the very look that was judged.
      const VsoNextLook look = poll_look(s);
      const VsoPollDecision d = vso_poll_next(look, rules, state);
      // The cast lets a failure print the action as a number; looks are counted from 1, as one
      // reads them in the row.
      EXPECT_EQ(static_cast<int>(d.action), static_cast<int>(s.expect)) << "look " << i + 1;
      EXPECT_EQ(d.why, s.why) << "look " << i + 1;
      // Must follow the judgement, as a reader can refuse only what it was told to read. In the
      // row of the pausing writer the refusal at 100.1 makes the unchanged file wait at 105.0 and
      // 130.0, until size 900 at 131.1 is read again.
      if (s.refuse) vso_poll_refused(look, state);
    }
  }
}

// The later member is searched for only where the judgement needs it.
TEST(AutoInputPoll, TheFolderIsSearchedForALaterMemberOnlyWhenItMatters) {
  // The default rules serve here, since the times below are reckoned from `steady` itself.
  VsoPollRules rules;
  VsoNextState state;
  VsoNextLook growing = poll_look({Kind::regular, 100, 100, 100.5});
  // A first look at a file with content can only end in reading or waiting, so the search of the
  // folder is spared.
  EXPECT_FALSE(vso_poll_wants_later(growing, state, rules));
  // Called for its effect on the state, which now knows this file; the decision itself is not
  // needed.
  vso_poll_next(growing, rules, state);
  // Only the clock moves, to just past three steady times after the look above; size, time of
  // change and the age already worked out stay as they were.
  growing.now = 100.5 + 3.0 * rules.steady + 0.1;
  EXPECT_TRUE(vso_poll_wants_later(growing, state, rules));
  // Empty and missing files need the answer at their very first look, hence the fresh states:
  // whether they are skipped or awaited hangs on a later file.
  EXPECT_TRUE(vso_poll_wants_later(poll_look({Kind::regular, 0, 100, 100.5}), VsoNextState{}, rules));
  EXPECT_TRUE(vso_poll_wants_later(poll_look({Kind::missing, -1, 0, 100.5}), VsoNextState{}, rules));
  // The same look that gave false at the start gives true here, so the refusal alone makes the
  // difference.
  VsoNextState refused;
  const VsoNextLook look = poll_look({Kind::regular, 100, 100, 100.5});
  vso_poll_next(look, rules, refused);
  vso_poll_refused(look, refused);
  EXPECT_TRUE(vso_poll_wants_later(look, refused, rules));
}

}  // namespace
