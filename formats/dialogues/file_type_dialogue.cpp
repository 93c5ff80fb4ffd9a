// The question of the input format: the menu "SELECT FILE FORMAT:" when the
// file's name and first bytes do not tell it, and the warning on a ".kdf"
// file that is no TARVO file.
#include <array>
#include <string>
#include <string_view>

#include "formats/codecs/file_type.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "plot/background.h"
#include "services/status.h"
#include "services/tokens.h"

namespace {

// The menu "SELECT FILE FORMAT:": item, help line, format returned (empty
// for the commands).
struct MenuRow {
  const char* item;
  const char* help;
  const char* format;
};

// The rows appear in the menu in this order, and the item text is the key by which
// choose_from_menu finds the format. The format may differ from the item: "FUJI (BAS)" returns
// "FUJI BAS-2000". The declared count must follow the number of rows, because a row left without
// text would hold null pointers, from which the strings of the menu cannot be built.
constexpr std::array<MenuRow, 20> menu_table{{
    {"CANCEL", "CANCEL: Exit without inputting data from a file", ""},
    {"?", "?: List of available formats and commands", ""},
    {"HELP", "HELP: Help text on menu and available choices", ""},
    {"2-D ASCII", "2-D ASCII: Free format ASCII text input", "2-D ASCII"},
    {"ADSC", "ADSC: ADSC detector data format e.g. Quantum 4", "ADSC"},
    {"BINARY", "BINARY: Flexible interactive input of unformatted data", "BINARY"},
    {"BRUKER", "BRUKER: Bruker Area Detector Frame Data Format, e.g. SMART CCD", "BRUKER"},
    {"BSL/OTOKO", "BSL/OTOKO: Daresbury BSL / Hamburg OTOKO:VUVEZI format", "BSL/OTOKO"},
    {"ZELOPIN", "ZELOPIN: Simple ASCII X/Y column format data", "ZELOPIN"},
    {"VENSO", "VENSO: Self describing readable VENSO standard format", "VENSO STANDARD FORMAT"},
    {"FUJI (BAS)", "FUJI (BAS): FUJI BAS-2000, BAS-1500 image plate scanners", "FUJI BAS-2000"},
    {"HAMAMATSU", "HAMAMATSU: (PHOTONICS) C4880 CCD detector format", "HAMAMATSU PHOTONICS"},
    {"IMAGEQUANT", "IMAGEQUANT: IMAGEQUANT TIFF based format (Molecular Dynamics)",
     "IMAGEQUANT"},
    {"TARVO", "TARVO: Simplified sub-set of \"KDF\"", "TARVO"},
    {"MAR", "MAR: MarResearch \"image\" format for on-line IP systems", "MAR FORMAT"},
    {"MAR-PCK", "MAR-PCK: Compressed old MarResearch \"image\" format", "MAR-PCK"},
    {"PHOTOMETRICS", "PHOTOMETRICS: CCD Format (KRIV X-ray Image intensifier system)",
     "PHOTOMETRICS CCD FORMAT"},
    {"PRINCETON", "PRINCETON: CCD Format (KRIV X-ray Image intensifier system)",
     "PRINCETON CCD FORMAT"},
    {"RIGAKU R-AXIS", "RIGAKU R-AXIS: Riguka image plate scanner format", "RIGAKU R-AXIS"},
    {"TIFF", "TIFF: Limited TIFF input (compressed data not supported)", "TIFF"},
}};

const std::string menu_help_text[] = {
    "The file format of the file that you have specified",
    "is not known from it's file extension type. You can",
    "choose one of the available input formats. If the",
    "format you need is not available press the \"CANCEL\"",
    "button.",
    "",
    "(In the \"INPUT\" command of the \"KEYBOARD\" interface",
    "there may be more input file formats available.)",
};

const std::string kdf_warning[] = {
    "The file has an extension \"kdf\", but is not a",
    "properly written \"kdf\" file (the first character is",
    "not open curly bracket \"{\").",
    "VENSO will try to input the file as a binary file",
};

// Asks for the format with the menu; leaving it without a choice keeps the
// caller's format.
void choose_from_menu(int& retstat, std::string& format, int& status) {
  // The menu and message calls take arrays of strings, so the table's two text columns are copied
  // out once, before the loop. The items go to the menu, and the help lines are shown together for
  // "?".
  std::array<std::string, menu_table.size()> items, helps;
  for (std::size_t i = 0; i < menu_table.size(); ++i) {
    items[i] = menu_table[i].item;
    helps[i] = menu_table[i].help;
  }
  const std::string title[] = {"SELECT FILE FORMAT:"};
  // Without a window the menu is answered from the keyboard: nothing to clear.
  if (dg_window_open()) gs_background(status);
  // The menu is drawn afresh in each round, because a help box may have been shown since the last
  // one. The layout is also set again each time from the current window format.
  while (status == st_good_value) {
    int window_format = 0;
    gs_inq_windowformat(window_format, status);
    if (window_format == 1 || window_format == 3) gs_set_menulayout(1, 1, 20, 12, status);
    else gs_set_menulayout(0, 4, 20, 12, status);
    gs_fmenu(title, items, status);
    int input_type = 0;
    std::string choice;
    float x = 0.0f, y = 0.0f;
    gs_inp_menuchoice(items, 1, input_type, choice, x, y, status);
    if (status != st_good_value) return;
    // Input type 2 draws the menu again. Type 1 is a choice from it, and whatever else comes back
    // leaves with retstat and format as the caller set them.
    if (input_type == 2) continue;
    if (input_type != 1) return;
    // The comparisons below are exact, so the choice is first cut to the length given by slen. The
    // view points into choice and is valid for this round only.
    const std::string_view chosen(choice.data(), static_cast<std::size_t>(slen(choice)));
    bool again = false;
    if (chosen == "CANCEL") {
      // Cancelling is told to the caller by retstat 1 alone; format keeps its old value.
      retstat = 1;
      return;
    } else if (chosen == "?") {
      gs_message(helps, status);
      again = true;
    } else if (chosen == "HELP") {
      gs_message(menu_help_text, status);
      again = true;
    } else {
      bool matched = false;
      // Rows with an empty format are commands and are passed over. The item texts all differ, so
      // one row at most can match although the scan runs to the end.
      for (const MenuRow& row : menu_table)
        if (*row.format != '\0' && chosen == row.item) {
          format = row.format;
          matched = true;
        }
      // A text that matches no row ends the menu like a missing choice, with no error set.
      if (!matched) return;
    }
    // An escape can only come from one of the two help boxes here, as the status was good when the
    // choice was taken. It goes through st_def_system before the loop tests the status again, so
    // that closing a help box need not end the whole menu.
    if (status == st_escape_value) st_def_system(status);
    if (!again) return;
  }
}

}  // namespace

// Returns true when there is nothing left to ask, which includes a status already bad. Code 1
// shows the ".kdf" warning and counts as known. Only code 2 with a good status gives false, the
// sign that the user has to choose.
bool fio_file_type_known(std::string& file_name, int& retstat, std::string& format, int& status) {
  if (status != st_good_value) return true;
  switch (fio_recognise_file(file_name, retstat, format, status)) {
    case 1: gs_fwarning(kdf_warning, status); return true;
    case 2: return status != st_good_value;
    default: return true;
  }
}

// Recognition comes first and the menu is a fallback, so a file that is recognised passes without
// a question. The format and retstat then come from fio_recognise_file, otherwise from the menu.
void fio_file_type(std::string& file_name, int& retstat, std::string& format, int& status) {
  if (st_bad("Subroutine FIO_FILE_TYPE V0.7", status)) return;
  if (!fio_file_type_known(file_name, retstat, format, status) && status == st_good_value)
    choose_from_menu(retstat, format, status);
}
