// The reverse-Polish calculator.
#pragma once

#include <complex>

// Runs the calculator until the user leaves it.
void vso_calculator(int& status);

// Pushes a value onto a stack of `capacity` values (element 0 at the
// bottom): a full stack loses its bottom value.
void vso_pushstack(std::complex<float> value, int capacity, int& depth, std::complex<float>* stack);
