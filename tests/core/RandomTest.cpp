/*
 * Exercises the global random source that SeedRandom resets and RandomNext, RandomInt and
 * RandomFloat draw from. Each test seeds first, so its draws do not depend on which tests ran
 * before it. The tests check that raw values span 0..kRandomMax and that one seed repeats its
 * sequence. They also check that the int and float helpers return both ends of their bounds.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(Random, FifteenBitValuesCoverTheWholeRange) {
    SeedRandom(1);
    int low = kRandomMax, high = 0;
    long long sum = 0;
    const int draws = 1000000;
    for (int i = 0; i < draws; ++i) {
        const int r = RandomNext();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kRandomMax);
        low = std::min(low, r);
        high = std::max(high, r);
        sum += r;
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, kRandomMax);
    // The mean of a million uniform draws should sit near the middle of the range; 100 is the
    // allowed drift.
    EXPECT_NEAR(double(sum) / draws, kRandomMax / 2.0, 100);
}

TEST(Random, SameSeedRepeatsTheSequence) {
    auto sequence = [](uint32_t seed) {
        SeedRandom(seed);
        std::vector<int> values;
        for (int i = 0; i < 32; ++i)
            values.push_back(RandomNext());
        return values;
    };
    EXPECT_EQ(sequence(42), sequence(42));
    EXPECT_NE(sequence(42), sequence(43));
    EXPECT_NE(sequence(0), sequence(1));
}

TEST(Random, RandomIntIncludesBothBounds) {
    SeedRandom(7);
    EXPECT_EQ(RandomInt(5, 5), 5);
    // With the bounds reversed, this call returns its first argument.
    EXPECT_EQ(RandomInt(7, 3), 7);

    int ones = 0;
    for (int i = 0; i < 10000; ++i) {
        const int r = RandomInt(0, 1);
        ASSERT_TRUE(r == 0 || r == 1);
        ones += r;
    }
    // 10000 fair coin flips have a standard deviation of 50, so 300 is a six-sigma margin.
    EXPECT_NEAR(ones, 5000, 300);

    // A shuffle swapping with RandomInt(0, size - 1) can pick every position, never one outside.
    std::vector<int> hits(7, 0);
    for (int i = 0; i < 7000; ++i) {
        const int r = RandomInt(0, 6);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 6);
        ++hits[size_t(r)];
    }
    for (int h : hits)
        EXPECT_NEAR(h, 1000, 150);

    // Spans wider than one 15-bit draw still reach their whole range.
    bool above = false;
    // The loop stops at the first value above one draw's range.
    for (int i = 0; i < 100 && !above; ++i)
        above = RandomInt(-3, 99999) > 32767;
    EXPECT_TRUE(above);
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        const int r = RandomInt(INT_MIN, INT_MAX);
        negative |= r < 0;
        positive |= r > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, RandomFloatReachesBothEnds) {
    SeedRandom(3);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 1000000; ++i) {
        const float f = RandomFloat(2, 4);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 4.0f);
        // The ends are compared exactly, so the float mapping must be able to yield 2 and 4
        // themselves.
        sawMin |= f == 2.0f;
        sawMax |= f == 4.0f;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);
    EXPECT_EQ(RandomFloat(5, 5), 5.0f);
}
