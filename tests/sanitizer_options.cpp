// The sanitizer runtime's defaults for every test program of the sanitizer build; ASAN_OPTIONS
// still adds to them and wins.
//
// Up to GCC 13 the runtime's __tls_get_addr interceptor takes a dynamic TLS block that malloc
// happens to place 16 bytes past a page boundary for one of glibc before 2.25, reads a range from
// the two words in front of it, and the leak checker's tracer then crashes at exit after every
// test has passed. Which program it hits moves with any change of its allocations. Our dynamic TLS
// is that of the libraries loaded with dlopen (libcurl and its TLS library); leaks are still found.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
