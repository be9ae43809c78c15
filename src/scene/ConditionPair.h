#pragma once
#include <string>
#include <vector>

// A text chosen by a condition: object labels, actions and cursors, and a scene's music, entry and
// hint scripts. In a list the first pair whose condition holds wins.
struct ConditionPair {
    std::string condition; // a condition list; empty or "1" is true
    std::string value;
};

using ConditionPairList = std::vector<ConditionPair>;

// The first pair of the list whose condition holds, or null.
const ConditionPair* FirstTruePair(const ConditionPairList& pairs);
