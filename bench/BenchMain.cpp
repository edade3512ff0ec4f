// main() of the benchmarks of logic: every benchmark of the executable runs in one Qt core
// application; --benchmark_filter picks one.
#include "BenchSupport.h"

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv); }
