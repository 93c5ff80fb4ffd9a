#include "shell/logo.h"

#include <array>
#include <string>

#include "services/pager.h"
#include "services/status.h"

namespace {

// 16 lines of 68 characters: "VENSO", each letter made of its own
// character, slanting to the right; the last two lines blank.
const std::array<std::string, 16> logo_lines = {
    "                                                                    ",
    "     VV      VV   EEEEEEEEEE   NN      NN    SSSSSSSS     OOOOOOOO  ",
    "     VV      VV   EE           NNN     NN   SS      SS   OO      OO ",
    "    VV      VV   EE           NNNN    NN   SS           OO      OO  ",
    "     VV    VV    EE           NN NN   NN   SS           OO      OO  ",
    "    VV    VV    EEEEEEEE     NN  NN  NN    SSSSSSS     OO      OO   ",
    "    VV    VV    EEEEEEEE     NN  NN  NN          SS    OO      OO   ",
    "    VV  VV     EE           NN   NN NN           SS   OO      OO    ",
    "    VV  VV     EE           NN    NNNN           SS   OO      OO    ",
    "    VVVV      EE           NN     NNN   SS      SS   OO      OO     ",
    "     VV       EEEEEEEEEE   NN      NN    SSSSSSSS     OOOOOOOO      ",
    "                                                                    ",
    "                                                                    ",
    "                                                                    ",
    "                                                                    ",
    "                                                                    ",
};

}  // namespace

void vso_logo(bool graphical, int& status) {
  if (status != st_good_value) return;
  // PENDING: the message-window form waits for the GUI toolkit; the logo is
  // paged on the terminal in both cases.
  (void)graphical;
  io_text(logo_lines, status);
}
