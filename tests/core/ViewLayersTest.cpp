/*
 * Exercises the shared view-layer state: a stack of layer ids whose top is the current layer, and
 * per-layer scale and offset arrays. It also covers the pointer position mapped into each layer
 * and the resetting of the scene or close-up layer. The fixture puts every global back in
 * TearDown, since these tests change state that outlives each test.
 */
#include "core/ViewLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class ViewLayersTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_ViewLayerStack.clear();
        g_CurrentViewLayer = VIEW_LAYER_SCREEN;
        std::copy(std::begin(g_ViewScaleDefault), std::end(g_ViewScaleDefault), g_ViewScale);
        std::fill(std::begin(g_ViewOffsetX), std::end(g_ViewOffsetX), 0.0f);
        std::fill(std::begin(g_ViewOffsetY), std::end(g_ViewOffsetY), 0.0f);
        g_MouseX = 683.0f;
        g_MouseY = 384.0f;
    }
};

TEST_F(ViewLayersTest, PushAndPopFollowTheStackAndKeepTheScreenLayer) {
    PopViewLayer(); // an empty stack stays empty
    EXPECT_TRUE(g_ViewLayerStack.empty());

    PushViewLayer(VIEW_LAYER_SCREEN);
    PushViewLayer(VIEW_LAYER_SCENE);
    PushViewLayer(VIEW_LAYER_INVENTORY);
    EXPECT_EQ(g_CurrentViewLayer, VIEW_LAYER_INVENTORY);
    // Ids outside the known layers are ignored, so the stack keeps only the three valid pushes.
    PushViewLayer(7); // no such layer
    PushViewLayer(-1);
    EXPECT_EQ(g_ViewLayerStack, (std::vector<int>{0, 1, 3}));

    PopViewLayer();
    EXPECT_EQ(g_CurrentViewLayer, VIEW_LAYER_SCENE);
    PopViewLayer();
    // Further pops leave the last entry, here the screen layer, on the stack and make it current
    // again.
    PopViewLayer();
    PopViewLayer();
    EXPECT_EQ(g_ViewLayerStack, std::vector<int>{VIEW_LAYER_SCREEN});
    EXPECT_EQ(g_CurrentViewLayer, VIEW_LAYER_SCREEN);
}

TEST_F(ViewLayersTest, MousePositionOfEachLayerAppliesItsOffsetAndScale) {
    g_MouseX = 100.0f;
    g_MouseY = 50.0f;
    UpdateMouseLayers();
    for (int layer = 0; layer < VIEW_LAYER_COUNT; ++layer) {
        EXPECT_EQ(g_LayerMouseX[layer], 100.0f);
        EXPECT_EQ(g_LayerMouseY[layer], 50.0f);
    }

    g_ViewScale[VIEW_LAYER_CLOSEUP] = 2.0f;
    g_ViewOffsetX[VIEW_LAYER_CLOSEUP] = 20.0f;
    g_ViewOffsetY[VIEW_LAYER_CLOSEUP] = -10.0f;
    // Each layer's pointer is the screen pointer plus that layer's offset, divided by its scale:
    // (100 + 20) / 2 = 60 and (50 - 10) / 2 = 20.
    UpdateMouseLayers();
    EXPECT_EQ(g_LayerMouseX[VIEW_LAYER_CLOSEUP], 60.0f);
    EXPECT_EQ(g_LayerMouseY[VIEW_LAYER_CLOSEUP], 20.0f);
    EXPECT_EQ(g_LayerMouseX[VIEW_LAYER_SCENE], 100.0f);
}

TEST_F(ViewLayersTest, SceneLayerResetTouchesOnlyTheSceneOrCloseUpLayer) {
    for (int layer = 0; layer < VIEW_LAYER_COUNT; ++layer) {
        g_ViewScale[layer] = 3.0f;
        g_ViewOffsetX[layer] = 5.0f;
        g_ViewOffsetY[layer] = 6.0f;
    }
    PushViewLayer(VIEW_LAYER_SCREEN);
    // With true, only the close-up layer goes back to scale one and zero offsets. With false, the
    // scene layer is reset instead. Neither call touches the stack or the other layers.
    ResetSceneViewLayer(true);
    EXPECT_EQ(g_ViewScale[VIEW_LAYER_CLOSEUP], 1.0f);
    EXPECT_EQ(g_ViewOffsetX[VIEW_LAYER_CLOSEUP], 0.0f);
    EXPECT_EQ(g_ViewOffsetY[VIEW_LAYER_CLOSEUP], 0.0f);
    EXPECT_EQ(g_ViewScale[VIEW_LAYER_SCENE], 3.0f);

    ResetSceneViewLayer(false);
    EXPECT_EQ(g_ViewScale[VIEW_LAYER_SCENE], 1.0f);
    EXPECT_EQ(g_ViewOffsetX[VIEW_LAYER_SCENE], 0.0f);
    EXPECT_EQ(g_ViewScale[VIEW_LAYER_SCREEN], 3.0f);
    EXPECT_EQ(g_ViewScale[VIEW_LAYER_INVENTORY], 3.0f);
    EXPECT_EQ(g_ViewLayerStack, std::vector<int>{VIEW_LAYER_SCREEN});
}

} // namespace
