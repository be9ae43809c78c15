/*
 * Plays a keyframe object. Read takes the 'OBCN' settings and the keyframe list, which the object
 * owns, then loads the keys and places them on the start key. Update cuts each frame time into
 * short steps. Each step keeps every key at the object's position, waits out a hold and adds time.
 * At a segment end it moves the current and next indices (wrapping, or turning at the ends when
 * playing back and forth), counts cycles and runs the new key's script on a lazily made
 * interpreter. It then eases the current key toward the next. Render draws the current key, plus
 * the next one while cross-fading.
 */
#include "scene/ObjConcept.h"

#include <algorithm>
#include <cmath>

#include "core/EventLoop.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "scene/ConceptFrame.h"
#include "scene/RecordReader.h"

namespace {

// True only for a key that exists and has a non-empty default action; a null key counts as having
// none.
bool HasScript(const CConceptFrame* key) {
    const char* script = key ? key->GetDefaultAction() : nullptr;
    return script && *script;
}

} // namespace

CObjConcept::CObjConcept() {
    m_nTag = ObjTag::Concept;
}

CObjConcept::~CObjConcept() {
    // The object owns its keyframes and deletes them here; ReadKeys also deletes an old list
    // before reading a new one.
    for (CConceptFrame* key : m_keys)
        delete key;
}

bool CObjConcept::Read(FileStream* stream) {
    CObj::Read(stream);
    RecordReader reader(stream);
    // Without the 'OBCN' tag the object keeps its defaults and has no keys, and Read still
    // succeeds.
    if (!reader.OptionalTag(MakeTag("OBCN")))
        return true;
    ReadConceptChunk(reader, stream);
    // Data-only reads take no images, so the keyframes stay unloaded and hidden.
    if (!g_bDataOnlyLoad)
        Load(m_szName);
    // A stopped object advances nothing until OnClick sets it running.
    if (m_nFlags & StartStopped)
        m_bRunning = 0;
    PlaceOnStartKey();
    // The object takes the start key's offset, angle and tint, so it begins where its first shown
    // key stands.
    if (CConceptFrame* current = Current()) {
        m_vOffset = current->m_vOffset;
        m_vRot[0] = current->m_vRot[0];
        m_material.diffuse = current->m_material.diffuse;
    }
    // Keyframe objects never take the cursor.
    m_bNotPickable = 1;
    return true;
}

bool CObjConcept::ReadConceptChunk(RecordReader& reader, FileStream* stream) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // The first field is read whatever the count; reading stops once count fields are in.
    ChunkFieldCount fields(reader, count);
    int32_t flags = int32_t(m_nFlags);
    if (reader.Int32(flags))
        m_nFlags = uint32_t(flags);
    if (fields.More())
        reader.Float(m_fTimeScale);
    if (fields.More())
        reader.Float(m_fHold);
    if (fields.More())
        reader.Int16(m_nRepeats);
    if (fields.More())
        reader.Int16(m_nFifthValue);
    if (fields.More())
        reader.Int16(m_nStartKey);
    if (fields.More())
        reader.Float(m_fHoldSpread);
    if (fields.More())
        reader.Int16(m_nRepeatSpread);
    if (fields.More())
        ReadKeys(reader, stream);
    return !reader.Ended();
}

void CObjConcept::ReadKeys(RecordReader& reader, FileStream* stream) {
    // The first hold and repeat count are drawn once here, and the hold is drawn again at cycle
    // ends. Example: repeats 3 with spread 0 and BackAndForth gives a count of 6.
    m_fHoldTimer = RandomFloat(m_fHold, m_fHold + m_fHoldSpread);
    // Both ends of a back-and-forth cycle count, so such an object counts twice as many cycle ends.
    int repeats = RandomInt(m_nRepeats, m_nRepeats + m_nRepeatSpread);
    if (m_nFlags & BackAndForth)
        repeats *= 2;
    m_nRepeatCount = int16_t(std::clamp(repeats, int(INT16_MIN), int(INT16_MAX)));

    int16_t keyCount = 0;
    if (!reader.Int16(keyCount))
        return;
    // Keys read earlier are dropped, so a second read doesn't keep both lists.
    for (CConceptFrame* key : m_keys)
        delete key;
    m_keys.clear();
    for (int i = 0; i < keyCount; ++i) {
        // Each keyframe's own tag is not looked at; a missing one ends the list.
        int32_t tag = 0;
        if (!reader.Int32(tag))
            break;
        CConceptFrame* key = new CConceptFrame;
        key->Read(stream);
        // Each key starts at the object's position, and AdvanceStep keeps it there.
        key->m_vPos = m_vPos;
        m_keys.push_back(key);
    }
}

