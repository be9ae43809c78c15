#include "ui/NodeRowHolders.h"

#include "core/StateHooks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Holder {
    const void* owner;
    std::function<void()> release;
};

std::vector<Holder>& Holders() {
    static std::vector<Holder> holders;
    return holders;
}

void ReleaseAll() {
    // A release reports to the interpreters, whose scripts could in principle create or delete a holder:
    // each holder of the list as it stands is looked up afresh before it is told.
    std::vector<const void*> owners;
    for (const Holder& holder : Holders())
        owners.push_back(holder.owner);
    for (const void* owner : owners) {
        auto& holders = Holders();
        auto found = std::find_if(holders.begin(), holders.end(),
                                  [owner](const Holder& holder) { return holder.owner == owner; });
        if (found != holders.end()) {
            std::function<void()> release = found->release;
            release();
        }
    }
}

} // namespace

void AddNodeRowHolder(const void* owner, std::function<void()> release) {
    RemoveNodeRowHolder(owner);
    Holders().push_back({owner, std::move(release)});
    g_StateHooks.releaseNodeRows = ReleaseAll;
}

void RemoveNodeRowHolder(const void* owner) {
    auto& holders = Holders();
    std::erase_if(holders, [owner](const Holder& holder) { return holder.owner == owner; });
    if (holders.empty())
        g_StateHooks.releaseNodeRows = nullptr;
}
