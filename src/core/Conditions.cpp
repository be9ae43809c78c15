/*
 * True only for the text "1", plus a null or empty list.
 */
#include "core/Conditions.h"

bool EvaluateConditionList(const char* list) {
    return list == nullptr || list[0] == 0 || (list[0] == '1' && !list[1]);
}

bool EvaluateCondition(const char* condition) {
    return condition && condition[0] == '1' && !condition[1];
}
