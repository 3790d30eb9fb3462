#ifndef ORVEL_BENCH_SUPPORT_HPP
#define ORVEL_BENCH_SUPPORT_HPP

// Shared by every benchmark program of every framework, so that each one does exactly the same work.

#include <cstdlib>

namespace bench {

// The workload's size: BENCH_COUNT from the environment, else the given default. The environment
// is used because every framework parses its own command line differently.
inline long count(long fallback) {
    char const* text = std::getenv("BENCH_COUNT");
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// A value the optimiser cannot see through, so that no check can be folded away at compile time.
inline long opaque(long value) {
    static long volatile sink;
    sink = value;
    return sink;
}

} // namespace bench

#endif
