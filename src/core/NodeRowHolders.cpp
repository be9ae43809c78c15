#include "core/NodeRowHolders.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<INodeRowHolder*>& Holders() {
    static std::vector<INodeRowHolder*> holders;
    return holders;
}

} // namespace

void AddNodeRowHolder(INodeRowHolder* holder) {
    RemoveNodeRowHolder(holder);
    Holders().push_back(holder);
}

void RemoveNodeRowHolder(INodeRowHolder* holder) {
    std::erase(Holders(), holder);
}

void ReleaseNodeRowHolders() {
    // A release reports to the interpreters, whose scripts could in principle create or delete a holder:
    // each holder of the list as it stands is looked up afresh before it is told.
    const std::vector<INodeRowHolder*> holders = Holders();
    for (INodeRowHolder* holder : holders) {
        const auto& live = Holders();
        if (std::find(live.begin(), live.end(), holder) != live.end())
            holder->ReleaseNodeRows();
    }
}
