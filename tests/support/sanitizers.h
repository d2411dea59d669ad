// SPDX-License-Identifier: MIT
// TUMBLA_UNDER_ASAN is defined in a build with AddressSanitizer, which
// reserves far more address space than a process limit allows and runs
// several times slower.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TUMBLA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUMBLA_UNDER_ASAN 1
#endif
#endif
