#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

// Timing of one drawn frame: CPU time of this thread (a loaded machine
// stretches wall time but not this) and the median of the frames measured.

inline double ThreadMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
