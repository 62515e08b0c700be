// The reader tests' file builders, compiled into the benchmark program too so
// that the benchmarks decode the same kind of files the tests do.
#include "tests/framework/imagefiles/ImageFixtures.cpp"
