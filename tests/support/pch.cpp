// Carries the precompiled header the test executables reuse.
