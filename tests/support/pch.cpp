// Carries the precompiled header the test executables reuse; never run.
int main() { return 0; }