bool CObjConcept::Load(const char* name) {
    CObj::Load(name);
    // Every key is loaded and shown even after one of them fails; the result is false if any
    // failed.
    bool allLoaded = true;
    for (CConceptFrame* key : m_keys) {
        if (!key->Load(key->m_szName))
            allLoaded = false;
        key->Show();
    }
    return allLoaded;
}

void CObjConcept::PlaceOnStartKey() {
    if (m_keys.empty()) {
        m_nCurrent = m_nNext = -1;
        return;
    }
    // Current and next start at 0 and 1 (both 0 with a single key) and then step forward
    // m_nStartKey times. A negative or out-of-range start key leaves key 0. Example: with 4 keys,
    // start 2 gives current 2 and next 3.
    m_nCurrent = m_nNext = 0;
    if (m_keys.size() >= 2)
        m_nNext = 1;
    if (m_nStartKey < int(m_keys.size()))
        for (int i = 0; i < m_nStartKey; ++i)
            StepForward();
}

int CObjConcept::Wrap(int index) const {
    int count = int(m_keys.size());
    if (count == 0)
        return -1;
    // The double modulo brings negative indices into range: with 4 keys, -1 becomes 3 and 4
    // becomes 0.
    return ((index % count) + count) % count;
}

void CObjConcept::StepForward() {
    m_nCurrent = Wrap(m_nCurrent + 1);
    m_nNext = Wrap(m_nNext + 1);
}

void CObjConcept::StepBackward() {
    m_nCurrent = Wrap(m_nCurrent - 1);
    m_nNext = Wrap(m_nNext - 1);
}

CConceptFrame* CObjConcept::Current() const {
    return m_nCurrent >= 0 && m_nCurrent < int(m_keys.size()) ? m_keys[size_t(m_nCurrent)] : nullptr;
}

CConceptFrame* CObjConcept::Next() const {
    return m_nNext >= 0 && m_nNext < int(m_keys.size()) ? m_keys[size_t(m_nNext)] : nullptr;
}

float CObjConcept::SegmentTime() const {
    const CConceptFrame* current = Current();
    float time = current ? current->m_fDuration * m_fTimeScale : 0.0f;
    // A non-finite product counts as 0, and a segment of length 0 ends at every step of
    // AdvanceStep.
    return std::isfinite(time) ? time : 0.0f;
}

void CObjConcept::PlaceKeysAtObject() {
    for (CConceptFrame* key : m_keys)
        key->m_vPos = m_vPos;
}

void CObjConcept::RunKeyScript(const CConceptFrame& key) {
    // The interpreter is made at the first script and then kept, so later scripts and the
    // per-update ticks share it.
    if (!m_pKeyLoop)
        m_pKeyLoop = std::make_unique<CEventLoop>();
    m_pKeyLoop->RunScript(key.GetDefaultAction(), nullptr);
}

void CObjConcept::Update(float seconds) {
    CObj::Update(seconds);
    if (m_keys.empty())
        return;
    // The keyframe scripts run on while the object is hidden.
    if (m_pKeyLoop)
        m_pKeyLoop->Update(seconds);
    if (!IsVisible()) {
        PlaceKeysAtObject();
        return;
    }
    // The first keyframe's script runs at the first visible update; later ones at their segment ends.
    if (!m_pKeyLoop && HasScript(Current()))
        RunKeyScript(*Current());

    // Example: 0.25 s runs as steps of 0.1, 0.1 and 0.05. A time of 0 or less, or of kMaxFrameTime
    // or more, runs no step.
    float remaining = seconds;
    while (remaining > 0.0f && remaining < kMaxFrameTime) {
        float step = kMaxStep;
        if (remaining <= kMaxStep) {
            step = remaining;
            remaining = 0.0f;
        } else {
            remaining -= kMaxStep;
        }
        AdvanceStep(step);
    }
}

