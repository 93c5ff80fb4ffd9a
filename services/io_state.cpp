/*
 * Defines the shared input state; the current line starts out blank.
 */
#include "services/io_state.h"

IoDbdb io_dbdb;
std::string io_dbinteractive(io_line_length, ' ');
