// Commands of the application shell used by the keyboard interface: help,
// information, internal memories, messages and questions in macros,
// sequences, pauses, variables and the banner page.
#pragma once

#include <string>

// The help text of the keyboard interface (`gui` FALSE) or of the GUI.
void vso_help(bool gui, int& status);

// "I2C": converts an integer to its text and stores it in a variable.
void vso_i2c(int& status);

// Writes the state of the program arrays, the data and the memory.
void vso_information(int xmaxdat, int ymaxdat, bool data_defined, bool variances_exist,
                     int xnumdat, int ynumdat, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, bool memory_defined, int mxnumdat, int mynumdat, int mxstrelm,
                     int mystrelm, int mxendelm, int myendelm, int& status);

// Stores or recovers a data region in one of the internal memories.
void vso_internalmemory(int xmaxdat, int ymaxdat, bool variances_exist, std::string& title,
                        bool& data_defined, int& xnumdat, int& ynumdat, int& xstrelm,
                        int& ystrelm, int& xendelm, int& yendelm, float* x_axis, float* y_axis,
                        float* data, float* variances, int& status);

// Lists the command-language variables with their types and values.
void vso_listvariables(int& status);

// Shows a user-defined message, with the data displayed behind it.
void vso_message(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, const float* x_axis, const float* y_axis,
                 const std::string& title, const std::string& xlabel, const std::string& ylabel,
                 const std::string& zlabel, int& status);

// Asks for new limits of the region of interest in pixels.
void vso_pixelregion(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int& xstrelm,
                     int& ystrelm, int& xendelm, int& yendelm, int& status);

// Asks an interactive question during a macro and stores the answer in a
// variable.
void vso_question(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const float* data, const float* x_axis, const float* y_axis,
                  const std::string& title, const std::string& xlabel,
                  const std::string& ylabel, const std::string& zlabel, int& status);

// Runs a macro once for each file of a numbered series; the macro name is
// the default offered and may be changed.
void vso_sequence(std::string& macro_name, int& status);

// Pauses for a number of seconds that it asks for.
void vso_sleep(int& status);

// Removes a variable from the variable table.
void vso_undefine(int& status);

// Draws the banner page (program name in large letters and the version).
void vso_draw_banner(const std::string& version, bool gui, int& status);
