#pragma once
#include <vector>

// The four view layers. Each has its own scale, offset and mouse position; drawing and input push
// the layer they work in and pop it again in the same function.
enum {
    VIEW_LAYER_SCREEN = 0,    // whole-screen drawing; pushed at start-up and never popped
    VIEW_LAYER_SCENE = 1,     // an ordinary scene
    VIEW_LAYER_CLOSEUP = 2,   // a scene holding an object named "_border"
    VIEW_LAYER_INVENTORY = 3, // the inventory bar's scene
    VIEW_LAYER_COUNT = 4
};

// Scale factors, offsets and mouse positions in virtual-screen pixels, indexed by layer.
extern float g_ViewScale[VIEW_LAYER_COUNT];
extern const float g_ViewScaleDefault[VIEW_LAYER_COUNT];
extern float g_ViewOffsetX[VIEW_LAYER_COUNT];
extern float g_ViewOffsetY[VIEW_LAYER_COUNT];
extern float g_LayerMouseX[VIEW_LAYER_COUNT];
extern float g_LayerMouseY[VIEW_LAYER_COUNT];

extern int g_CurrentViewLayer;
// The last entry is the current layer.
extern std::vector<int> g_ViewLayerStack;

// The mouse in virtual-screen pixels (1366 by 768), always a whole number; the window's event
// handling writes it before it routes the event.
extern float g_MouseX;
extern float g_MouseY;

// An index outside 0..3 is ignored.
void PushViewLayer(int layer);
// Removes the top entry unless it is the last one; an empty stack stays as it is.
void PopViewLayer();
// Recomputes every layer's mouse position from g_MouseX and g_MouseY.
void UpdateMouseLayers();
// Gives the current scene's layer (the close-up layer for a scene with a border) its default scale
// and no offset: done on entering a scene and by the script's "hint".
void ResetSceneViewLayer(bool sceneHasBorder);
