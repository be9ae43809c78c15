#pragma once
#include "core/NodeInfo.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include "support/OverlayWorld.h"
#include "support/SceneWriter.h"

#include <memory>
#include <string>
#include <vector>

// The overlay world whose overlays open as scenes of the scene manager, over the scenes a test adds: the
// node data, the state with tips on, and the journal, map, name and profiles overlays registered by their
// words.
class SceneManagerWorld : public OverlayWorld {
public:
    SceneManagerWorld();
    ~SceneManagerWorld();

    // Makes the added files readable, and the scene manager once.
    void Mount();

    // Opens a scene above the current one, without fade, and makes it current.
    CScene* Open(const std::string& name, const std::string& argument = "");
    // Runs what the main interpreter has queued: the commands that need no time at once, and frames of a
    // tenth of a second (the interpreter and the scenes) while one waits, until it is idle (at most ten
    // seconds).
    void Drain();
    // A node tag row, so "tag" and the tag conditions know it.
    void AddTag(const char* name, int16_t value);
    int16_t Tag(const char* name) { return node.GetNodeTag(name); }
    // The "scene", "fadea", "tutorial", "wait" and "update" commands started since the last ClearRan, as
    // "verb param1 param2", in order.
    std::vector<std::string> Ran() const;
    void ClearRan();
    // The texts the scene queued: "text@alpha".
    static std::vector<std::string> Texts(CScene& scene);

    CNodeInfo node;
    std::unique_ptr<CSceneManager> scenes;

private:
    size_t m_ranFrom = 0;
};
