#pragma once

// The node data: a node's rows of the eight text tables (events, inventory, tags, puzzles,
// dialogue, journal, tutorial, tasks) and the lookups on them.
class CNodeInfo {
public:
    CNodeInfo();
    virtual ~CNodeInfo();

    // Copies the script of the named event into out (1024 bytes, or null). False for an unknown name.
    bool GetNodeEvent(const char* name, char* out);
    void UpdateJournal();
    void OnQueueEmpty();
};

extern CNodeInfo* g_pNodeInfo;
