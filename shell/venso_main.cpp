#include "shell/main_program.h"

#if defined(__SANITIZE_ADDRESS__)
// A refused allocation is reported by the program itself (status 11002).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv) { return venso(argc, argv); }
