// SPDX-License-Identifier: MIT
// The program's own operator new (app/largeBlocks.cpp), linked into the
// programs, the tests and the benchmarks, never into a library: whoever
// links the figure's library keeps the allocator it has.
#pragma once

namespace tumbla {

// Whether the program's operator new puts large blocks on big pages: not
// under the sanitizers, which bring their own.
bool largeBlocksOnBigPages();

}  // namespace tumbla
