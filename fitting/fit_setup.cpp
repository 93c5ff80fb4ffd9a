/*
 * Drives a text menu in which one command name per pass picks a branch from a chain of string
 * comparisons. On/off values are flipped by a shared helper that reports the new state, while
 * numbers go to range-limited prompts that work directly on the caller's variables. The name
 * handed to the menu call starts as VIEW and becomes EXIT after each handled command, so a user
 * can look, change one thing and leave. Status is passed through every call, and a bad one ends
 * the loop after being reported.
 */
#include "fitting/fit_setup.h"

#include <string>
#include <vector>

#include "fitting/model_file.h"
#include "formats/codecs/fixed_fields.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// These texts are compared literally in vso_setup, so a renamed entry without its branch renamed
// too ends in the unknown-command warning. A new entry also needs a help line, a branch and a
// larger count than the 13 passed to io_menu.
const std::string items[] = {"ACCURACY",           "CHANGE FIT ORDER",   "DISPLAY FREQUENCY",
                             "EXIT",               "FAST DISPLAY",       "HALT CRITERION",
                             "MAXIMUM LIKELIHOOD", "MODEL EVOLUTION",    "NUMBER ITERATIONS",
                             "POISSON STATISTICS", "REQUEST CONTINUATION", "VIEW",
                             "WEIGHTED FIT"};
// Kept in the same order as items, one line for each command.
const std::string helps[] = {
    "ACCURACY - Aimed accuracy in fit",
    "CHANGE FIT ORDER - Reverse order of frame fitting",
    "DISPLAY FREQUENCY - Frequency of graphical output",
    "EXIT - Exit from menu",
    "FAST DISPLAY - Minimal text or full text on graphs",
    "HALT CRITERION - Permature stopping of fit criteria",
    "MAXIMUM LIKELIHOOD - Fitting by Maximum Likelihood method",
    "MODEL EVOLUTION - Constant or evolving initial fit model",
    "NUMBER ITERATIONS - Number of iterations per fit parameter",
    "POISSON STATISTICS - Fitting using model derived weighting",
    "REQUEST CONTINUATION - at defined intervals during fitting",
    "VIEW - See values of all control parameters",
    "WEIGHTED FIT - Fit weighted by errors or unweighted"};

const std::string set_limits[1] = {"Must be within set limits"};

// The three reals of the VIEW listing share this call, so they keep one layout.
std::string g12(float v) { return fio_field_g(v, 12, 5, false); }

// A switch turned over, then the line (or lines) that tell its new state.
void toggle(bool& value, std::vector<std::string> when_true, std::vector<std::string> when_false,
            int& status) {
  // Flipped before the text is chosen, so the message describes the state now in force: false on
  // entry becomes true and when_true is written.
  value = !value;
  const std::vector<std::string>& lines = value ? when_true : when_false;
  // A single line goes through io_write and a longer text through io_text. MODEL EVOLUTION is the
  // one caller here that passes two lines.
  if (lines.size() == 1) return io_write(lines[0], status);
  io_text(lines, status);
}

}  // namespace

