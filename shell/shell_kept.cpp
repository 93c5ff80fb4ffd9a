/*
 * Builds the shell's one record on first use, gives it out by reference and resets it by assigning
 * a fresh one, so references stay valid.
 */
#include "shell/shell_kept.h"

VsoShellKept::Sequence::Sequence() {
  // "#IN", "#OUT", "#VARIABLE", then the same three with _2, _3 ...
  const char* const stems[3] = {"#IN", "#OUT", "#VAR"};
  for (int i = 0; i < max_variables; ++i) {
    LoopVariable& v = variables[static_cast<std::size_t>(i)];
    const int group = i / 3 + 1;
    // Index 2 is "#VARIABLE", while index 4 gives "#OUT_2" and index 5 "#VAR_2".
    v.name = group == 1 ? (i == 2 ? std::string("#VARIABLE") : stems[i])
                        : std::string(stems[i % 3]) + "_" + std::to_string(group);
  }
  variables[2].type = 'i';
  variables[0].base = variables[1].base = "lys1_";
  variables[0].extension = ".pmi";
  variables[1].extension = ".cor";
}

VsoShellKept& vso_shell_kept() {
  static VsoShellKept kept;
  return kept;
}

void vso_shell_kept_reset() { vso_shell_kept() = VsoShellKept{}; }
