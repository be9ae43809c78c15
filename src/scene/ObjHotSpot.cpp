/*
 * Runs an area the cursor can hover. Read adds the optional 'HOTS' chunk's highlight name and two
 * sound names to the sprite's data. Update checks the mouse each frame and acts only when the
 * hover state flips. OnClick plays the click sound before the base click handling.
 */
#include "scene/ObjHotSpot.h"

#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "scene/ObjectTable.h"
#include "scene/RecordReader.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SceneSeams.h"

namespace {
void PlaySound(const std::optional<std::string>& sound) {
    // Plays only with an audio manager and a non-empty name, on the effects channel.
    if (g_pAudioManager && sound && !sound->empty())
        g_pAudioManager->Play(sound->c_str(), AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}
} // namespace

CObjHotSpot::CObjHotSpot() {
    m_nTag = ObjTag::HotSpot;
    m_vPos = Vec3{400, 300, 5000};
    m_nDefaultCursor = 0;
}

bool CObjHotSpot::Read(FileStream* stream) {
    bool loaded = CObjSprite::Read(stream);
    RecordReader reader(stream);
    // A missing or short chunk leaves the strings unset; the sprite's read result is returned
    // either way.
    if (!reader.OptionalTag(MakeTag("HOTS")))
        return loaded;
    int16_t count = 0;
    if (!reader.Int16(count))
        return loaded;
    ChunkFieldCount fields(reader, count);
    reader.String(m_highlight);
    if (fields.More())
        reader.String(m_hoverSound);
    if (fields.More())
        reader.String(m_clickSound);
    return loaded;
}

void CObjHotSpot::OnClick() {
    PlaySound(m_clickSound);
    CObj::OnClick();
}

CObj* CObjHotSpot::FindHighlight() {
    if (!m_highlight || m_highlight->empty() || EqualNoCase(*m_highlight, "particles"))
        return nullptr;
    return g_pCurrentScene ? g_pCurrentScene->FindObject(m_highlight->c_str(), 0, 0) : nullptr;
}

void CObjHotSpot::Update(float seconds) {
    CObjSprite::Update(seconds);
    // While input is blocked the hover state is frozen, so no highlight shows or hides.
    if (const ISceneInterface* ui = SceneInterface(); ui && !ui->IsInputAllowed())
        return;
    bool under = HitTest(short(g_MouseX), short(g_MouseY), true) && HasAction(false);
    // Acting only on changes shows the highlight and plays the hover sound once per entry. The
    // highlight is looked up by name each time.
    if (under && !m_bHovered) {
        m_bHovered = 1;
        if (CObj* highlight = FindHighlight())
            highlight->Show();
        PlaySound(m_hoverSound);
    } else if (!under && m_bHovered) {
        m_bHovered = 0;
        if (CObj* highlight = FindHighlight())
            highlight->Hide();
    }
}
