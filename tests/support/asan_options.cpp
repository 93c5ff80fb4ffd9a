// Under AddressSanitizer an impossible allocation must come back as a null
// pointer (the code under test reports it), not end the process.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
