#include "core/State.h"

CState* g_pState = nullptr;

CState::CState() {
    g_pState = this;
}

CState::~CState() {
    if (g_pState == this)
        g_pState = nullptr;
}

void CState::SaveProfile() {}
