/*
 * Runs the options dialog. Init loads the knob and check sprites and takes the boxes from the
 * scene's labelled objects. The music slider comes from the "options_back" box, and the effects
 * slider is the same box moved down. A click toggles a check box or starts a slider drag with the
 * mouse captured. Update and the mouse-up then snap the knob to a level and write that level to
 * the state's options and the audio channel's volume. "done" saves the options and closes the
 * scene.
 */
#include "ui/UiOptions.h"

#include "core/EventLoop.h"
#include "core/MathUtil.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/Display.h"
#include "platform/GameWindow.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/Scene.h"
#include "sys/Window.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr int kMusicChannel = 1;
constexpr int kEffectsChannel = 0;
constexpr int kMinDesktopWidth = 1024;
constexpr int kMinDesktopHeight = 768;
// The check mark is drawn from the box's top-left corner, 6 to the right and 7 above it.
constexpr int kCheckDx = 6;
constexpr int kCheckDy = -7;
const char kKnobArt[] = "scenes\\ui\\art\\slider.png";
const char kCheckArt[] = "scenes\\ui\\art\\check.png";
const char kClank[] = "sounds\\anchorclank.ogg";

CObjSprite* LoadSprite(const char* path) {
    auto* sprite = new CObjSprite();
    sprite->Load(path);
    return sprite;
}

// The dialog's boxes are held near the origin (HeldRect), so the offsets and steps laid on them stay in
// the int range whatever the data says.
RECT LabelledRect(CScene* scene, const char* label) {
    CObj* object = scene ? scene->FindObjectByLabel(label) : nullptr;
    // A label the scene lacks gives the (-1, -1, -1, -1) box, which holds no point, so clicks
    // never hit it and DrawCheck leaves it blank.
    return object ? HeldRect(object->m_rcHit) : RECT{-1, -1, -1, -1};
}

bool Contains(const RECT& rect, int16_t x, int16_t y) {
    return PtInRect(&rect, POINT{x, y});
}

void CaptureMouse(bool capture) {
    if (g_hWnd)
        g_hWnd->CaptureMouse(capture);
}

} // namespace

CUiOptions::CUiOptions() = default;

CUiOptions::~CUiOptions() {
    // A dialog closed in the middle of a drag must not keep the mouse captured.
    if (m_nDragging != kNotDragging)
        CaptureMouse(false);
    delete m_pKnob;
    delete m_pCheck;
}

void CUiOptions::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    m_pKnob = LoadSprite(kKnobArt);
    m_pCheck = LoadSprite(kCheckArt);
    m_rcFullScreen = LabelledRect(scene, "hs_fullscreen");
    m_rcCursor = LabelledRect(scene, "hs_cursor");
    m_rcDragSide = LabelledRect(scene, "hs_offsetside");
    CObj* back = scene ? scene->FindObject("options_back") : nullptr;
    // Without "options_back" both sliders are empty boxes at the origin, so the step below is 0
    // and OnClick never starts a drag.
    m_rcMusic = back ? HeldRect(back->m_rcHit) : RECT{};
    m_rcEffects = m_rcMusic;
    OffsetRect(&m_rcEffects, 0, kEffectsSliderOffset);
    // Both sliders share one width, so one step serves both. For example, a box 200 wide gives a
    // step of 20, with levels 0 to 10 at left+0 to left+200.
    m_nStep = int16_t((m_rcEffects.right - m_rcEffects.left) / kLevels);
}

const RECT& CUiOptions::DraggedSlider() const {
    return m_nDragging == kDraggingMusic ? m_rcMusic : m_rcEffects;
}

void CUiOptions::SnapAndStore() {
    const RECT& slider = DraggedSlider();
    const float mouseX = g_MouseX;
    // The knob starts at the left end and moves one step each time the midpoint to the next level
    // lies left of the mouse. For example, left 100, step 20 and mouse 147 gives 110<147 to 120,
    // 130<147 to 140, then 150 is not below 147, so the knob stays at 140 and the level is 2.
    m_nKnobX = int16_t(slider.left);
    for (int i = 0; i < kLevels; ++i)
        if (float(m_nKnobX + m_nStep / 2) < mouseX)
            m_nKnobX = int16_t(m_nKnobX + m_nStep);
    // A slider from damaged data, wider or further out than the knob's 16 bits reach, would give any level:
    // the saved options keep to the slider's range.
    const int level = std::clamp((m_nKnobX - slider.left) / m_nStep, 0, kLevels);
    if (!g_pState)
        return;
    const bool music = m_nDragging == kDraggingMusic;
    (music ? g_pState->m_options.musicLevel : g_pState->m_options.soundLevel) = uint8_t(level);
    if (g_pAudioManager)
        g_pAudioManager->SetChannelVolume(float(level) / kLevels, music ? kMusicChannel : kEffectsChannel);
}

void CUiOptions::Update(float seconds) {
    CPuzzle::Update(seconds);
    // Snapping every frame of a drag makes the knob and the volume follow the mouse live, not just
    // on release.
    if (m_nDragging != kNotDragging)
        SnapAndStore();
}

