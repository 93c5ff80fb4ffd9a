/*
 * Keyboard dialogues that change a fit model in place, and the choice of where a new model comes
 * from. The scale and constraint dialogues are loops around the same EXIT, MODIFY, VIEW menu,
 * which share the helpers that format one line per parameter. Parameters are numbered from 1 on
 * the screen and from 0 in the model's arrays. The input dialogue edits nothing itself: it hands
 * the model to the file reader or to the graphical entry and passes on what they report.
 */
#include "fitting/parameter_edit.h"

#include <string>

#include "fitting/model_entry.h"
#include "fitting/parameter_file.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/workstations.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Both loops below share these arrays and pass their count, 3, by hand: a further command needs an
// entry in both arrays, a new count in both menu calls and a branch in each loop.
const std::string main_items[] = {"EXIT", "MODIFY", "VIEW"};
const std::string main_helps[] = {"EXIT - Exit from menu", "MODIFY - Change parameter state",
                                  "VIEW - See all parameters and their states"};

// Takes the number as the user sees it, 1..total_params. Callers must filter out the answer 0
// first, as n - 1 would run off the front of the array.
std::string number_and_name(const VsoFitModel& m, int n) {
  return "PARAMETER NUMBER " + fio_field_i(n, 3) + " " +
         used_text(m.names[static_cast<std::size_t>(n - 1)]);
}

std::string scale_line(const VsoFitModel& m, int n) {
  const auto k = static_cast<std::size_t>(n - 1);
  return number_and_name(m, n) + " Value = " + fio_field_g(m.values[k], 12, 5, false) +
         "Scale = " + fio_field_g(m.scales[k], 12, 5, false);
}

std::string constraint_line(const VsoFitModel& m, int n) {
  const auto k = static_cast<std::size_t>(n - 1);
  return number_and_name(m, n) + " " + (m.constraints[k] ? "CONSTRAINED  " : "UNCONSTRAINED") +
         " Value = " + fio_field_g(m.values[k], 14, 5, false);
}

}  // namespace

// The loop ends when EXIT is chosen or the status turns bad. A scale is changed for one parameter
// at a time, and VIEW lists them all without asking for a range.
void vso_scale(VsoFitModel& model, int& status) {
  if (st_bad("Subroutine VSO_SCALE V0.2", status)) return;
  const int n = model.total_params;
  std::string command = "VIEW";
  const std::string error[1] = {"Enter one of the available commands"};
  while (command != "EXIT") {
    io_menu(true, "ENTER COMMAND", main_helps, error, main_items, 3, command, status);
    if (status != st_good_value) break;
    if (command == "MODIFY") {
      int number = 0;
      const std::string help[2] = {"Enter number of parameter to be modified,",
                                   "(0 if no parameter is to be modified)"};
      const std::string bounds[1] = {"Must be within set bounds"};
      // 0 lies within the bounds as the way to change nothing; with an empty model it is the sole
      // number they leave.
      io_inpi(true, 0, n, true, "PARAMETER NUMBER", help, bounds, number, status);
      if (status == st_good_value && number >= 1) {
        io_write(scale_line(model, number), status);
        const std::string help2[1] = {"Enter new scale size for parameter"};
        const std::string bad[1] = {"Please give an acceptable input"};
        // The prompt works on the model's own entry, so there is no separate step that stores the
        // answer.
        io_inpr(false, 0.0f, 0.0f, true, "NEW SCALE SIZE", help2, bad,
                model.scales[static_cast<std::size_t>(number - 1)], status);
      }
    } else if (command == "VIEW") {
      for (int i = 1; i <= n; ++i) io_write(scale_line(model, i), status);
    } else if (command != "EXIT") {
      io_write("WARNING: Unknown command, please re-enter", status);
    }
    if (status != st_good_value) {
      st_out(status);
      return;
    }
  }
}

