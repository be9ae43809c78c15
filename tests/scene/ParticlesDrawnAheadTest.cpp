// The particle runs' ways of working draws out ahead, against the one-at-a-time ways they stand for: the
// random values of a block, the points of pairs of them that lie inside a polygon's mask, the points a
// particle draws until one lies inside, the steps of a run's clocks, and the sums of its turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Random.h"
#include "scene/ClockStretches.h"
#include "scene/InsideDraws.h"
#include "scene/ParticleTurns.h"
#include "scene/PolygonRows.h"

namespace {

constexpr Lanes kEveryLanes[] = {Lanes::Widest, Lanes::Avx2, Lanes::One};

std::string NameOf(Lanes lanes) {
    return lanes == Lanes::Widest ? "widest" : lanes == Lanes::Avx2 ? "AVX2" : "one at a time";
}

// Whatever the lanes, the block holds what RandomNext gives from the same state, however many values are
// asked for (the wide loops leave a tail to the one-at-a-time loop) and wherever the state stands, its
// counter wrapping past 2^64 included.
TEST(ParticlesDrawnAhead, RandomValuesAheadAreThoseDrawnOneByOne) {
    for (const uint64_t state : {uint64_t{0}, uint64_t{17}, ~uint64_t{0} - 5 * random_detail::kIncrement}) {
        for (const size_t count :
             {size_t{1}, size_t{7}, size_t{8}, size_t{15}, size_t{16}, size_t{17}, size_t{1003}}) {
            SetRandomState(state);
            std::vector<uint32_t> drawn(count);
            for (uint32_t& value : drawn)
                value = uint32_t(RandomNext());
            EXPECT_EQ(DrawsBetween(state, RandomState()), count);
            for (const Lanes lanes : kEveryLanes) {
                std::vector<uint32_t> ahead(count + 1, 0xDEAD);
                RandomAhead(state, ahead.data(), count, lanes);
                EXPECT_EQ(std::vector<uint32_t>(ahead.begin(), ahead.end() - 1), drawn)
                    << NameOf(lanes) << ", " << count << " from " << state;
                EXPECT_EQ(ahead.back(), 0xDEADu) << NameOf(lanes) << ": written past the end";
                EXPECT_EQ(uint32_t(RandomAt(state, count - 1)), drawn.back());
            }
        }
    }
}

// A draw's remainder without a division is the remainder, for every 15-bit draw and divisors from 1 past
// the draws' range.
TEST(ParticlesDrawnAhead, DrawnRemaindersAreExact) {
    for (const uint32_t divisor :
         {1u, 2u, 3u, 7u, 640u, 1201u, 16383u, 16385u, 32767u, 32768u, 32769u, 40000u, uint32_t(INT32_MAX)}) {
        const DrawnRemainder by = DrawnRemainder::By(divisor);
        for (uint32_t draw = 0; draw <= uint32_t(kRandomMax); ++draw)
            ASSERT_EQ(by.Of(draw), draw % divisor) << draw << " by " << divisor;
    }
}

struct Polygon {
    std::string what;
    std::vector<POINT> points;
};

RECT BoundsOf(const std::vector<POINT>& points) {
    RECT bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : points) {
        bounds.left = std::min(bounds.left, p.x), bounds.right = std::max(bounds.right, p.x);
        bounds.top = std::min(bounds.top, p.y), bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

// Polygons whose masks the wide loops read: bounds touching the screen's edges, left and above the
// origin, wider than the draws reach, and a sliver that holds few of its points, so that a particle may
// draw the most points it may.
std::vector<Polygon> Polygons() {
    std::vector<Polygon> polygons;
    Polygon screen{"teeth from edge to edge of the screen", {}};
    for (int32_t x = 0; x < 1366; x += 20)
        screen.points.insert(screen.points.end(), {{x, 767}, {x + 10, 0}});
    screen.points.push_back({1365, 767});
    polygons.push_back(screen);
    polygons.push_back(
        {"a quadrilateral left and above the origin", {{-370, -250}, {130, -210}, {40, 170}, {-300, 90}}});
    polygons.push_back(
        {"a band wider than a draw reaches", {{-1000, 10}, {39000, 300}, {39000, 320}, {-1000, 30}}});
    polygons.push_back({"a sliver", {{0, 0}, {3000, 40}, {3000, 41}}});
    polygons.push_back({"a column two points wide", {{4, 0}, {6, 0}, {6, 50}, {4, 50}}});
    return polygons;
}

PolygonRows MaskOf(const Polygon& polygon, uint32_t& width, uint32_t& height) {
    const RECT bounds = BoundsOf(polygon.points);
    PolygonRows rows(polygon.points, bounds);
    width = uint32_t(std::max<int64_t>(int64_t{bounds.right} - bounds.left, 1));
    height = uint32_t(std::max<int64_t>(int64_t{bounds.bottom} - bounds.top, 1));
    rows.DrawIn(width, height);
    return rows;
}

// Every pair of the block, at every lane count, is marked as HoldsDrawn tells it, for counts that end
// inside a turn of the wide loops.
TEST(ParticlesDrawnAhead, PairsInsideAreMarkedAsEachIsTested) {
    for (const Polygon& polygon : Polygons()) {
        uint32_t width = 0, height = 0;
        const PolygonRows rows = MaskOf(polygon, width, height);
        ASSERT_TRUE(rows.Masked()) << polygon.what;
        std::vector<uint32_t> draws(2 * 1031);
        RandomAhead(99, draws.data(), draws.size());
        // Draws at the corners of the bounds, where a remainder or a row's last word goes wrong first.
        const uint32_t corners[] = {0, width - 1, uint32_t(kRandomMax), height - 1, width, height};
        std::copy(std::begin(corners), std::end(corners), draws.begin());
        for (const size_t count : {size_t{1}, size_t{9}, size_t{16}, size_t{23}, size_t{1031}}) {
            int held = 0;
            for (const Lanes lanes : kEveryLanes) {
                std::vector<uint64_t> inside((count + 63) / 64, ~uint64_t{0});
                rows.MarkDrawnInside(draws.data(), count, inside.data(), lanes);
                held = 0;
                for (size_t i = 0; i < count; ++i) {
                    const bool marked = (inside[i / 64] >> (i % 64) & 1) != 0;
                    ASSERT_EQ(marked, rows.HoldsDrawn(draws[2 * i], draws[2 * i + 1]))
                        << polygon.what << ", " << NameOf(lanes) << ", pair " << i << " of " << count;
                    held += marked;
                }
                for (size_t i = count; i < inside.size() * 64; ++i)
                    ASSERT_EQ(inside[i / 64] >> (i % 64) & 1, 0u)
                        << polygon.what << ": bit " << i << " past the end";
            }
            if (count == 1031) {
                EXPECT_GT(held, 0) << polygon.what;
            }
        }
    }
}

struct Drawn {
    uint32_t xDraw = 0, yDraw = 0;
    int points = 0;
    bool inside = false;
    uint64_t after = 0; // the state after the particle's draws
    bool operator==(const Drawn&) const = default;
};

// A particle's points drawn one by one, as the one-at-a-time spawn draws them: `before` draws, points
// until one lies inside or the most are drawn, then `after` draws.
Drawn DrawnOneByOne(const PolygonRows& rows, uint64_t& state, uint64_t before, uint64_t after) {
    state = StateAfter(state, before);
    Drawn drawn;
    while (drawn.points < InsideDraws::kMostPoints && !drawn.inside) {
        drawn.xDraw = uint32_t(RandomAt(state, 0));
        drawn.yDraw = uint32_t(RandomAt(state, 1));
        state = StateAfter(state, 2);
        ++drawn.points;
        drawn.inside = rows.HoldsDrawn(drawn.xDraw, drawn.yDraw);
    }
    state = StateAfter(state, after);
    drawn.after = state;
    return drawn;
}

// Particle after particle, across many blocks, with draws before and after their points that keep them
// on the same places of the pairs or move them from one to the other: the points found ahead are those
// drawn one by one, and so are the draws after them; a state moved elsewhere is followed there.
TEST(ParticlesDrawnAhead, PointsFoundAheadAreThoseDrawnOneByOne) {
    struct Draws {
        uint64_t before, after;
    };
    for (const Polygon& polygon : Polygons()) {
        uint32_t width = 0, height = 0;
        const PolygonRows rows = MaskOf(polygon, width, height);
        for (const Draws draws : {Draws{0, 2}, Draws{2, 4}, Draws{0, 3}, Draws{1, 0}, Draws{2, 7}}) {
            for (const Lanes lanes : kEveryLanes) {
                const std::string what = polygon.what + ", " + std::to_string(draws.before) + " before and " +
                                         std::to_string(draws.after) + " after, " + NameOf(lanes);
                InsideDraws ahead(rows, lanes);
                uint64_t expected = 5, state = 5;
                int mostPoints = 0;
                for (int particle = 0; particle < 3000; ++particle) {
                    if (particle == 1500)
                        expected = state = 123456789; // moved, as a restored run moves it
                    const Drawn one = DrawnOneByOne(rows, expected, draws.before, draws.after);
                    state = StateAfter(state, draws.before);
                    const InsideDraws::Drawn found = ahead.Next(state);
                    for (uint64_t k = 0; k < draws.after; ++k)
                        ASSERT_EQ(ahead.After(int(k)), uint32_t(RandomAt(state, k)))
                            << what << ", particle " << particle;
                    state = StateAfter(state, draws.after);
                    ASSERT_EQ((Drawn{found.xDraw, found.yDraw, found.points, found.inside, state}), one)
                        << what << ", particle " << particle;
                    mostPoints = std::max(mostPoints, found.points);
                }
                // The same particles passed over in one go.
                uint64_t passed = 5;
                std::vector<Drawn> each;
                passed = ahead.PassOver(
                    passed, 1500, draws.before, draws.after,
                    [&](int, uint64_t, const InsideDraws::Drawn& found) {
                        each.push_back({found.xDraw, found.yDraw, found.points, found.inside, 0});
                    });
                uint64_t again = 5;
                for (int particle = 0; particle < 1500; ++particle) {
                    Drawn one = DrawnOneByOne(rows, again, draws.before, draws.after);
                    one.after = 0;
                    ASSERT_EQ(each[size_t(particle)], one) << what << ", passed over, particle " << particle;
                }
                EXPECT_EQ(passed, again) << what;
                if (polygon.what == "a sliver") {
                    EXPECT_EQ(mostPoints, InsideDraws::kMostPoints) << what;
                }
            }
        }
    }
}

// The first step to reach an age from a birth, worked out within the stretches of the clocks, is the one
// a look at every clock finds, and so is the shortest step: for clocks added up in floats through binades,
// clocks rounded from doubles (whose steps change all the time), a clock that stops going up, and one clock
// alone.
TEST(ParticlesDrawnAhead, StepsWorkedOutInStretchesAreThoseLookedFor) {
    std::vector<std::vector<float>> runs;
    std::vector<float> added{60.0f};
    for (int k = 0; k < 150000; ++k)
        added.push_back(added.back() + 0.001f);
    runs.push_back(added);
    std::vector<float> rounded;
    for (int k = 0; k < 20000; ++k)
        rounded.push_back(float(3.7 + k * 0.0013));
    runs.push_back(rounded);
    // A millionth of a second added to 29 s in doubles: the float clocks go up by 0 or 2^-19 unevenly,
    // more stretches than are kept.
    std::vector<float> uneven;
    for (int k = 0; k < 100000; ++k)
        uneven.push_back(float(29.0 + k * 1e-6));
    runs.push_back(uneven);
    std::vector<float> stopping{16777000.0f};
    for (int k = 0; k < 3000; ++k)
        stopping.push_back(stopping.back() + 1.0f); // at 2^24, after 216 steps, it stops
    runs.push_back(stopping);
    runs.push_back({4.5f});
    for (const std::vector<float>& clocks : runs) {
        ClockStretches stretches;
        stretches.Read(clocks);
        const auto count = int64_t(clocks.size());
        const auto lookedFor = [&](double age, double birth, int64_t from) {
            int64_t k = from;
            while (k < count && !(double(clocks[size_t(k)]) - birth >= age))
                ++k;
            return k;
        };
        for (const int64_t last : {int64_t{0}, std::min<int64_t>(1, count - 1), count / 3, count - 1}) {
            double shortest = INFINITY;
            for (int64_t k = 0; k < last; ++k)
                shortest = std::min(shortest, double(clocks[size_t(k) + 1]) - clocks[size_t(k)]);
            EXPECT_EQ(stretches.ShortestStep(last), shortest) << clocks.size() << " clocks, up to " << last;
        }
        std::vector<int64_t> births;
        for (int64_t k = 0; k < count; k += std::max<int64_t>(1, count / 97))
            births.push_back(k);
        births.push_back(count - 1);
        for (const int64_t born : births) {
            const double birth = clocks[size_t(born)];
            for (const double age : {0.0, 1e-7, 0.0013, 0.001, 0.0131, 0.5, 2.0, 49.999, 1e6}) {
                for (const int64_t from : {born, std::min(born + 1, count), std::min(born + 7, count)}) {
                    // The age of a step exactly, and a hair either side of it.
                    const int64_t near = std::min(count - 1, from + 3);
                    for (const double asked : {age, double(clocks[size_t(near)]) - birth,
                                               std::nextafter(double(clocks[size_t(near)]) - birth, 0.0)}) {
                        ASSERT_EQ(stretches.FirstAtOrAfter(asked, birth, from), lookedFor(asked, birth, from))
                            << clocks.size() << " clocks, born at " << born << ", age " << asked << " from "
                            << from;
                    }
                }
            }
        }
    }
}

// A phase added up over many steps at once is the float sum of the steps one by one, to the bit: phases
// that grow through many binades from the clock, that shrink through 0 to below it, terms that tie
// halfway between two floats of the sum (so that the sum's last bit decides), too small to move it, sums
// among the smallest floats, and sums that overflow or are no number.
TEST(ParticlesDrawnAhead, PhasesAddedUpAtOnceAreTheirStepsOneByOne) {
    struct Case {
        float start, term;
        int64_t steps;
    };
    const std::vector<Case> cases = {
        {0, 0.05f, 300000},
        {150, 0.0015f, 300000},
        {0, 0.001f * 30, 298849},
        {-3, 0.001f, 100000},
        {2.5f, -0.0007f, 20000},
        {1, 0x1p-24f, 1000},
        {1, 0x1.8p-24f, 1001},
        {1.5f, 0x1.8p-23f, 999},
        {1, 0x1p-26f, 5000},
        {1e-40f, 1e-42f, 1000},
        {-1e-40f, 1e-41f, 100000},
        {3e38f, 1e37f, 100},
        {INFINITY, -INFINITY, 5},
        {NAN, 1, 3},
        {1, NAN, 3},
        {7, 0, 10},
        {7, 1, 0},
        {-0.0f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        float loop = c.start;
        for (int64_t k = 0; k < c.steps; ++k)
            loop += c.term;
        const float atOnce = AddedUp(c.start, c.term, c.steps);
        EXPECT_TRUE(std::memcmp(&atOnce, &loop, sizeof loop) == 0 || (std::isnan(atOnce) && std::isnan(loop)))
            << c.start << " + " << c.steps << " times " << c.term << ": " << atOnce << ", one by one "
            << loop;
    }
}

} // namespace
