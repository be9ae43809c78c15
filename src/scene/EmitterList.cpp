/*
 * Owns a scene's emitters as raw pointers and forwards update, render and device calls to each in
 * list order. Update deletes finished emitters only after every emitter has been updated,
 * compacting the survivors in place so that their order holds.
 */
#include "scene/EmitterList.h"

#include "scene/BaseEmitter.h"
#include "scene/SceneManager.h"

CEmitterList::~CEmitterList() {
    Clear();
}

void CEmitterList::Add(CBaseEmitter* emitter) {
    if (emitter)
        m_emitters.push_back(emitter);
}

void CEmitterList::Update(float seconds) {
    for (CBaseEmitter* emitter : m_emitters)
        emitter->Update(seconds);
    // kept is the write index: survivors slide down over the deleted slots and keep their order.
    size_t kept = 0;
    for (CBaseEmitter* emitter : m_emitters) {
        if (emitter->IsFinished() && !emitter->m_bKeepWhenFinished) {
            // Scenes keep a pointer to their hint ring: it must not outlive the emitter.
            if (g_pSceneManager)
                g_pSceneManager->ForgetEmitter(emitter);
            delete emitter;
        } else {
            m_emitters[kept++] = emitter;
        }
    }
    m_emitters.resize(kept);
}

bool CEmitterList::Contains(const CBaseEmitter* emitter) const {
    for (const CBaseEmitter* held : m_emitters)
        if (held == emitter)
            return true;
    return false;
}

void CEmitterList::Render() {
    for (CBaseEmitter* emitter : m_emitters)
        emitter->Render();
}

void CEmitterList::Clear() {
    // Each emitter is popped before it is deleted, so the list never holds a deleted pointer while
    // its destructor runs.
    while (!m_emitters.empty()) {
        CBaseEmitter* emitter = m_emitters.back();
        m_emitters.pop_back();
        delete emitter;
    }
}

void CEmitterList::ReleaseDeviceObjects() {
    for (CBaseEmitter* emitter : m_emitters)
        emitter->ReleaseDeviceObjects();
}

void CEmitterList::RestoreDeviceObjects() {
    for (CBaseEmitter* emitter : m_emitters)
        emitter->RestoreDeviceObjects();
}
