// Gives a test a HOME of its own and puts the caller's back afterwards, so
// "~" never reaches the real user's files.
#pragma once

#include <string>

#include "tests/support/scoped_env.h"

class ScopedHome : ScopedEnv {
 public:
  explicit ScopedHome(const std::string& home) : ScopedEnv("HOME", home.c_str()) {}
};
