#pragma once
#include "core/StringUtil.h"

#include <memory>
#include <vector>

// A screen that points into the node data's rows, or keeps something with them (the main dialogue box,
// a movie's caption box, the tutorial, the journal's page art). It joins the list below while it lives;
// the node data tells every holder, in the order they joined, before it frees its rows.
class INodeRowHolder {
public:
    virtual void ReleaseNodeRows() = 0;

protected:
    ~INodeRowHolder() = default;
};

void AddNodeRowHolder(INodeRowHolder* holder);
void RemoveNodeRowHolder(INodeRowHolder* holder);
// Every holder lets go of the rows (CNodeInfo::ClearNode).
void ReleaseNodeRowHolders();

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
