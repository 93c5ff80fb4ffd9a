// The program name drawn in large letters made of characters.
#pragma once

// Shows the logo: paged on the terminal, or in a message window when
// `graphical`.
void vso_logo(bool graphical, int& status);
