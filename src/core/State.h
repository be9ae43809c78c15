#pragma once

// Options and the five player profiles, and their save files.
class CState {
public:
    CState();
    virtual ~CState();

    void SaveProfile();
};

extern CState* g_pState;
