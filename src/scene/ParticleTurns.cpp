#include "scene/ParticleTurns.h"

#include <cfloat>
#include <cmath>

namespace {

// The number of whole additions of `added` that keep a sum of a binade in it, its sum before rounding
// too: the sum moves by added, the sum before rounding by term.
double AdditionsWithin(double sum, double added, double term) {
    int exponent = 0;
    std::frexp(sum, &exponent); // |sum| lies in [2^(exponent - 1), 2^exponent)
    const double size = std::fabs(sum), step = std::fabs(added), reach = std::fabs(term) + step;
    const bool grows = (sum > 0) == (added > 0);
    const double room =
        grows ? std::ldexp(1.0, exponent) - size - reach : size - reach - std::ldexp(1.0, exponent - 1);
    return room > 0 ? std::floor(room / step) : 0;
}

bool SameBinade(float a, float b) {
    return std::signbit(a) == std::signbit(b) && std::ilogb(a) == std::ilogb(b);
}

} // namespace

// In a binade the floats are whole numbers of one unit. Adding term to one of them rounds to the nearest
// such number: where it rounds to depends only on the term, or, at a tie, on the sum being an even number
// of units. So once two additions running from a sum of a binade, ending in it, have added the same
// amount, each addition adds that amount while the sum stays in the binade, the sum before rounding too:
// at a tie the equal amount is even, which keeps the sum even. The sums of normal floats are then
// stepped over at once; near 0, and for sums that are no finite number, each addition is made.
float AddedUp(float sum, float term, int64_t steps) {
    while (steps > 0) {
        if (!std::isfinite(sum))
            return sum + term; // no finite number: one more addition, and the sum stays what it is
        const float first = sum + term;
        if (--steps == 0)
            return first;
        const float second = first + term;
        --steps;
        const double added = double(second) - double(first);
        const bool steady = added == double(first) - double(sum) && SameBinade(sum, first) &&
                            SameBinade(first, second) && std::fabs(second) >= FLT_MIN;
        sum = second;
        if (!steady || steps == 0)
            continue;
        if (added == 0)
            return sum; // the term is too small to move it
        const double additions = std::fmin(AdditionsWithin(sum, added, term), double(steps));
        sum = float(double(sum) + additions * added);
        steps -= int64_t(additions);
    }
    return sum;
}
