#pragma once

// Condition lists guard script lines and choose object labels, actions and scene scripts. Their words ask
// every subsystem (the bar, the overlay screens, the scenes, the display), so they are defined in the top
// level (app/Conditions.cpp); every layer may call them.
// A null or empty list, and the list "1", are true. Items are separated by "," (all must hold) or, as
// soon as the list holds one "|", by either separator (one must hold); parentheses group a sub-list.
bool EvaluateConditionList(const char* list);
// One condition word with its arguments, negated by a leading "!" or " !". Unknown words are false.
bool EvaluateCondition(const char* condition);