// Every argument but status is both the starting value and the result. Changes take effect at once
// and there is no cancel: values altered before a failure or before EXIT stay altered.
void vso_setup(bool& poisson, bool& maximum_likelihood, bool& apply_weights, float& accuracy,
               float& iters_per_param, bool& model_evolve, int& display_frequency,
               int& continuation, bool& reverse_order, bool& fast_display, int& halt_criterion,
               float& halt_value, int& status) {
  // A status that is already bad on entry returns here, before any value is touched.
  if (st_bad("Subroutine VSO_SETUP V0.4", status)) return;
  // The same string carries the suggested command into io_menu and the chosen one out of it.
  std::string command = "VIEW";
  const std::string menu_error[1] = {"Enter one of available commands"};
  for (bool leave = false; !leave;) {
    io_menu(true, "FITTING SETUP SUB-MENU: ENTER COMMAND", helps, menu_error, items, 13, command,
            status);
    // After a failed menu call the text in command can't be relied on. Forcing EXIT keeps any
    // other branch from running, and the status test at the foot of the loop then reports the
    // error.
    if (status != st_good_value) command = "EXIT";
    bool known = true;
    if (command == "ACCURACY") {
      const std::string help[3] = {
          "Required accuracy: 1.0 = An one sigma fit (on average) throughout",
          "the data region.  ( < 1.0 higher accuracy, closer fit to data",
          " > 1.0 Lower accuracy, looser fit to data )"};
      io_inpr(true, vso_least_accuracy, vso_most_accuracy, true, "ACCURACY LEVEL", help,
              set_limits, accuracy, status);
    } else if (command == "DISPLAY FREQUENCY") {
      const std::string help[2] = {"How often should the result of the fit be displayed.",
                                   "(0 = No display)"};
      // The lower limit is 0 because 0 is a meaningful answer: no display.
      io_inpi(true, 0, vso_most_display_frequency, true, "GRAPH FREQUENCY", help, set_limits,
              display_frequency, status);
    } else if (command == "CHANGE FIT ORDER") {
      toggle(reverse_order, {"Multiple frame fitting will now be in reverse order"},
             {"Multiple frame fitting will now be in normal order"}, status);
    } else if (command == "EXIT") {
      leave = true;
    } else if (command == "FAST DISPLAY") {
      toggle(fast_display, {"Minimal text will be added to fit graphical output"},
             {"Full text will be added to fit graphical output"}, status);
    } else if (command == "HALT CRITERION") {
      const std::string help[3] = {
          "What halt criterion do you want to use to permaturely stop the fitting",
          "          0 = No halt criterion", "          1 = Upper limit on goodness of fit"};
      // The range admits just 0 and 1, so the test for 1 below covers every answer that switches a
      // criterion on.
      io_inpi(true, 0, 1, true, "HALT CRITERION", help, set_limits, halt_criterion, status);
      // The limit is asked for only after a good answer of 1. Choosing 0 leaves halt_value as it
      // was, so the old limit is the starting value if the criterion is switched on again later.
      if (status == st_good_value && halt_criterion == 1) {
        const std::string help2[1] = {"Enter upper limit for the goodness of fit"};
        // The smallest limit is above zero, so an upper limit of 0 can't be entered.
        io_inpr(true, 1.0e-7f, 100.0f, true, "MAXIMUM GOOD FIT", help2, set_limits, halt_value,
                status);
      }
    } else if (command == "MAXIMUM LIKELIHOOD") {
      // This switch, POISSON STATISTICS and WEIGHTED FIT are flipped independently. Turning one on
      // does not turn another off, so the caller has to cope with any combination of the three.
      toggle(maximum_likelihood, {"The Maximum Likelihood method (MLM) will be applied"},
             {"Least Squares fitting will be applied"}, status);
    } else if (command == "MODEL EVOLUTION") {
      toggle(model_evolve,
             {"The minimised fit parameters for one will be used as the",
              "starting parameters for the next fit"},
             {"The user input fit parameters will be used as the",
              "starting parameters for all the fits"},
             status);
    } else if (command == "NUMBER ITERATIONS") {
      const std::string help[1] = {"Maximum number of iterations per fit per unconstrained parameter"};
      // Held as a real, so a fractional number such as the model's initial 11.5 can be given.
      io_inpr(true, vso_least_iterations, vso_most_iterations, true, "NUMBER PER PARAMETER", help,
              set_limits, iters_per_param, status);
    } else if (command == "POISSON STATISTICS") {
      toggle(poisson, {"Poissonian statistics will be taken into account by model derived weighting"},
             {"Gaussian statistics weighted by entered data errors"}, status);
    } else if (command == "REQUEST CONTINUATION") {
      const std::string help[2] = {"How many frames are to be fitted between continuation requests",
                                   "Return \"0\" for no requests"};
      const std::string defined_limits[1] = {"Must be within defined limits"};
      // 0 is inside the range because it turns the requests off; VIEW has separate wording for it.
      io_inpi(true, 0, 1024, true, "REQUEST INTERVAL", help, defined_limits, continuation,
              status);
    } else if (command == "VIEW") {
      // The listing is collected first and passed to io_text in one call. It has 11 lines, or 12
      // when a halt criterion is set.
      std::vector<std::string> lines;
      lines.push_back("ACCURACY : " + g12(accuracy) + " (Average standard deviations per data point)");
      lines.push_back("DISPLAY FREQUENCY : " + fio_field_i(display_frequency, 6) +
                      " (Frequency of graphical output)");
      lines.push_back(fast_display
                          ? "FAST DISPLAY : TRUE (Minimal text will be added to fit graphical output)"
                          : "FAST DISPLAY : FALSE (Full text will be added to fit graphical output)");
      lines.push_back(reverse_order ? "REVERSE : TRUE (Multiple frame  fitting in reverse order)"
                                    : "REVERSE : FALSE (Multiple frame  fitting in normal order)");
      // The halt value has a meaning only with a criterion, so its line is left out for 0. Any
      // other number is described as the goodness-of-fit limit.
      if (halt_criterion == 0) {
        lines.push_back("HALT CRITERION : " + fio_field_i(halt_criterion, 1) + " (No halt criterion)");
      } else {
        lines.push_back("HALT CRITERION : " + fio_field_i(halt_criterion, 1) +
                        " (Upper limit on goodness of fit)");
        lines.push_back("HALT VALUE : " + g12(halt_value) + " (Meaning defined by HALT CRITERION)");
      }
      lines.push_back(model_evolve
                          ? "MODEL EVOLUTION : TRUE (Minimised parameters used for next fit)"
                          : "MODEL EVOLUTION : FALSE (Initial parameters used for all fits)");
      lines.push_back("NUMBER ITERATIONS : " + g12(iters_per_param) + " (Per unconstrained parameter)");
      lines.push_back(apply_weights ? "WEIGHTED FIT : TRUE (Fit weighted by error values)"
                                    : "WEIGHTED FIT : FALSE (Fit unweighted)");
      lines.push_back(poisson ? "POISSON STATISTICS : TRUE ( Model derived weighting)"
                              : "POISSON STATISTICS : FALSE ( Weighting by ERROR array)");
      lines.push_back(maximum_likelihood
                          ? "MAXIMUM LIKELIHOOD METHOD : TRUE (Applied to fitting)"
                          : "MAXIMUM LIKELIHOOD METHOD : FALSE (Fit by Least Squares Method)");
      // Zero would read badly as an interval, so it gets its own sentence.
      lines.push_back(continuation == 0 ? "No user CONTINUATION requests"
                                        : "User CONTINUATION 'prompts every " +
                                              fio_field_i(continuation, 4) + " frames");
      io_text(lines, status);
    } else if (command == "WEIGHTED FIT") {
      toggle(apply_weights, {"Error weighting will now to be used for the fit minimisation"},
             {"No weighting will now to be used for the fit minimisation"}, status);
    } else {
      // Clearing known keeps the EXIT suggestion below from being set, so a mistyped command does
      // not lead straight to leaving the menu.
      known = false;
      io_write("WARNING: Unknown command, please re-enter", status);
    }
    // After VIEW or a change the next suggestion is EXIT, replacing the command just carried out.
    if (known && !leave) command = "EXIT";
    // Catches failures from the menu, a prompt or the output alike. The loop ends whatever st_out
    // does to the status.
    if (status != st_good_value) {
      st_out(status);
      leave = true;
    }
  }
}
