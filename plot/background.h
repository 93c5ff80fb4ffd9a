// The page background of the graphics.
#pragma once

// Clears the graphics and, when background filling is on, fills the page in
// the background colour; nothing with the graphics off (no window), so
// callers need not ask.
void gs_background(int& status);
