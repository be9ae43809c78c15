/*
 * Sets up a world with one dialog scene on top of the overlay world. The constructor zeroes the
 * mouse, adds fake slider and check art, and creates the headless audio. Start writes the clank
 * into the sounds pack, mounts the packs, creates the interface layer and loads the scene with its
 * argument. RunScripts steps the interpreter and the interface. TakeCommands then returns only the
 * logged commands started since its previous call. AddBox places hit boxes on the scene, and
 * SceneTexts reads back the queued texts.
 */
#include "OneSceneWorld.h"

#include "core/ViewLayers.h"
#include "scene/Obj.h"
#include "scene/ObjectTable.h"

#include "support/AudioWorld.h"
#include "support/HeadlessAudio.h"

#include <algorithm>

namespace {

// With kFrameLimit at 100, RunScripts runs at most 100 frames of 0.1 s, which is ten seconds, even
// if the loop never goes idle.
constexpr float kFrame = 0.1f;
constexpr int kFrameLimit = 100;

} // namespace

OneSceneWorld::OneSceneWorld() {
    g_MouseX = 0;
    g_MouseY = 0;
    // The slider art is kKnobWidth wide, the same constant the header gives tests for their knob
    // positions.
    textures.Add("scenes\\ui\\art\\slider.png", kKnobWidth, 30);
    textures.Add("scenes\\ui\\art\\check.png", 24, 24);
    audio = MakeHeadlessAudio();
}

OneSceneWorld::~OneSceneWorld() {
    // The queued scripts go before the scene and the interface.
    loop.ClearEvents();
}

void OneSceneWorld::AddText(const std::string& name, const std::string& contents) {
    AddFile("text\\" + name + ".txt", contents);
}

void OneSceneWorld::Start(const char* argument) {
    // The clank must be in the sounds pack before Mount, because Mount is what makes the pack
    // contents readable.
    AddFile("sounds\\anchorclank.ogg", ToneOgg(AudioWorld::kRate / 10));
    Mount();
    // The interface is created only after Mount, since it reads the text table from the mounted
    // packs.
    ui = std::make_unique<CInterface>();
    scene.Load(nullptr);
    scene.SetArgument(argument);
}

CObj* OneSceneWorld::AddBox(const char* name, const char* label, RECT rect) {
    CObj* object = scene.GetObjects()->CreateObject(ObjTag::HotSpot);
    object->Load(name);
    if (label)
        object->m_defaultLabel = label;
    object->m_rcHit = rect;
    object->m_bVisible = 1;
    return object;
}

void OneSceneWorld::RunScripts() {
    for (int i = 0; i < kFrameLimit && loop.IsBusy(); ++i) {
        loop.Update(kFrame);
        if (ui)
            ui->Update(kFrame);
    }
}

std::vector<std::string> OneSceneWorld::TakeCommands() {
    RunScripts();
    const std::vector<std::string> started =
        log.Started({"scene", "fade", "action", "wait", "quit", "skip", "tutorial", "options"});
    // Skips the commands already handed out. For example, with 5 started and m_taken at 3, it
    // returns the last 2 and sets m_taken to 5. The min keeps the start inside the vector if the
    // log holds fewer than m_taken.
    std::vector<std::string> taken(started.begin() + std::ptrdiff_t(std::min(m_taken, started.size())),
                                   started.end());
    m_taken = started.size();
    return taken;
}

std::vector<std::string> OneSceneWorld::SceneTexts() const {
    std::vector<std::string> texts;
    for (const auto& item : const_cast<CScene&>(scene).GetTextManager().Items())
        texts.push_back(std::to_string(item->font) + ":" + item->text + "@" +
                        std::to_string(item->rect.left) + "," + std::to_string(item->rect.top));
    return texts;
}
