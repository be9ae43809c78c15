#include "scene/FallPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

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
    m_c0 = y0;
    m_c1 = v + a * (target - y0);
    m_c2 = g / 2 - a * v;
    m_c3 = -a * g / 2;
    m_size0 = std::abs(y0);
    m_size1 = std::abs(v);
    m_size2 = std::abs(g);
    m_pull = std::abs(a);
    m_target = std::abs(target);
    m_finite = std::isfinite(m_c0) && std::isfinite(m_c1) && std::isfinite(m_c2) && std::isfinite(m_c3) &&
               std::isfinite(m_line);
    SetHorizon(0);
}

void FallPath::SetHorizon(double until) {
    // Each float operation rounds by at most 2^-24 of its result, and the age itself, the difference of
    // two clocks, by 2^-24 of itself, which moves the height by the slope times as much. A dozen
    // operations on terms no larger than these sizes stay within 2^-20 of them; the margin is 2^-14,
    // sixty-four times that.
    const double t = std::max(0.0, until);
    const double parabola = m_size0 + m_size1 * t + m_size2 * t * t;
    const double pulled = (m_target + parabola) * m_pull * t;
    const double slope = (std::abs(m_c1) + 2 * std::abs(m_c2) * t + 3 * std::abs(m_c3) * t * t) * t;
    const double margin = (parabola + pulled + slope) * 0x1p-14;
    m_level = m_line - margin;
    if (!std::isfinite(m_level))
        m_finite = false;
}

double FallPath::EarliestReach(double from, double until, double resolution) const {
    if (!(from <= until))
        return kNever;
    if (MayReach(from))
        return from;
    if (m_c3 == 0) {
        // No pull: a parabola, whose crossing is worked out. Taken a hair early, and trusted only when
        // the cubic is short of the level there: near a double root the formula may be off.
        const double crossing = FirstCrossing(from);
        if (!(crossing <= until))
            return kNever;
        const double early = std::max(from, crossing - 1e-9 * (1 + std::abs(crossing)));
        if (!MayReach(early))
            return early;
    }
    // The cubic is monotonic between the roots of its slope c1 + 2 c2 t + 3 c3 t^2: on each such piece
    // it reaches the level first at the piece's start, or inside it when it does at its end.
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
        if (MayReach(end))
            return FirstAbove(start, end, resolution);
        start = end;
        if (start >= until)
            break;
    }
    return kNever;
}

double FallPath::MeetsLine() const {
    if (!m_finite || m_c0 >= m_line)
        return 0;
    if (m_c3 == 0) {
        // A parabola: where it crosses the line, found as FirstCrossing finds it for the level.
        FallPath exact = *this;
        exact.m_level = m_line;
        return exact.FirstCrossing(0);
    }
    FallPath exact = *this;
    exact.m_level = m_line;
    // A cubic: its first piece that reaches the line, to within a millionth of a second.
    return exact.EarliestReach(0, 1e9, 1e-6);
}

// The first root of c2 t^2 + c1 t + c0 - level after `from`, at which a parabola that is below the
// level at `from` crosses it; infinity when it never does.
double FallPath::FirstCrossing(double from) const {
    const double a = m_c2, b = m_c1, c = m_c0 - m_level;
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

// The cubic rises through the level between low (below it) and high (at or above it): the last point
// found below it, within resolution of the crossing.
double FallPath::FirstAbove(double low, double high, double resolution) const {
    for (int i = 0; i < 64 && high - low > resolution; ++i) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high)
            break;
        (MayReach(middle) ? high : low) = middle;
    }
    return low;
}
