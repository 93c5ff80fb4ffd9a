// The program name drawn in large letters made of characters.
#pragma once

#include <span>
#include <string>

// Shows the logo: paged on the terminal, or in a message window when
// `graphical`.
void vso_logo(bool graphical, int& status);

// Shows a fixed text: paged on the terminal, or when `graphical` all at once
// in a scrollable message window in the fixed-pitch font (the font in use is
// restored afterwards).
void vso_show_text(bool graphical, std::span<const std::string> lines, int& status);
