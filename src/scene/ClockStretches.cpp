/*
 * Read splits a list of non-decreasing clocks into stretches of equal steps, or into none when
 * there would be more than kMostStretches; the queries then fall back to a binary search, a scan
 * or a one-step stretch over the clocks themselves. FirstAtOrAfter and Holding keep the index of
 * the stretch they last answered with and walk from there, so calls whose arguments move slowly
 * take few steps. The clocks vector is held by pointer, so it must outlive every later query.
 */
#include "scene/ClockStretches.h"

#include <algorithm>
#include <cmath>

void ClockStretches::Read(const std::vector<float>& clocks) {
    m_clocks = &clocks;
    m_stretches.clear();
    m_hint = m_holding = 0;
    const auto count = int64_t(clocks.size());
    for (int64_t k = 0; k < count;) {
        // A stretch goes on while each clock is its first plus so many steps, exactly: the product and the
        // sum are exact in doubles as long as they give a float.
        Stretch stretch;
        stretch.first = k;
        stretch.clock = clocks[size_t(k)];
        // The step comes from the first two clocks, and a final lone clock gets step 0. For
        // example, clocks 1.0, 1.5, 2.0, 2.6 give one stretch over steps 0 to 2 with step 0.5,
        // then one of step 3 alone.
        stretch.step = k + 1 < count ? double(clocks[size_t(k) + 1]) - stretch.clock : 0;
        stretch.inverse = stretch.step > 0 ? 1 / stretch.step : 0;
        int64_t last = k;
        while (last + 1 < count && stretch.Clock(last + 1) == double(clocks[size_t(last) + 1]))
            ++last;
        stretch.last = last;
        // With too many stretches, clearing them makes every query search the clocks directly.
        if (m_stretches.size() == kMostStretches) {
            m_stretches.clear();
            return;
        }
        m_stretches.push_back(stretch);
        k = last + 1;
    }
}

int64_t ClockStretches::FirstAtOrAfter(double age, double birth, int64_t from) {
    if (m_stretches.empty()) {
        const std::vector<float>& clocks = *m_clocks;
        const auto first = clocks.begin() + std::min<int64_t>(from, int64_t(clocks.size()));
        return std::partition_point(first, clocks.end(),
                                    [&](float clock) { return !(clock - birth >= age); }) -
               clocks.begin();
    }
    const auto reached = [&](const Stretch& stretch, int64_t k) { return stretch.Clock(k) - birth >= age; };
    const auto end = m_stretches.back().last + 1;
    if (from >= end)
        return end;
    // The first stretch whose last step reaches the age, from the last answer's on either side.
    size_t i = std::min(m_hint, m_stretches.size() - 1);
    while (i + 1 < m_stretches.size() && !reached(m_stretches[i], m_stretches[i].last))
        ++i;
    while (i > 0 && reached(m_stretches[i - 1], m_stretches[i - 1].last))
        --i;
    m_hint = i;
    const Stretch& stretch = m_stretches[i];
    if (!reached(stretch, stretch.last))
        return end;
    const int64_t low = std::max(from, stretch.first);
    if (reached(stretch, low))
        return low;
    // The step worked out, then put right by what rounding may have moved it.
    int64_t k = stretch.last;
    if (stretch.inverse > 0) {
        // This is how many steps past the stretch's first are needed to cover the rest of the age.
        // For example, clock 10, step 0.5, birth 0 and age 11 give ceil(1 * 2) = 2. The walks
        // below correct for rounding in either direction.
        const double ahead = std::ceil((age - (stretch.clock - birth)) * stretch.inverse);
        if (ahead < double(stretch.last - stretch.first))
            k = std::max(low, stretch.first + int64_t(std::max(ahead, 0.0)));
    }
    while (k > low && reached(stretch, k - 1))
        --k;
    while (!reached(stretch, k))
        ++k;
    return k;
}

double ClockStretches::ShortestStep(int64_t last) const {
    double shortest = INFINITY;
    if (m_stretches.empty()) {
        const std::vector<float>& clocks = *m_clocks;
        for (int64_t k = 0; k < std::min<int64_t>(last, int64_t(clocks.size()) - 1); ++k)
            shortest = std::min(shortest, double(clocks[size_t(k) + 1]) - double(clocks[size_t(k)]));
        return shortest;
    }
    for (size_t i = 0; i < m_stretches.size() && m_stretches[i].first <= last; ++i) {
        const Stretch& stretch = m_stretches[i];
        // A stretch's own step counts only when it holds two steps no later than last.
        if (stretch.first < std::min(stretch.last, last))
            shortest = std::min(shortest, stretch.step);
        // The step into it from the stretch before.
        if (i > 0)
            shortest = std::min(shortest, stretch.clock - m_stretches[i - 1].Clock(stretch.first - 1));
    }
    return shortest;
}

const ClockStretches::Stretch& ClockStretches::Holding(int64_t step) {
    if (m_stretches.empty()) {
        // Without stretches, each step is its own stretch and adds nothing.
        m_single = Stretch{step, step, double((*m_clocks)[size_t(step)]), 0, 0};
        return m_single;
    }
    size_t i = std::min(m_holding, m_stretches.size() - 1);
    while (i + 1 < m_stretches.size() && m_stretches[i].last < step)
        ++i;
    while (i > 0 && m_stretches[i].first > step)
        --i;
    m_holding = i;
    return m_stretches[i];
}
