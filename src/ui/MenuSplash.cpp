#include "ui/MenuSplash.h"

#include "core/EventLoop.h"
#include "core/PathResolver.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Interface.h"

#include <cstdio>
#include <strings.h>

namespace {

void LogoName(char* out, size_t size, int number) {
    std::snprintf(out, size, "logo%d.jpg", number);
}

void PlaceAtOrigin(CObj* object) {
    object->m_vPos.x = 0;
    object->m_vPos.y = 0;
    object->StoreHome(0, 0);
}

} // namespace

// The overlay is built while its scene enters, so the scene being entered is the current one.
CMenuSplash::CMenuSplash() {
    if (!g_pCurrentScene)
        return;
    if (CObj* logo = g_pCurrentScene->FindObject("logo"))
        PlaceAtOrigin(logo);
}

CMenuSplash::~CMenuSplash() = default;

void CMenuSplash::Update(float seconds) {
    if (m_bChangeQueued)
        return;
    m_fTimer += seconds;
    if (m_fTimer < kLogoSeconds)
        return;
    m_fTimer = 0;
    ++m_nLogo;
    char name[32];
    LogoName(name, sizeof name, m_nLogo);
    if (!g_pEventLoop)
        return;
    // Until the next logo is up, or for good once the menu is on its way, the timer stands and clicks and
    // keys do nothing: a second change would skip a logo or open the menu twice.
    m_bChangeQueued = true;
    if (DiskFileExists(name)) {
        g_pEventLoop->RunScript("fade out, action splash, wait .1, fade in", nullptr);
    } else {
        m_bMenuQueued = true;
        g_pEventLoop->RunScript("scene change menu_main, action profiles", nullptr);
    }
}

// Skipping during a full-screen fade would cut the fade in two.
void CMenuSplash::SkipWhenNotFading() {
    if (!m_bChangeQueued && g_pInterface && g_pInterface->m_nFadeMode == 0)
        m_fTimer = kLogoSeconds;
}

void CMenuSplash::OnClick(int16_t, int16_t) {
    SkipWhenNotFading();
}

void CMenuSplash::OnChar(int) {
    SkipWhenNotFading();
}

void CMenuSplash::OnCommand(const char* command, const char*) {
    if (!command || strcasecmp(command, "splash") != 0 || !m_pOwnerScene)
        return;
    m_bChangeQueued = false;
    CObj* logo = m_pOwnerScene->FindObject("logo");
    if (!logo)
        return;
    if (auto* sprite = dynamic_cast<CObjSprite*>(logo))
        sprite->ReleaseTexture();
    char name[32];
    LogoName(name, sizeof name, m_nLogo);
    logo->Load(name);
    PlaceAtOrigin(logo);
}
