// Commands of the application shell used by the keyboard interface: help,
// information, internal memories, messages and questions in macros,
// sequences, pauses and variables.
#pragma once

#include <string>

#include "services/data_set.h"

// The help text of the keyboard interface (`gui` FALSE) or of the GUI.
void vso_help(bool gui, int& status);

// "I2C": converts an integer to its text and stores it in a variable.
void vso_i2c(int& status);

// Writes the state of the program arrays, the data and the memory.
void vso_information(VsoDataSet& current, VsoDataSet& memory, int& status);

// Stores or recovers a data region in one of the internal memories.
void vso_internalmemory(VsoDataSet& current, VsoDataSet& memory, int& status);

// Lists the command-language variables with their types and values.
void vso_listvariables(int& status);

// Shows a user-defined message, with the data displayed behind it.
void vso_message(VsoDataSet& current, VsoDataSet& memory, int& status);

// Asks for new limits of the region of interest in pixels.
void vso_pixelregion(VsoDataSet& current, VsoDataSet& memory, int& status);

// Asks an interactive question during a macro and stores the answer in a
// variable.
void vso_question(VsoDataSet& current, VsoDataSet& memory, int& status);

// Runs a macro once for each file of a numbered series; the macro name is
// the default offered and may be changed.
void vso_sequence(std::string& macro_name, int& status);

// Pauses for a number of seconds that it asks for.
void vso_sleep(int& status);

// Removes a variable from the variable table.
void vso_undefine(int& status);
