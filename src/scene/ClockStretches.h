#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The clocks at the end of a run's steps, read as stretches over which they go up by one same amount (the
// float additions of one interval give the same sum throughout a binade of the clock, so a run of
// minutes has a few dozen): the first step to reach a time is then worked out within its stretch rather
// than searched for among the clocks. Clocks that go up unevenly (each a double sum rounded to a float,
// where the interval is near the float's unit) would make as many stretches as steps: past so many,
// they are searched by halves instead, each step its own stretch.
class ClockStretches {
public:
    struct Stretch {
        int64_t first = 0, last = 0;  // its steps
        double clock = 0;             // at its first step
        double step = 0, inverse = 0; // what each step adds, and 1 / that (0 when nothing is added)
        double Clock(int64_t k) const { return clock + double(k - first) * step; }
    };

    static constexpr size_t kMostStretches = 4096;

    // Reads the stretches of clocks, which go up or stay, and are kept by the caller while these are used.
    void Read(const std::vector<float>& clocks);
    bool Known() const { return m_clocks != nullptr; }
    // The first step from `from` on whose clock, less birth (in doubles), is at least age; the number of
    // clocks when none is.
    int64_t FirstAtOrAfter(double age, double birth, int64_t from);
    // The least a clock goes up by from a step to the next, up to the step `last`; infinity when there is
    // no such step.
    double ShortestStep(int64_t last) const;
    // The stretch a step lies in (one of the clocks').
    const Stretch& Holding(int64_t step);

private:
    const std::vector<float>* m_clocks = nullptr;
    std::vector<Stretch> m_stretches; // none when the clocks are searched by halves
    Stretch m_single;                 // a step's own stretch, then
    // The stretches the last answer and the last step asked for lay in: the next most often lies there too.
    size_t m_hint = 0, m_holding = 0;
};
