#include "core/util/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tolvaro {

unsigned UsableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<unsigned>(count);
    }
    // A mask larger than the set holds (more than 1,024 processors) or no answer at all.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace tolvaro
