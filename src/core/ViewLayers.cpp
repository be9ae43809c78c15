/*
 * Keeps each view layer's scale, offset and derived mouse position, plus a stack whose top is the
 * current layer. PopViewLayer never removes the bottom entry, so the first pushed layer stays
 * current once the stack empties back to it. UpdateMouseLayers must run after g_MouseX or g_MouseY
 * change, or the per-layer positions go stale.
 */
#include "core/ViewLayers.h"

float g_ViewScale[VIEW_LAYER_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f};
const float g_ViewScaleDefault[VIEW_LAYER_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f};
float g_ViewOffsetX[VIEW_LAYER_COUNT] = {};
float g_ViewOffsetY[VIEW_LAYER_COUNT] = {};
float g_LayerMouseX[VIEW_LAYER_COUNT] = {};
float g_LayerMouseY[VIEW_LAYER_COUNT] = {};

int g_CurrentViewLayer = VIEW_LAYER_SCREEN;
std::vector<int> g_ViewLayerStack;

// The middle of the 1366 by 768 virtual screen.
float g_MouseX = 683.0f;
float g_MouseY = 384.0f;

void PushViewLayer(int layer) {
    if (layer < 0 || layer >= VIEW_LAYER_COUNT)
        return;
    g_CurrentViewLayer = layer;
    g_ViewLayerStack.push_back(layer);
}

void PopViewLayer() {
    if (g_ViewLayerStack.size() > 1)
        g_ViewLayerStack.pop_back();
    if (!g_ViewLayerStack.empty())
        g_CurrentViewLayer = g_ViewLayerStack.back();
}

void UpdateMouseLayers() {
    for (int layer = 0; layer < VIEW_LAYER_COUNT; ++layer) {
        // Example: mouse x 683, offset 100, scale 2 gives a layer x of 391.5.
        g_LayerMouseX[layer] = (g_MouseX + g_ViewOffsetX[layer]) / g_ViewScale[layer];
        g_LayerMouseY[layer] = (g_MouseY + g_ViewOffsetY[layer]) / g_ViewScale[layer];
    }
}

void ResetSceneViewLayer(bool sceneHasBorder) {
    int layer = sceneHasBorder ? VIEW_LAYER_CLOSEUP : VIEW_LAYER_SCENE;
    g_ViewScale[layer] = g_ViewScaleDefault[layer];
    g_ViewOffsetX[layer] = 0.0f;
    g_ViewOffsetY[layer] = 0.0f;
}
