#pragma once
// The processor's wide instructions, for the loops compiled for them function by function.
#if defined(__x86_64__)
// GCC 12's own 512-bit intrinsics trip its maybe-uninitialized warning (an undefined vector they pass
// through); nothing of ours is concerned. clang has no such warning.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
