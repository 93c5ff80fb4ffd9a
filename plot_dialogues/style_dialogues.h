// The keyboard dialogues that change one group of graph styles each; they
// change only the plotting settings.
#pragma once

#include "plot/annotations.h"
#include "plot/colours.h"

void gs_inp_alabels(int& status);           // annotation labels
void gs_inp_alabelstyles(int& status);      // style of annotation label text
void gs_inp_arrowstyles(int& status);       // arrows
void gs_inp_axesstyles(int& status);        // axes
void gs_inp_background(int& status);        // background colour
void gs_inp_enumerationstyle(int& status);  // axis numbering
void gs_inp_acolours(int& status);          // colours of lines, text and markers
void gs_inp_gridstyle(int& status);         // grid lines
void gs_inp_layout(int& status);            // title and axis label distances
void gs_inp_lticks(int& status);            // large tick positions
void gs_inp_titlestyle(int& status);        // title text
void gs_inp_xlabelstyle(int& status);       // X label text
void gs_inp_ylabelstyle(int& status);       // Y label text
void gs_inp_font(int& status);              // text font
void gs_inp_grid(int& status);              // grid choice
void gs_inp_gpp(int& status);               // graph page position

// The curve-style dialogue; `gui` chooses the graphical prompts.
void gs_inp_curvestyles(bool gui, int& status);
