#pragma once
#include <vector>

class CBaseEmitter;

// A scene's emitters, which it owns: updated and drawn every frame, and each deleted as soon as it
// has finished unless it is marked to be kept.
class CEmitterList {
public:
    CEmitterList() = default;
    ~CEmitterList();
    CEmitterList(const CEmitterList&) = delete;
    CEmitterList& operator=(const CEmitterList&) = delete;

    // Takes ownership; null is ignored.
    void Add(CBaseEmitter* emitter);
    void Update(float seconds);
    void Render();
    // Deletes every emitter, the last first.
    void Clear();
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

    const std::vector<CBaseEmitter*>& Emitters() const { return m_emitters; }
    bool Contains(const CBaseEmitter* emitter) const;

private:
    std::vector<CBaseEmitter*> m_emitters;
};