bool CUiOptions::StartDragIn(const RECT& slider, int16_t x, int16_t y, Drag which) {
    RECT widened = slider;
    const int halfKnob = m_pKnob ? m_pKnob->m_nWidth / 2 : 0;
    // The grab area is widened by half a knob on each side, so a knob sitting at either end can
    // still be caught.
    InflateRect(&widened, halfKnob, 0);
    if (!Contains(widened, x, y))
        return false;
    m_nDragging = which;
    return true;
}

void CUiOptions::OnClick(int16_t x, int16_t y) {
    if (g_pState && Contains(m_rcFullScreen, x, y)) {
        // Entering full screen is always allowed. Leaving it needs a desktop larger than 1024x768
        // both ways; otherwise the "resolution1" message opens instead.
        const bool roomyDesktop = g_nDesktopWidth > kMinDesktopWidth && g_nDesktopHeight > kMinDesktopHeight;
        if (!g_pState->m_options.fullScreen || roomyDesktop)
            AppToggleFullscreen();
        else if (g_pEventLoop)
            g_pEventLoop->RunScript("scene open ui_ok resolution1", nullptr);
    }
    if (g_pState && Contains(m_rcCursor, x, y))
        g_pState->m_options.drawnCursor = g_pState->m_options.drawnCursor ? 0 : 1;
    // A slider narrower than its ten levels has no step to divide by: it cannot be dragged.
    if (m_nDragging != kNotDragging || m_nStep <= 0)
        return;
    // The music slider is tried first, so the effects slider is tested only when music misses. The
    // capture lasts until OnMouseUp or the destructor.
    if (StartDragIn(m_rcMusic, x, y, kDraggingMusic) || StartDragIn(m_rcEffects, x, y, kDraggingEffects))
        CaptureMouse(true);
}

void CUiOptions::OnMouseUp(int16_t, int16_t) {
    if (m_nDragging == kNotDragging)
        return;
    SnapAndStore();
    // The clank plays after SnapAndStore has set the new effects volume, so the player hears the
    // level they chose.
    if (m_nDragging == kDraggingEffects && g_pAudioManager)
        g_pAudioManager->Play(kClank, kEffectsChannel, false, false, true, 0.0f);
    // The drag state is cleared only after SnapAndStore, which reads it to pick the slider and
    // channel.
    m_nDragging = kNotDragging;
    CaptureMouse(false);
}

void CUiOptions::OnChar(int key) {
    if (g_pEventLoop && g_pEventLoop->IsBusy())
        return;
    if (key == 27 || key == 13)
        OnCommand("done", "");
}

void CUiOptions::OnCommand(const char* command, const char*) {
    if (!command)
        return;
    if (strcasecmp(command, "done") == 0) {
        if (g_pState)
            g_pState->SaveOptions();
        if (g_pEventLoop)
            g_pEventLoop->RunScript("scene close", nullptr);
    } else if (strcasecmp(command, "toggle_drag_offset_side") == 0) {
        if (g_pEventLoop)
            g_pEventLoop->RunScript("options toggle_drag_offset_side", nullptr);
    }
}

// A box the dialog's art does not have stands at (-1, -1, -1, -1) and gets no mark.
void CUiOptions::DrawCheck(const RECT& box, bool on, int alpha) {
    const bool absent = box.left == -1 && box.top == -1 && box.right == -1 && box.bottom == -1;
    if (on && !absent)
        m_pCheck->DrawAt(float(box.left + kCheckDx), float(box.top + kCheckDy), 0.0f, short(alpha), 0.0f,
                         0.0f);
}

void CUiOptions::DrawKnob(const RECT& slider, int level, bool dragged, int alpha) {
    // While dragged, the knob follows the snapped m_nKnobX; otherwise it sits at the stored level,
    // e.g. level 3 with left 100 and step 20 is 160. Half the knob's width is subtracted so it is
    // centred there.
    const int x = (dragged ? m_nKnobX : slider.left + m_nStep * level) - m_pKnob->m_nWidth / 2;
    m_pKnob->DrawAt(float(x), float(slider.top), 0.0f, short(alpha), 0.0f, 0.0f);
}

void CUiOptions::Render() {
    // DrawCheck and DrawKnob use both sprites without checking them, so this guard covers them
    // too.
    if (!g_pState || !m_pOwnerScene || !m_pKnob || !m_pCheck)
        return;
    const int alpha = m_pOwnerScene->GetAlpha();
    const OptionsBlock& options = g_pState->m_options;
    DrawCheck(m_rcFullScreen, options.fullScreen != 0, alpha);
    DrawCheck(m_rcCursor, options.drawnCursor != 0, alpha);
    DrawCheck(m_rcDragSide, options.dragOffsetSide != 0, alpha);
    DrawKnob(m_rcMusic, options.musicLevel, m_nDragging == kDraggingMusic, alpha);
    DrawKnob(m_rcEffects, options.soundLevel, m_nDragging == kDraggingEffects, alpha);
}

void CUiOptions::ReleaseDeviceObjects() {
    CPuzzle::ReleaseDeviceObjects();
    for (CObjSprite* sprite : {m_pKnob, m_pCheck})
        if (sprite)
            sprite->ReleaseDeviceObjects();
}

void CUiOptions::RestoreDeviceObjects() {
    CPuzzle::RestoreDeviceObjects();
    for (CObjSprite* sprite : {m_pKnob, m_pCheck})
        if (sprite)
            sprite->RestoreDeviceObjects();
}
