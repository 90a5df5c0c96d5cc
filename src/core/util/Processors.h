// How many processors this process may run on: those of its affinity mask (taskset, a container's
// cpuset), which the thread pools size themselves by. hardware_concurrency() counts every
// processor of the machine, also those the process is kept off.
#pragma once

namespace tolvaro {

// At least 1.
unsigned UsableProcessors();

}  // namespace tolvaro
