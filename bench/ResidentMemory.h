#pragma once
// Resident memory of the benchmark's own process, for the memory figures.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace qv::bench {

// In MB. `trimmed` first hands what the allocator holds free back to the
// system, so that the figure is what is held, not what was used for a moment.
inline double residentMb(bool trimmed) {
    if (trimmed) ::malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

}  // namespace qv::bench
