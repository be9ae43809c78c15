/*
 * Scans the pairs in order and returns the first whose condition list evaluates true.
 */
#include "scene/ConditionPair.h"

#include "core/Conditions.h"

const ConditionPair* FirstTruePair(const ConditionPairList& pairs) {
    for (const ConditionPair& pair : pairs)
        if (EvaluateConditionList(pair.condition.c_str()))
            return &pair;
    return nullptr;
}
