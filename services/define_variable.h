// The define-variable command of the command language.
#pragma once

// Asks for a variable's name, type and value and defines it, offering the
// current ones as defaults; successive calls offer the defined variables in
// turn.
void io_variable(int& status);
