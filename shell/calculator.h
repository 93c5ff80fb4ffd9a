// The reverse-Polish calculator.
#pragma once

// Runs the calculator until the user leaves it.
void vso_calculator(int& status);
