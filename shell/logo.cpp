/*
 * Shows the program name as a fixed picture of text lines, on the terminal or in a message window.
 * vso_logo passes the picture to vso_show_text, which serves any block of lines and leaves the
 * display to gs_help_message. The graphical choice goes through both unchanged.
 */
#include "shell/logo.h"

#include <array>
#include <string>

#include "gui/messages.h"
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

// Does nothing when the status is already bad, so the logo is not drawn after an earlier failure.
void vso_logo(bool graphical, int& status) {
  if (status != st_good_value) return;
  vso_show_text(graphical, logo_lines, status);
}

// Makes no status test of its own. io_lines must be the same type as the span declared in logo.h,
// or this would define a different overload.
void vso_show_text(bool graphical, io_lines lines, int& status) {
  gs_help_message(graphical, lines, status);
}
