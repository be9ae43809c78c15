#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Random.h"
#include "core/WideLoops.h"

class PolygonRows;
class ParticleWork;

// Points drawn in a polygon's bounds until one lies inside its mask (PolygonRows::HoldsDrawn), at most
// kMostPoints of them, for one particle after another. The random sequence only counts up, so the draws
// ahead of where it stands are worked out a block at a time, with whether the point of each draw and the
// next lies inside; a particle's points are then found among those, many at a look, rather than drawn and
// tested one by one. The block holds nothing but those values: wherever the sequence was moved to, they
// are the ones it would draw.
class InsideDraws {
public:
    static constexpr int kMostPoints = 64;
    // The draws after a particle's points that can be read (After).
    static constexpr int kMostAfter = 16;

    // rows has its mask, and DrawIn was called on it. The draws worked out are charged to work, if given.
    explicit InsideDraws(const PolygonRows& rows, Lanes lanes = Lanes::Widest, ParticleWork* work = nullptr);

    struct Drawn {
        uint32_t xDraw = 0, yDraw = 0; // the last point's draws
        int points = 0;                // points drawn
        bool inside = false;           // the last lies inside; otherwise kMostPoints were drawn, none inside
    };
    // From the state of the random sequence `state`: draws points until one lies inside or kMostPoints
    // are drawn, and leaves the state after them.
    Drawn Next(uint64_t& state);
    // The draws that follow the last points found: the one `ahead` places after them (0: the next), below
    // kMostAfter.
    uint32_t After(int ahead) const { return m_draws[m_next + size_t(ahead)]; }
    // Next for count particles in turn from `state`, each drawing `before` draws first and `after` (at
    // most kMostAfter) after its points, as each(i, state before its draws, drawn) is told; the state
    // after the last one's draws. Within a block the places of the draws are followed rather than the
    // states, which take a multiplication each to reach.
    template <class Each>
    uint64_t PassOver(uint64_t state, int count, uint64_t before, uint64_t after, Each each);

private:
    static constexpr size_t kBlock = 4096; // draws worked out at once
    // The last place of the block a particle's draws may start at.
    static constexpr uint64_t kLastStart = kBlock - 2 * kMostPoints - kMostAfter;
    void Fill(uint64_t state);
    // Marks the points that start at the block's odd places.
    void MarkOdd();
    // The points from the place `at` of the block on; next becomes the place after them.
    Drawn Find(uint64_t at, size_t& next);
    // The place in the block of the state, refilling the block from it when it lies beyond.
    uint64_t PlaceOf(uint64_t state);

    const PolygonRows& m_rows;
    Lanes m_lanes;
    ParticleWork* m_work;
    uint64_t m_base = 0; // the state the block's draws follow
    bool m_filled = false, m_oddMarked = false;
    size_t m_next = 0;                    // where the draws after the last points found start
    std::array<uint32_t, kBlock> m_draws; // after m_base
    // Bit i of the first half: the point of draws 2i and 2i + 1 lies inside; of the second, of draws 2i + 1
    // and 2i + 2. A particle whose draws are even in number starts where the one before did, so that the
    // second is seldom needed: it is marked when it is. Each half has a word more than its points, for
    // the words of bits that begin inside the last. In the object rather than behind a pointer: a walk
    // from particle to particle then waits on one look, not two.
    static constexpr size_t kHalf = kBlock / 128 + 1;
    std::array<uint64_t, 2 * kHalf> m_inside{};
};

inline InsideDraws::Drawn InsideDraws::Find(uint64_t at, size_t& next) {
    if ((at & 1) != 0 && !m_oddMarked)
        MarkOdd();
    // The points from `at` on, one a bit. The eight bytes from the one the first lies in hold at least 57
    // of them, enough for most particles, in one look; a particle that needs more takes the 64 from the
    // two words they lie in.
    static_assert(kMostPoints == 64);
    const uint64_t* inside = &m_inside[(at & 1) * kHalf];
    const size_t first = size_t(at / 2);
    uint64_t held = 0;
    std::memcpy(&held, reinterpret_cast<const unsigned char*>(inside) + first / 8, sizeof held);
    held >>= first % 8;
    if (held == 0) {
        const size_t word = first / 64;
        const unsigned shift = unsigned(first % 64);
        held = inside[word] >> shift;
        if (shift != 0)
            held |= inside[word + 1] << (64 - shift);
    }
    Drawn drawn;
    drawn.inside = held != 0;
    drawn.points = drawn.inside ? std::countr_zero(held) + 1 : kMostPoints;
    const size_t last = size_t(at) + 2 * size_t(drawn.points - 1);
    drawn.xDraw = m_draws[last];
    drawn.yDraw = m_draws[last + 1];
    next = last + 2;
    m_next = next;
    return drawn;
}

inline uint64_t InsideDraws::PlaceOf(uint64_t state) {
    const uint64_t at = DrawsBetween(m_base, state);
    if (m_filled && at <= kLastStart)
        return at;
    Fill(state);
    return 0;
}

[[gnu::always_inline]] inline InsideDraws::Drawn InsideDraws::Next(uint64_t& state) {
    size_t next = 0;
    const Drawn drawn = Find(PlaceOf(state), next);
    state = StateAfter(m_base, next);
    return drawn;
}

template <class Each>
uint64_t InsideDraws::PassOver(uint64_t state, int count, uint64_t before, uint64_t after, Each each) {
    uint64_t at = PlaceOf(state);
    for (int i = 0; i < count; ++i) {
        uint64_t start = at;
        at += before;
        if (at > kLastStart) {
            Fill(StateAfter(m_base, at));
            at = 0;
            start = 0 - before;
        }
        size_t next = 0;
        each(i, StateAfter(m_base, start), Find(at, next));
        at = next + after;
    }
    return StateAfter(m_base, at);
}
