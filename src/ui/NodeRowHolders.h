#pragma once
#include "core/StringUtil.h"

#include <functional>
#include <memory>
#include <vector>

// The screens that point into the node data's rows (the main dialogue box, a movie's caption box, the
// tutorial) join this list while they live. ClearNode has one hook for letting go of rows; the list
// answers it by telling every holder, in the order they joined.
void AddNodeRowHolder(const void* owner, std::function<void()> release);
void RemoveNodeRowHolder(const void* owner);

// The index-th row (0-based, in table order) of a node list whose key, read by keyOf, equals the key
// without regard to case; null when there are not that many.
template <class Row, class KeyOf>
Row* FindNthRow(const std::vector<std::unique_ptr<Row>>& rows, const char* key, int index, KeyOf keyOf) {
    if (!key || index < 0)
        return nullptr;
    for (const auto& row : rows)
        if (EqualNoCase(keyOf(*row), key) && index-- == 0)
            return row.get();
    return nullptr;
}
