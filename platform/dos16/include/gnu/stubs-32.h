/* The DOS build compiles with -m16 against the host's C headers, which
 * name the i386 stubs of a C library that is not installed here. The
 * DOS build brings its own small C library (platform/dos16/libc), so
 * there is nothing to stub. */