void CObjConcept::AdvanceStep(float step) {
    // Keys follow the object and update even with fewer than two keys; having fewer only skips the
    // sequencing below.
    for (CConceptFrame* key : m_keys) {
        key->m_vPos = m_vPos;
        key->Update(step);
    }
    if (m_keys.size() < 2)
        return;
    // During a hold no time builds up, and the step that ends the hold is spent on it too.
    if ((m_nFlags & Hold) && m_fHoldTimer > 0.0f) {
        m_fHoldTimer -= step;
        return;
    }
    if (!m_bRunning)
        return;
    m_fElapsed += step;
    float segmentTime = SegmentTime();
    if (m_fElapsed >= segmentTime) {
        // The overshoot is kept and counts toward the next segment, but at most one segment ends
        // per step.
        m_fElapsed -= segmentTime;
        EndSegment();
    }
    // Only a key marked to tween moves toward the next one. A stopped object keeps the values
    // EndSegment put back.
    if (m_bRunning && Current()->m_bTweenToNext && m_nNext != m_nCurrent)
        Interpolate();
}

void CObjConcept::EndSegment() {
    CConceptFrame* ended = Current();
    ended->m_material.diffuse.a = ended->m_LoadedTint.a; // undoes a cross-fade
    int last = int(m_keys.size()) - 1;
    if (!m_bBackward) {
        StepForward();
        // After a forward step, next wrapping to 0 means the last key is now current, and a cycle
        // ends there. A back-and-forth object then turns to run from the last key toward the one
        // before it. Example with 3 keys: current 2, next 1.
        if (m_nNext == 0) {
            if (m_nFlags & BackAndForth) {
                m_bBackward = 1;
                m_nCurrent = last;
                m_nNext = last - 1;
            } else if (m_nFlags & Hold) {
                m_fHoldTimer = RandomFloat(m_fHold, m_fHold + m_fHoldSpread);
            }
            EndCycle();
        }
    } else {
        StepBackward();
        // Going backward, reaching key 0 ends a cycle, and the object heads forward again toward
        // key 1.
        if (m_nCurrent == 0) {
            if (m_nFlags & BackAndForth)
                m_bBackward = 0;
            m_nNext = 1;
            if (m_nFlags & Hold)
                m_fHoldTimer = RandomFloat(m_fHold, m_fHold + m_fHoldSpread);
            EndCycle();
        }
    }

    CConceptFrame* current = Current();
    // Without a repeat count the object runs on and EndCycle counts nothing; HideWhenDone then
    // hides it at a segment end.
    if (m_nRepeats < 1) {
        if (m_nFlags & HideWhenDone)
            Hide();
    } else if (m_nCyclesDone >= m_nRepeatCount) {
        m_bRunning = 0;
        current->m_vOffset = current->m_vLoadedOffset;
        current->m_vRot[0].z = current->m_vLoadedRot.z;
        current->m_vScale[0].x = current->FileScaleX();
        current->m_vScale[0].y = current->FileScaleY();
        if (m_nFlags & HideWhenDone)
            Hide();
    }
    // The newly current key's script runs at every segment end, including the one that stops the
    // object.
    if (HasScript(current))
        RunKeyScript(*current);
}

void CObjConcept::EndCycle() {
    // Counts only when repeats are set, and stops at INT16_MAX so the count can't wrap below the
    // repeat count.
    if (m_nRepeats > 0 && m_nCyclesDone < INT16_MAX)
        ++m_nCyclesDone;
}

