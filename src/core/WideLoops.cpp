/*
 * Reports whether a Lanes choice runs its AVX-512 or AVX2 loops. Each processor feature is asked
 * once and cached in a function-local static; other targets report neither.
 */
#include "core/WideLoops.h"

namespace {

bool HasAvx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool HasAvx512() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return has;
#else
    return false;
#endif
}

} // namespace

bool RunsAvx512(Lanes lanes) {
    return lanes == Lanes::Widest && HasAvx512();
}

bool RunsAvx2(Lanes lanes) {
    // Widest also passes here, so it runs AVX2 where AVX-512 is missing.
    return lanes != Lanes::One && HasAvx2();
}
