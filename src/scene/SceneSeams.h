#pragma once

class CObj;
class CScene;

// What the scenes reach in the layers above them: the interface layer, the inventory bar, the dialogue box
// and the tutorial, the full-screen movie player and the game's own scene class. As in core/CoreSeams.h,
// each seam is a small abstract class that the providing class derives from, with an accessor that the
// composition root (app/Services.cpp) defines; an accessor answers null while its singleton does not exist.

// The interface layer (CInterface).
class ISceneInterface {
public:
    virtual bool IsNotFading() const = 0;
    // The input gate: false while a fade, a scene change or a busy interpreter holds the player back.
    virtual bool IsInputAllowed() const = 0;
    // A black quad over the whole screen, alpha 0..255 (clamped): a scene's dimming, the change's fade.
    virtual void DrawScreenFade(int alpha) = 0;
    // The object is about to be deleted: it is no longer the one under the cursor.
    virtual void ForgetObject(const CObj* object) = 0;

protected:
    ~ISceneInterface() = default;
};
ISceneInterface* SceneInterface();

// The inventory bar (CInventory).
class ISceneBar {
public:
    // The scene is being destroyed: the bar forgets whatever it kept of it.
    virtual void OnSceneDestroyed(CScene* scene) = 0;
    // The bar's own (panel) scene, or null.
    virtual CScene* GetBarScene() const = 0;
    // The scene the bar is drawn in and takes input for.
    virtual void SetOwnerScene(CScene* scene) = 0;
    // Height of the bar's background art object; below 0 when it has none.
    virtual int GetBackgroundHeight() const = 0;
    virtual void Render(CScene* scene) = 0;
    virtual void SetHighlight(const char* name) = 0;
    virtual void ClearHighlight() = 0;
    // The hint meter, 0..90.
    virtual void SetHintCharge(float charge) = 0;

protected:
    ~ISceneBar() = default;
};
ISceneBar* SceneBar();

// A box the scenes draw over their art: the main dialogue box, the tutorial's tip.
class ISceneOverlayBox {
public:
    virtual void Render() = 0;

protected:
    ~ISceneOverlayBox() = default;
};
ISceneOverlayBox* SceneDialogueBox();
ISceneOverlayBox* SceneTutorialBox();

// A full-screen movie (CMovie): the scene that shows it owns it, updates and draws it.
class ISceneMovie {
public:
    virtual ~ISceneMovie() = default;
    // True once the movie has ended, or when it has no clip.
    virtual bool Update(float seconds) = 0;
    virtual void Render() = 0;
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;
    // Whether the point (virtual-screen pixels) lies on the skip button; never for a "noskip" movie.
    virtual bool IsOnSkipButton(float x, float y) const = 0;
};
// Creates the movie and starts it once (no loop); the caller owns it.
ISceneMovie* PlayFullScreenMovie(const char* name);

// Every scene the scene manager opens is the game's scene class (CAppScene); the caller owns it.
CScene* CreateGameScene();