// MODIFY works on a run of parameters lowest..highest, and the answers are gathered before the
// model is touched. Each prompt is followed by a return on a bad status, so a dialogue broken off
// halfway leaves values and constraints as they were.
void vso_constrain(VsoFitModel& model, int& status) {
  if (st_bad("Subroutine VSO_CONSTRAIN V0.3", status)) return;
  const int n = model.total_params;
  std::string command = "VIEW";
  const std::string error[1] = {"Enter one of the available commands"};
  const std::string limits[1] = {"Must be within set limits"};
  while (command != "EXIT") {
    io_menu(true, "Contraints sub-menu: enter command", main_helps, error, main_items, 3,
            command, status);
    if (status != st_good_value) return;
    if (command == "MODIFY") {
      int lowest = 0;
      const std::string help[1] = {"Enter number of lowest parameter to be modified (0 for no modification)"};
      io_inpi(true, 0, n, true, "LOWEST PARAMETER NUMBER TO MODIFY", help, limits, lowest,
              status);
      if (status != st_good_value) return;
      // The command is still MODIFY here, so the menu comes back with that as its starting choice.
      if (lowest < 1) continue;
      // Starting from the lowest number makes a run of one parameter the default, and the lower
      // bound of the prompt keeps the run from being reversed.
      int highest = lowest;
      const std::string help2[1] = {"Enter number of highest parameter to be modified (0 for no modification)"};
      io_inpi(true, lowest, n, true, "HIGHEST PARAMETER NUMBER TO MODIFY", help2, limits,
              highest, status);
      if (status != st_good_value) return;
      io_write(constraint_line(model, lowest), status);
      const std::string items[] = {"CONSTRAIN", "SET", "UNCONSTRAIN"};
      const std::string helps[] = {"CONSTRAIN - Constrain value to a constant value",
                                   "SET - Set to new value",
                                   "UNCONSTRAIN - Allow value to be varied"};
      const std::string choice_error[1] = {"Enter one of the avialable choices"};
      // The choice offered first is the opposite of the lowest parameter's present state.
      std::string change =
          model.constraints[static_cast<std::size_t>(lowest - 1)] ? "UNCONSTRAIN" : "CONSTRAIN";
      io_menu(true, "ENTER MODIFICATION", helps, choice_error, items, 3, change, status);
      if (status != st_good_value) return;
      if (change == "CONSTRAIN" || change == "UNCONSTRAIN") {
        // The whole run takes the one state, whatever each parameter had before: with 3..5 and
        // CONSTRAIN, entries 2, 3 and 4 of the array become true.
        for (int i = lowest; i <= highest; ++i)
          model.constraints[static_cast<std::size_t>(i - 1)] = change == "CONSTRAIN";
      } else if (change == "SET") {
        // A copy, so that a failed prompt leaves the model alone. The new value goes to the whole
        // run, and the constraints are not changed by it.
        float value = model.values[static_cast<std::size_t>(lowest - 1)];
        const std::string help3[1] = {"Enter new value for parameter"};
        const std::string bad[1] = {"Enter valid number"};
        io_inpr(false, 0.0f, 0.0f, true, "ENTER NEW PARAMETER VALUE", help3, bad, value, status);
        if (status != st_good_value) return;
        for (int i = lowest; i <= highest; ++i) model.values[static_cast<std::size_t>(i - 1)] = value;
      }
    } else if (command == "VIEW") {
      int lowest = 1, highest = n;
      const std::string help[1] = {"Enter number of lowest parameter to view"};
      io_inpi(true, 1, n, true, "LOWEST PARAMETER NUMBER TO VIEW", help, limits, lowest, status);
      const std::string help2[1] = {"Enter number of highest parameter to view"};
      io_inpi(true, lowest, n, true, "HIGHEST PARAMETER NUMBER TO VIEW", help2, limits, highest,
              status);
      if (status != st_good_value) return;
      for (int i = lowest; i <= highest; ++i) io_write(constraint_line(model, i), status);
      // After a listing the menu offers MODIFY next instead of a second VIEW.
      command = "MODIFY";
    } else if (command != "EXIT") {
      io_write("WARNING: Unknown command, please type again", status);
    }
  }
}

// The flag for the residuals is cleared before the checks, so an early return reports that `work`
// holds nothing new. A model that was already defined stays so when the file is refused, because
// the reader sets `defined` on success and does not clear it.
void vso_parameters(float x_beam, float y_beam, VsoDataSet& current, VsoFitModel& model,
                    bool& defined, float* work, bool& residuals_written, int& status) {
  static constexpr const char* position = "Subroutine VSO_PARAMETERS V0.4";
  residuals_written = false;
  if (!vso_dimensions_ok(position, current, status)) return;
  const std::string items[] = {"FILE", "GRAPHICALLY"};
  const std::string helps[] = {"FILE: Input from a file",
                               "GRAPHICALLY: Input through interactive graphics"};
  const std::string error[1] = {"Enter one of the available choices"};
  // Asked once, so the default offered and the refusal further down agree.
  const bool window = dg_window_drawable();
  std::string method = window ? "GRAPHICALLY" : "FILE";
  io_menu(true, "Input method", helps, error, items, 2, method, status);
  if (status != st_good_value) return;
  if (method == "FILE") {
    // The reader replaces the extents it is given by those of the file's mask. Copies are passed
    // so that the size of the current data set does not change with them.
    int mask_x = current.xnumdat, mask_y = current.ynumdat;
    vso_inp_parameters(current.xmaxdat, current.ymaxdat, mask_x, mask_y, current.mask, model,
                       defined, status);
  } else if (method == "GRAPHICALLY" && !window) {
    io_write("WARNING: The graphical input of a model needs the graphics window", status);
  } else if (method == "GRAPHICALLY") {
    bool entered = false;
    vso_gui_parameters(false, x_beam, y_beam, current, model, work, entered, status);
    // An entry without features replaces the model by an empty one.
    if (status == st_good_value) defined = entered;
    residuals_written = entered;
  }
}
