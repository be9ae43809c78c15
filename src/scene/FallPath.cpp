#include "scene/FallPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// A search for where a path reaches the line stops after so many evaluations, the last age found short
// of the line kept: a path with figures far beyond any record's may take that many.
constexpr int kMostEvaluations = 64;

} // namespace

double LastMeeting(double originY, double velocityY, double gravity, double level) {
    const double c = originY - level, v = velocityY, g = gravity;
    if (g == 0)
        return v > 0 ? std::max(0.0, -c / v) : (c >= 0 && v == 0 ? 0.0 : kNever);
    const double discriminant = v * v - 2 * g * c;
    if ((c >= 0 && v >= 0) || discriminant < 0) // past it from the start, or never back short of it
        return 0;
    return (-v + std::sqrt(discriminant)) / g;
}

FallPath::FallPath(float originY, float velocityY, float gravity, float attraction, float targetY, float line)
    : m_line(line) {
    const double y0 = originY, v = velocityY, g = gravity, a = attraction, target = targetY;
    // (y0 + v t + g/2 t^2) + (target - (y0 + v t + g/2 t^2)) a t
    const double c0 = y0, c1 = v + a * (target - y0), c2 = g / 2 - a * v, c3 = -a * g / 2;
    // Each float operation rounds by at most 2^-24 of its result, and the age itself, the difference of
    // two clocks, by 2^-24 of itself, which moves the height by the slope times as much. A dozen
    // operations on terms no larger than the parabola's (|y0| + |v| t + |g| t^2), the pull's ((|target| +
    // the parabola's) |a| t) and the slope's times the age ((|c1| + 2 |c2| t + 3 |c3| t^2) t) stay within
    // 2^-20 of their sum; the margin is 2^-14 of it, sixty-four times that. Its terms add to the cubic's.
    const double sizeY = std::abs(y0), sizeV = std::abs(v), sizeG = std::abs(g), pull = std::abs(a);
    constexpr double kShare = 0x1p-14;
    m_c0 = c0 + kShare * sizeY;
    m_c1 = c1 + kShare * (sizeV + (std::abs(target) + sizeY) * pull + std::abs(c1));
    m_c2 = c2 + kShare * (sizeG + sizeV * pull + 2 * std::abs(c2));
    m_c3 = c3 + kShare * (sizeG * pull + 3 * std::abs(c3));
    m_finite = std::isfinite(m_c0) && std::isfinite(m_c1) && std::isfinite(m_c2) && std::isfinite(m_c3) &&
               std::isfinite(m_line);
}

double FallPath::EarliestReach(double from, double until, double resolution, ParticleWork& work) const {
    if (!(from <= until))
        return kNever;
    work.Charge(ParticleWork::Evaluation, 1);
    double below = Reaching(from) - m_line;
    if (!(below < 0))
        return from;
    if (m_c3 == 0) {
        // No pull: a parabola, whose crossing is worked out. Taken a hair early, and trusted only when
        // the path is short of the line there: near a double root the formula may be off.
        work.Charge(ParticleWork::Evaluation, 3);
        const double crossing = FirstCrossing(from);
        if (!(crossing <= until))
            return kNever;
        const double early = std::max(from, crossing - 1e-9 * (1 + std::abs(crossing)));
        if (!MayReach(early))
            return early;
    }
    // The path is monotonic between the roots of its slope c1 + 2 c2 t + 3 c3 t^2: on each such piece
    // it reaches the line first at the piece's start, or inside it when it does at its end.
    work.Charge(ParticleWork::Evaluation, 2);
    double turns[2];
    int count = 0;
    const double a = 3 * m_c3, b = 2 * m_c2, c = m_c1;
    if (a == 0) {
        if (b != 0)
            turns[count++] = -c / b;
    } else {
        const double discriminant = b * b - 4 * a * c;
        if (discriminant >= 0) {
            const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
            if (q != 0)
                turns[count++] = c / q;
            turns[count++] = q / a;
        }
    }
    std::sort(turns, turns + count);
    double start = from;
    for (int i = 0; i <= count; ++i) {
        const double end = i < count ? std::min(turns[i], until) : until;
        if (!(end > start))
            continue;
        work.Charge(ParticleWork::Evaluation, 1);
        const double above = Reaching(end) - m_line;
        if (!(above < 0))
            return FirstAbove(start, end, below, above, resolution, work);
        start = end, below = above;
        if (start >= until)
            break;
    }
    return kNever;
}

// The first root of c2 t^2 + c1 t + c0 - line after `from`, at which a parabola that is short of the
// line at `from` crosses it; infinity when it never does.
double FallPath::FirstCrossing(double from) const {
    const double a = m_c2, b = m_c1, c = m_c0 - m_line;
    double roots[2];
    int count = 0;
    if (a == 0) {
        if (b != 0)
            roots[count++] = -c / b;
    } else {
        const double discriminant = b * b - 4 * a * c;
        if (discriminant < 0)
            return kNever;
        const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
        if (q != 0)
            roots[count++] = c / q;
        roots[count++] = q / a;
    }
    std::sort(roots, roots + count);
    for (int i = 0; i < count; ++i)
        if (roots[i] > from)
            return roots[i];
    return kNever;
}

// The path rises through the line between low (short of it by below) and high (at or past it by
// above), monotonically: the last age found short of it, within resolution of the crossing. Each guess is
// where the chord between the two ends crosses the line; when one end stays twice running, its distance from
// the line counts half in the next chord (the Illinois rule), so both ends close in, in a few evaluations
// where halving the bracket would take twenty.
double FallPath::FirstAbove(double low, double high, double below, double above, double resolution,
                            ParticleWork& work) const {
    int kept = 0; // -1: low was moved last, 1: high was
    for (int i = 0; i < kMostEvaluations && high - low > resolution; ++i) {
        double guess = low + (high - low) * (below / (below - above));
        if (!(guess > low && guess < high)) // no number, or the chord's rounding: halves then
            guess = low + (high - low) / 2;
        if (!(guess > low && guess < high))
            break;
        work.Charge(ParticleWork::Evaluation, 1);
        const double excess = Reaching(guess) - m_line;
        if (excess < 0) {
            low = guess, below = excess;
            if (kept < 0)
                above /= 2;
            kept = -1;
        } else {
            high = guess, above = excess;
            if (kept > 0)
                below /= 2;
            kept = 1;
        }
    }
    return low;
}
