// The banner page.
#pragma once

#include <string>

// Draws the banner page: the program name in large letters and the line of
// text (the version) below; without open graphics a warning instead.
void vso_draw_banner(const std::string& version, bool gui, int& status);
