#include "ui/Interface.h"

#include "scene/ObjSprite.h"

CInterface* g_pInterface = nullptr;
bool g_bDragging = false;

CInterface::CInterface() {
    g_pInterface = this;
}

CInterface::~CInterface() {
    if (g_pInterface == this)
        g_pInterface = nullptr;
}

bool CInterface::OnLButtonDown(uint16_t, uint16_t) {
    return false;
}
void CInterface::OnDragMove(uint16_t, uint16_t) {}
bool CInterface::OnDrop(uint16_t, uint16_t) {
    return false;
}
void CInterface::OnClick(uint16_t, uint16_t) {}
void CInterface::OnLButtonUp(uint16_t, uint16_t) {}
void CInterface::OnRButtonDown(uint16_t, uint16_t) {}
void CInterface::OnRButtonUp(uint16_t, uint16_t) {}
void CInterface::OnKeyUp(uint8_t) {}
void CInterface::OnChar(uint8_t) {}
bool CInterface::IsInputAllowed() const {
    return true;
}
void CInterface::Update(float) {}
void CInterface::Render() {}
void CInterface::OnLostDevice() {}
void CInterface::OnResetDevice() {}
void CInterface::StartFade(short, CEventLoop*, float) {}
void CInterface::SetLetterboxListener(short, CEventLoop*) {}
void CInterface::SetLetterbox(short) {}
void CInterface::DrawFade(short, const RECT*) {}
bool CInterface::GetInterfaceText(const char*, std::string& out) const {
    out = "Interface Text Not Found";
    return false;
}
bool CInterface::CanShowCursor() const {
    return false;
}
CObjSprite* CInterface::GetCursorSprite(int) const {
    return nullptr;
}
void CInterface::LoadInterfaceText() {}
void CInterface::LoadCursors() {}
void CInterface::UpdateLetterbox(float) {}
void CInterface::UpdateFade(float) {}
void CInterface::DrawLetterbox() {}
void CInterface::DrawCursor(int, const std::string&) {}
