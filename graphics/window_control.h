// Graphical input and control of the X11 window through the kernel.
//
// Input comes only from an X11 workstation, named by its id whatever its
// state; a PostScript workstation answers with a warning. Problems (an
// unknown id, a failed back end) write a message and leave the status good;
// the results then keep what the caller passed in.
//
// Input types: 0 a click, 1 a window change (exposed, mapped or resized: the
// caller redraws), 2 a text line ended by Return, Enter or Linefeed, 3 a line
// ended by Tab; polling also gives -1 (nothing happened) and -2 (the pointer
// moved without a click). A cross-hair follows the pointer while an input
// call runs, with the rubber band and the spy-glass when they are set.
#pragma once

#include <string>
#include <string_view>

// Polling mode of the input calls: returns at once instead of waiting.
inline constexpr int dg_input_poll = 10;

// A click in data coordinates of the current transform. mode 10 polls;
// otherwise waits, and with mode above 0 a window change ends the wait (type
// 1). Types other than 0 leave x and y as the back end set them.
void dg_inp_coordinate(int id, int mode, int& type, float& x, float& y, int& status);

// A line typed into the window, or a click or window change meanwhile
// (callers pass mode 1). With show_prompt not 0 the prompt (at most 132
// characters) and the line being edited are drawn in the box x1, y1 .. x2,
// y2 (data coordinates); with use_initial editing starts from `text`. Keys:
// Left, Right move the cursor, Up, Down walk the last 40 lines entered,
// BackSpace and Delete remove the character before the cursor. The edited
// line (at most 257 characters) comes back in `text`; a click in x, y as
// page coordinates. event_wk is set to the id.
void dg_inp_event(int id, int mode, int show_prompt, std::string_view prompt, bool use_initial,
                  float x1, float y1, float x2, float y2, int& type, int& event_wk,
                  std::string& text, float& x, float& y, int& status);

// Looks, without waiting, for exposures, mappings and resizes of the
// workstation's window: true when there was one (the caller redraws). A
// click or key waiting stays for the next input call; an id that is not
// open answers false.
bool dg_inp_resize(int id, int& status);

// Makes the next input call report a window change at once.
void dg_set_update(int id, int& status);

// Rubber band during the next coordinate inputs: 0 none, 1 a line from the
// anchor (data coordinates) to the pointer, 2 a rectangle with them as
// opposite corners. It stays set until type 0 is set.
void dg_set_rubberband(int id, int type, float x, float y, int& status);

// Names the X11 window (its title bar): the title without trailing blanks,
// at most 136 characters; an all-blank title changes nothing, and so does
// a call while no X11 workstation is open. 130001 when the window cannot
// take the name.
void dg_window_title(std::string_view title, int& status);
