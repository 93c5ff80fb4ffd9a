#include "shell/logo.h"

#include <array>
#include <string>

#include "graphics/attributes.h"
#include "graphics/primitives.h"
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

void vso_logo(bool graphical, int& status) {
  if (status != st_good_value) return;
  vso_show_text(graphical, logo_lines, status);
}

void vso_show_text(bool graphical, io_lines lines, int& status) {
  if (status != st_good_value) return;
  if (!graphical) return io_text(lines, status);
  // The fixed-pitch font keeps the columns of the text in line.
  int font = 1;
  dg_inq_textfont(font, status);
  dg_textfont(2, status);
  gs_message(lines, status);
  int restore = st_good_value;
  dg_textfont(font, restore);
}
