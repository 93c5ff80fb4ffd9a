/*
 * Exercises the table of open workstations: opening, activating, updating and closing them, and
 * what each misuse reports. Most tests run against the recording devices and check the shared
 * dg_db_system and dg_db_openwk after each change, while the last one puts the real X11 device
 * back. Misuse falls into two groups that the helper tables keep apart: problems with the table's
 * state write one message and leave the status good, while bad arguments set the status and the
 * position.
 */
#include "graphics/workstations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/scoped_env.h"

namespace {

using Workstations = KernelTest;

// Nothing is opened or set here, so these are the values the fixture's opening of the system
// leaves. Other tests compare against the same defaults, such as 108 shared cells and resolution
// 600.
TEST_F(Workstations, OpenSetsTheInitialState) {
  const DgDbColours& c = dg_db_colours;
  EXPECT_EQ(c.min_index, 41);
  EXPECT_EQ(c.max_index, 250);
  EXPECT_EQ(c.min_image, 49);
  EXPECT_EQ(c.max_image, 250);
  EXPECT_EQ(c.shared_cells, 108);
  EXPECT_EQ(c.private_size, 256);
  EXPECT_FLOAT_EQ(dg_db_transform.vx2, 0.7071f);
  EXPECT_FLOAT_EQ(dg_db_transform.cy2, 1.0f);
  EXPECT_EQ(dg_db_rastermode.line_colour, 1);
  EXPECT_EQ(dg_db_rastermode.fill_colour, 2);
  EXPECT_EQ(dg_db_rastermode.marker_type, 2);
  EXPECT_EQ(dg_db_textatts.font, 1);
  EXPECT_EQ(dg_db_textatts.colour, 2);
  EXPECT_EQ(dg_db_resolution, 600);
}

// A repeated open must not reset the table: the active workstation opened before it is still there
// afterwards.
TEST_F(Workstations, OpenAndCloseTwiceOnlyWarn) {
  open_active(1, 11);
  auto lines = capture_stdout_lines([&] { dg_open(0, status); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "WARNING: Daro Graphics system is already open ! (DG_OPEN)");
  EXPECT_EQ(dg_db_system.count, 1);
  EXPECT_EQ(dg_db_system.state[0], dg_state_active);
  dg_close(status);
  lines = capture_stdout_lines([&] { dg_close(status); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "WARNING: Daro Graphics system is already closed ! (DG_CLOSE)");
  EXPECT_EQ(status, st_good_value);
}

TEST_F(Workstations, OptionOtherThanZeroIsRefused) {
  // The fixture has left the system open, so it is closed first; the refused option must then
  // leave it closed.
  dg_close(status);
  dg_open(1, status);
  EXPECT_EQ(status, 130017);
  EXPECT_EQ(dg_db_system.open, 0);
}

TEST_F(Workstations, PostScriptReopenedBesideX11UsesSlotTwo) {
  open_active(1, 11);
  // The second round shows that closing gives back both the slot and the count per class; if
  // either were left behind, the reopened workstation would be refused or land elsewhere.
  for (int round = 0; round < 2; ++round) {
    dg_open_wk(2, 17, 21, status);
    ASSERT_EQ(dg_db_system.count, 2);
    // Slots count from 0, so index 1 is the second slot; the workstation number 2 is stored in it
    // as the id.
    EXPECT_EQ(dg_db_system.id[1], 2);
    EXPECT_EQ(dg_db_system.connection[1], 17);
    EXPECT_EQ(dg_db_system.wk_class[1], dg_class_postscript);
    EXPECT_EQ(dg_db_openwk.postscript, 1);
    dg_close_wk(2, status);
    EXPECT_EQ(dg_db_system.count, 1);
    EXPECT_EQ(dg_db_system.state[1], dg_state_free);
    EXPECT_EQ(dg_db_openwk.postscript, 0);
  }
  EXPECT_EQ(status, st_good_value);
}

// The open workstations stay packed from slot 0, so closing the first moves every column of the
// second down and frees the slot it came from.
TEST_F(Workstations, ClosingTheFirstMovesTheSecondDown) {
  dg_open_wk(1, 0, 12, status);
  dg_open_wk(2, 17, 23, status);
  dg_activate_wk(2, status);
  dg_close_wk(1, status);
  ASSERT_EQ(dg_db_system.count, 1);
  EXPECT_EQ(dg_db_system.id[0], 2);
  EXPECT_EQ(dg_db_system.connection[0], 17);
  EXPECT_EQ(dg_db_system.type[0], 23);
  EXPECT_EQ(dg_db_system.wk_class[0], dg_class_postscript);
  // Workstation 2 was active and 1 merely open, so an active state in slot 0 proves that the state
  // moved along with the id.
  EXPECT_EQ(dg_db_system.state[0], dg_state_active);
  EXPECT_EQ(dg_db_system.state[1], dg_state_free);
  float x = 0, y = 0;
  // Asks by id, which must still find the workstation in its new slot.
  dg_inq_maxpc(2, x, y, status);
  EXPECT_FLOAT_EQ(x, 0.7071f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  EXPECT_EQ(dg_db_openwk.x11, 0);
  // The device that was closed is the X11 one, not the PostScript one that took over its slot.
  EXPECT_EQ(device_log.back(), "10 close");
}

// Type 12 is wider than high, 1.0 by 0.7071. An unknown id gets the upright extents, 0.7071 by
// 1.0, without a message.
TEST_F(Workstations, LandscapeExtentsAndUnknownIdDefault) {
  dg_open_wk(4, 0, 12, status);
  float x = 0, y = 0;
  dg_inq_maxpc(4, x, y, status);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 0.7071f);
  const auto lines = capture_stdout_lines([&] { dg_inq_maxpc(9, x, y, status); });
  EXPECT_TRUE(lines.empty());
  EXPECT_FLOAT_EQ(x, 0.7071f);
  EXPECT_FLOAT_EQ(y, 1.0f);
}

TEST_F(Workstations, SecondX11WorkstationIsRefusedUntilTheFirstCloses) {
  dg_open_wk(1, 0, 11, status);
  // A different id and type do not help: the limit of one counts workstations per class.
  const auto lines = capture_stdout_lines([&] { dg_open_wk(3, 0, 12, status); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "WARNING: Maximum number of X-11 workstations are already open (DG_OPEN_WK)");
  EXPECT_EQ(dg_db_system.count, 1);
  EXPECT_EQ(dg_db_openwk.x11, 1);
  // Closing lowers the class count to 0, after which the very call refused before succeeds and
  // takes slot 0.
  dg_close_wk(1, status);
  dg_open_wk(3, 0, 12, status);
  EXPECT_EQ(dg_db_system.count, 1);
  EXPECT_EQ(dg_db_system.id[0], 3);
  EXPECT_EQ(status, st_good_value);
}

// The action gets the status by reference, so the helper can look at it after the call.
struct MessageCase {
  const char* name;
  std::function<void(int&)> action;
  const char* message;
};

// Each action writes its one message and leaves the status good.
template <std::size_t N>
void expect_messages(const MessageCase (&cases)[N]) {
  // N is deduced from the array, so a row added to a table is run without changing a count.
  for (const MessageCase& c : cases) {
    int s = st_good_value;
    const auto lines = capture_stdout_lines([&] { c.action(s); });
    // The count is asserted before the first line is read, because lines[0] does not exist when
    // nothing was written.
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0], c.message) << c.name;
    EXPECT_EQ(s, st_good_value) << c.name;
  }
}

TEST_F(Workstations, TableProblemsOnlyWriteTheirMessage) {
  // Workstation 1 stays open but inactive and 2 is active, which gives the rows below one of each:
  // activating 2 and deactivating 1 are then both out of place.
  dg_open_wk(1, 0, 11, status);
  dg_open_wk(2, 17, 21, status);
  dg_activate_wk(2, status);
  const MessageCase cases[] = {
      {"open an open id", [](int& s) { dg_open_wk(1, 0, 11, s); },
       "WARNING: Workstation already open (DG_OPEN_WK)"},
      {"unknown device type", [](int& s) { dg_open_wk(5, 0, 13, s); },
       "WARNING: Unknown graphics device type (DG_OPEN_WK)"},
      {"close unknown", [](int& s) { dg_close_wk(7, s); },
       "ERROR: Workstation ID is unknown (DG_CLOSE_WK)"},
      {"activate unknown", [](int& s) { dg_activate_wk(7, s); },
       "ERROR: Workstation ID is unknown (DG_ACTIVATE_WK)"},
      {"activate active", [](int& s) { dg_activate_wk(2, s); },
       "WARNING: Workstation is already active (DG_ACTIVATE_WK)"},
      {"deactivate unknown", [](int& s) { dg_deactivate_wk(7, s); },
       "ERROR: Workstation ID is unknown (DG_DEACTIVATE_WK)"},
      {"deactivate open", [](int& s) { dg_deactivate_wk(1, s); },
       "WARNING: Workstation is not active (DG_DEACTIVATE_WK)"},
      {"update unknown", [](int& s) { dg_update(7, 0, s); },
       "ERROR: Workstation ID is unknown (DG_UPDATE)"},
  };
  expect_messages(cases);
  // None of the refused calls may have touched the table, so the count and both states are as set
  // up above.
  EXPECT_EQ(dg_db_system.count, 2);
  EXPECT_EQ(dg_db_system.state[0], dg_state_open);
  EXPECT_EQ(dg_db_system.state[1], dg_state_active);
}

TEST_F(Workstations, ClosedSystemMessages) {
  dg_close(status);
  const MessageCase cases[] = {
      {"open workstation", [](int& s) { dg_open_wk(1, 0, 11, s); },
       "WARNING: Daro Graphics system is not open (DG_OPEN_WK)"},
      {"colour indices", [](int& s) { dg_set_colourindices(10, 20, s); },
       "ERROR: Daro Graphics system is not open (DG_SET_COLOURINDICES)"},
      {"colour mapping", [](int& s) { int m = 0, d = 0; dg_inq_colourmapping(m, d, s); },
       "ERROR: Daro Graphics system is not open (DG_INQ_COLOURMAPPING)"},
  };
  expect_messages(cases);
  // The refused calls changed nothing: no workstation was added, and the shared cells are still
  // 108, not the 10 that was passed.
  EXPECT_EQ(dg_db_system.count, 0);
  EXPECT_EQ(dg_db_colours.shared_cells, 108);
}

// The position is the beginning of the text expected from st_inq_position, which names the routine
// that set the status.
struct StatusCase {
  const char* name;
  std::function<void(int&)> action;
  int expected;
  const char* position;
};

TEST_F(Workstations, BadArgumentsSetTheStatus) {
  const StatusCase cases[] = {
      {"open id 0", [](int& s) { dg_open_wk(0, 0, 11, s); }, 130017, "Subroutine DG_OPEN_WK V0.7"},
      {"close id -1", [](int& s) { dg_close_wk(-1, s); }, 130017, "Subroutine DG_CLOSE_WK V0.2"},
      {"activate id 0", [](int& s) { dg_activate_wk(0, s); }, 130017,
       "Subroutine DG_ACTIVATE_WK V0.1"},
      {"deactivate id 0", [](int& s) { dg_deactivate_wk(0, s); }, 130017,
       "Subroutine DG_DEACTIVATE_WK V0.1"},
      {"resolution 0", [](int& s) { dg_set_resolution(0, s); }, 130017,
       "Subroutine DG_SET_RESOLUTION V0.1"},
  };
  for (const StatusCase& c : cases) {
    // Each case has its own status, made good and passed to st_def_system before the action, so
    // one row's error cannot be taken for the next one's.
    int s = st_good_value;
    st_def_system(s);
    c.action(s);
    EXPECT_EQ(s, c.expected) << c.name;
    // Only as many characters are compared as the expected text has, so whatever follows the
    // routine's name and version does not matter.
    EXPECT_EQ(st_inq_position().substr(0, std::string(c.position).size()), c.position) << c.name;
  }
  // The refused 0 left the default of 600 in place; the valid 300 then replaces it.
  EXPECT_EQ(dg_db_resolution, 600);
  dg_set_resolution(300, status);
  EXPECT_EQ(dg_db_resolution, 300);
}

// The workstation is opened but never activated, and the update still reaches its device, unlike
// clipping, which goes to active ones only.
TEST_F(Workstations, UpdateReachesAnInactiveWorkstation) {
  dg_open_wk(2, 17, 22, status);
  device_log.clear();
  dg_update(2, 0, status);
  ASSERT_EQ(device_log.size(), 1u);
  EXPECT_EQ(device_log[0], "20 update");
}

TEST_F(Workstations, ColourIndicesAreStoredUnchanged) {
  dg_set_colourindices(64, 128, status);
  EXPECT_EQ(dg_db_colours.shared_cells, 64);
  EXPECT_EQ(dg_db_colours.private_size, 128);
}

TEST_F(Workstations, ColourMappingAsksOnlyActiveX11) {
  // Neither value is a possible answer of the recording device, so finding -1 afterwards proves
  // that nothing was written.
  int mapping = -1, depth = -1;
  // PostScript has no colour mapping entry in its device table, so with it alone the question must
  // pass by without a call and leave both values.
  open_active(2, 21);
  dg_inq_colourmapping(mapping, depth, status);
  EXPECT_EQ(mapping, -1);
  EXPECT_EQ(depth, -1);
  open_active(1, 11);
  dg_inq_colourmapping(mapping, depth, status);
  EXPECT_EQ(mapping, 2);
  EXPECT_EQ(depth, 24);
  // The log is not needed here: the failure shows in the status, which the kernel sets to 130001
  // when the device returns 1.
  failing_classes = {dg_class_x11};
  dg_inq_colourmapping(mapping, depth, status);
  EXPECT_EQ(status, 130001);
}

TEST_F(Workstations, X11WithoutADisplayIsNotRecorded) {
  // The recording device always opens, so only the real driver can show a failed open.
  use_real_device(dg_class_x11);
  // The lambda limits the life of no_display to the open call, so the checks below run after it
  // has gone.
  const auto lines = [&] {
    const ScopedEnv no_display("DISPLAY", nullptr);
    return capture_stdout_lines([&] { dg_open_wk(1, 0, 11, status); });
  }();
  ASSERT_EQ(lines.size(), 2u);
  // The driver reports first that the display failed, then the kernel that the workstation was not
  // opened.
  EXPECT_EQ(lines[0], "WARNING: Failed to open X-11 display");
  EXPECT_EQ(lines[1], "WARNING: X-11 workstation not opened successfully (DG_OPEN_WK)");
  // The driver's own status and position survive; the kernel's warning does not replace them.
  EXPECT_EQ(status, 132001);
  EXPECT_EQ(st_inq_position().substr(0, 27), "Subroutine DG_X11_OPEN V0.7");
  // A failed open leaves no trace in the table or in the class count, so a later attempt is not
  // refused as a second X11 workstation.
  EXPECT_EQ(dg_db_system.count, 0);
  EXPECT_EQ(dg_db_openwk.x11, 0);
}

}  // namespace