void CObjConcept::Interpolate() {
    CConceptFrame& current = *Current();
    CConceptFrame& next = *Next();
    float segmentTime = SegmentTime();
    // A remainder longer than a short next segment would carry the values past their targets for a
    // step (and the easing powers outside 0..1 have no value): the progress stops at the segment end.
    float elapsed = std::clamp(m_fElapsed, 0.0f, std::max(segmentTime, 0.0f));
    // Each value uses the current key's ease power and its ease-in and ease-out settings. With the
    // clamp, a 0.7 s remainder in a 0.5 s segment eases as 0.5, which is the target itself.
    auto ease = [&](float from, float to) {
        return InterpolateEased(0.0f, elapsed, segmentTime, from, to, current.m_fKeyEasePower,
                                current.m_bKeyEaseIn != 0, current.m_bKeyEaseOut != 0);
    };
    const Color4& from = current.m_LoadedTint;
    const Color4& to = next.m_LoadedTint;
    // Values ease from the current key's loaded ones to the next key's and are written only into
    // the current key; the next key changes only when cross-fading.
    current.m_vOffset.x = ease(current.m_vLoadedOffset.x, next.m_vLoadedOffset.x);
    current.m_vOffset.y = ease(current.m_vLoadedOffset.y, next.m_vLoadedOffset.y);
    current.m_vRot[0].z = ease(current.m_vLoadedRot.z, next.m_vLoadedRot.z);
    current.m_vScale[0].x = ease(current.FileScaleX(), next.FileScaleX());
    current.m_vScale[0].y = ease(current.FileScaleY(), next.FileScaleY());
    current.m_material.diffuse =
        Color4{ease(from.r, to.r), ease(from.g, to.g), ease(from.b, to.b), ease(from.a, to.a)};
    if (!current.m_bCrossFade)
        return;
    // Both images stand in the same place; the current one fades out while the next fades in.
    next.m_vOffset = current.m_vOffset;
    next.m_vRot[0] = current.m_vRot[0];
    next.m_vScale[0] = current.m_vScale[0];
    next.m_material.diffuse = current.m_material.diffuse;
    // The alphas are set last: the current key fades from its tint's alpha to 0 while the next
    // rises from 0 to its own alpha.
    current.m_material.diffuse.a = ease(from.a, 0.0f);
    next.m_material.diffuse.a = ease(0.0f, to.a);
}

void CObjConcept::Render() {
    CConceptFrame* current = Current();
    if (!IsVisible() || !current)
        return;
    DrawKey(*current);
    // While cross-fading, the next key is drawn after the current one, over it.
    if (current->m_bCrossFade)
        if (CConceptFrame* next = Next())
            DrawKey(*next);
}

void CObjConcept::DrawKey(CConceptFrame& key) {
    float alpha = key.m_material.diffuse.a;
    // The object's alpha scales the key's alpha for this draw only and is then put back, so it
    // isn't multiplied in again next frame. Example: m_nAlpha 128 on alpha 1 draws at about 0.50.
    if (m_nAlpha != 255)
        key.m_material.diffuse.a = alpha * float(m_nAlpha) / 255.0f;
    key.Render();
    key.m_material.diffuse.a = alpha;
}

bool CObjConcept::HitTestImage(short x, short y, bool pixelExact, bool requireVisible) {
    CConceptFrame* current = Current();
    // Only the current key's image answers the hit test; with no keys nothing is hit.
    return current && current->HitTestImage(x, y, pixelExact, requireVisible);
}

void CObjConcept::OnClick() {
    // An object with no flags ignores clicks. Otherwise a click sets it running from key 0 and
    // keeps the elapsed time, direction and cycle count.
    if (!m_nFlags)
        return;
    m_bRunning = 1;
    if (m_keys.empty())
        return;
    m_nCurrent = 0;
    m_nNext = m_keys.size() >= 2 ? 1 : 0;
}

void CObjConcept::ReleaseDeviceObjects() {
    // The call goes to the keys only.
    for (CConceptFrame* key : m_keys)
        key->ReleaseDeviceObjects();
}

void CObjConcept::RestoreDeviceObjects() {
    for (CConceptFrame* key : m_keys)
        key->RestoreDeviceObjects();
}
