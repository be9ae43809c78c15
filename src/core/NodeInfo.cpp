#include "core/NodeInfo.h"

CNodeInfo* g_pNodeInfo = nullptr;

CNodeInfo::CNodeInfo() {
    g_pNodeInfo = this;
}

CNodeInfo::~CNodeInfo() {
    if (g_pNodeInfo == this)
        g_pNodeInfo = nullptr;
}

bool CNodeInfo::GetNodeEvent(const char*, char* out) {
    if (out)
        out[0] = 0;
    return false;
}

void CNodeInfo::UpdateJournal() {}

void CNodeInfo::OnQueueEmpty() {}
