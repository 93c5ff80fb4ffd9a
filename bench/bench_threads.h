// Thread count of a benchmark: the row-block threads are set for the run
// of one benchmark and put back after it. Figures "on one core" take 1.
#pragma once

#include "services/row_blocks.h"

using BenchThreads = ScopedRowBlockThreads;
