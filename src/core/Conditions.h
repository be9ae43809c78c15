#pragma once

// Condition lists guard script lines and choose object labels, actions and scene scripts.
// A null or empty list, and the list "1", are true.
bool EvaluateConditionList(const char* list);
bool EvaluateCondition(const char* condition);
