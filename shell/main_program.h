// The main program: start-up, one interface loop, shut-down.
#pragma once

// Runs VENSO; returns the process exit code (0 on every orderly end).
int venso(int argc, char** argv);
