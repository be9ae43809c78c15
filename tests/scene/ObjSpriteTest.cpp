#include <gtest/gtest.h>

#include <cmath>

#include "scene/ObjItem.h"
#include "scene/ObjPath.h"
#include "scene/ObjSprite.h"
#include "scene/ObjSpriteOS.h"
#include "support/FakeTextures.h"
#include "support/RecordingDevice.h"

namespace {

class SpriteTest : public ::testing::Test {
protected:
    FakeTextures textures;
    RecordingDevice device;
};

} // namespace

TEST_F(SpriteTest, LoadingTakesTheImageSizeAndCountsReferences) {
    textures.Add("scenes\\a.png", 200, 100);
    textures.Add("scenes\\b.png", 50, 60);
    {
        CObjSprite sprite;
        EXPECT_TRUE(sprite.Load("scenes\\A.png"));
        EXPECT_STREQ(sprite.GetName(), "scenes\\A.png");
        EXPECT_EQ(sprite.m_nWidth, 200);
        EXPECT_EQ(sprite.m_nHeight, 100);
        EXPECT_EQ(textures.RefCount("scenes\\a.png"), 1);
        EXPECT_TRUE(sprite.Load("scenes\\b.png"));
        EXPECT_EQ(textures.RefCount("scenes\\a.png"), 0);
        EXPECT_FALSE(sprite.Load("scenes\\missing.png"));
        EXPECT_EQ(sprite.GetTexture(), nullptr);
        EXPECT_EQ(sprite.m_nWidth, 50); // a failed load leaves the size as it was
        EXPECT_TRUE(sprite.Load("scenes\\b.png"));
    }
    EXPECT_EQ(textures.RefCount("scenes\\b.png"), 0);
}

// Scrolling moves the base position speed x 0.05 pixels a second in whole-pixel steps, and wraps.
TEST_F(SpriteTest, ScrollingSteps) {
    textures.Add("strip", 400, 100);
    CObjSprite sprite;
    sprite.Load("strip");
    sprite.SetScrollMode(CObjSprite::ScrollLeft);
    sprite.StoreHome(0, 0);
    sprite.Update(0.01f);
    EXPECT_EQ(sprite.GetBasePosition().x, 0.0f);
    sprite.Update(0.01f);
    EXPECT_EQ(sprite.GetBasePosition().x, -1.0f);

    sprite.m_vPos.x = -399;
    sprite.StoreHome(0, 0);
    sprite.Update(0.02f);
    EXPECT_EQ(sprite.GetBasePosition().x, 0.0f); // reached -400 and put back in the same update

    sprite.SetScrollMode(CObjSprite::ScrollRight);
    sprite.m_vPos.x = 1365;
    sprite.StoreHome(0, 0);
    sprite.Update(0.04f);
    EXPECT_EQ(sprite.GetBasePosition().x, 1367.0f - 400.0f);

    sprite.SetScrollMode(CObjSprite::ScrollDown);
    sprite.m_vPos.y = 767;
    sprite.StoreHome(0, 0);
    sprite.Update(0.02f);
    EXPECT_EQ(sprite.GetBasePosition().y, 668.0f);

    // Moving the sprite carries its scroll origin along.
    sprite.MoveBy(10, -8);
    EXPECT_EQ(sprite.GetBasePosition().y, 660.0f);
}

// A speed or a position from damaged data: the wrap once added the picture's width a step at a time, which
// never ended where adding it no longer changed a float. Each update now ends with the base in its period.
TEST_F(SpriteTest, ScrollingAtAnySpeedFromAnyPlaceEndsWithinOnePeriod) {
    textures.Add("strip", 400, 100);
    struct Case {
        const char* name;
        int16_t mode;
        float speed;
        float start;     // x for the sideways modes, y for the others
        float low, high; // where the base may end
    };
    const Case cases[] = {
        {"left, far too fast", CObjSprite::ScrollLeft, 1e30f, 0, -400, 0},
        {"left, from far to the left", CObjSprite::ScrollLeft, 1000, -1e30f, -400, 0},
        {"right, from far to the right", CObjSprite::ScrollRight, 1000, 1e30f, 966, 1366},
        {"up, far too fast", CObjSprite::ScrollUp, 3e38f, 0, -100, 0},
        {"down, far too fast", CObjSprite::ScrollDown, 1e35f, 0, 668, 768},
        {"left, at an endless speed", CObjSprite::ScrollLeft, INFINITY, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjSprite sprite;
        sprite.Load("strip");
        sprite.SetScrollMode(c.mode);
        sprite.SetScrollSpeed(c.speed);
        const bool sideways = c.mode == CObjSprite::ScrollLeft || c.mode == CObjSprite::ScrollRight;
        (sideways ? sprite.m_vPos.x : sprite.m_vPos.y) = c.start;
        sprite.StoreHome(0, 0);
        for (int frame = 0; frame < 3; ++frame)
            sprite.Update(0.1f);
        const float base = sideways ? sprite.GetBasePosition().x : sprite.GetBasePosition().y;
        EXPECT_GE(base, c.low);
        EXPECT_LE(base, c.high);
    }
}

TEST_F(SpriteTest, ScrollingWithoutAPictureStaysPut) {
    CObjSprite sprite;
    sprite.SetScrollMode(CObjSprite::ScrollRight);
    sprite.m_vPos.x = 2000;
    sprite.StoreHome(0, 0);
    sprite.Update(1.0f);
    EXPECT_EQ(sprite.GetBasePosition().x, 2000.0f);
}

TEST_F(SpriteTest, DrawColourAndBlend) {
    textures.Add("lamp", 20, 20);
    CObjSprite sprite;
    sprite.Load("lamp");
    sprite.Show();
    sprite.m_nAlpha = 128;
    struct Case {
        int16_t mode;
        uint32_t argb;
        BlendState blend;
    };
    for (Case c : {Case{0, 0x80FFFFFF, BlendState::Alpha}, Case{1, 0x80808080, BlendState::Additive},
                   Case{2, 0x80808080, BlendState::Multiply}, Case{4, 0x80808080, BlendState::Screen},
                   Case{3, 0x80808080, BlendState::Additive}, Case{8, 0x80808080, BlendState::Alpha},
                   Case{-1, 0x80FFFFFF, BlendState::Alpha}}) {
        device.Clear();
        sprite.m_nBlendMode = c.mode;
        sprite.Render();
        ASSERT_EQ(device.Draws().size(), 1u);
        EXPECT_EQ(device.Draws()[0].argb, c.argb) << "mode " << c.mode;
        EXPECT_EQ(device.Draws()[0].blend, c.blend) << "mode " << c.mode;
    }
    // A tint over 1 saturates instead of spilling into the next channel.
    device.Clear();
    sprite.m_nBlendMode = 0;
    sprite.m_nAlpha = 255;
    sprite.m_material.diffuse = Color4{2.0f, 0.5f, 0, 1};
    sprite.Render();
    EXPECT_EQ(device.Draws()[0].argb, 0xFFFF7F00u);
}

TEST_F(SpriteTest, TransformPlacesScalesAndTurns) {
    textures.Add("box", 200, 100);
    CObjSprite sprite;
    sprite.Load("box");
    sprite.Show();
    sprite.m_vPos = Vec3{300, 200, 10};
    sprite.m_vOffset = Vec3{5, 6, 0};
    sprite.Render();
    Affine2D plain = device.Draws().back().transform;
    EXPECT_FLOAT_EQ(plain.dx, 305);
    EXPECT_FLOAT_EQ(plain.dy, 206);
    EXPECT_FLOAT_EQ(plain.m11, 1);

    // Scaled by 2 without a pivot: about the picture's centre, which becomes its pivot.
    sprite.m_vOffset = Vec3{};
    sprite.m_vScale[0] = Vec3{2, 2, 1};
    sprite.Render();
    Affine2D scaled = device.Draws().back().transform;
    EXPECT_FLOAT_EQ(scaled.m11, 2);
    EXPECT_FLOAT_EQ(scaled.dx, 300 - 100);
    EXPECT_FLOAT_EQ(scaled.dy, 200 - 50);
    EXPECT_EQ(sprite.m_vPivot[0].x, 100.0f);
    EXPECT_EQ(sprite.m_vPivot[0].y, 50.0f);

    // A quarter turn of channel 1 about (300, 200): the corner stays, the x axis points down.
    sprite.m_vScale[0] = Vec3{1, 1, 1};
    sprite.m_vPivot[0] = Vec3{};
    sprite.m_vRot[1].z = 90 * kDegToRad;
    sprite.m_vPivot[1] = Vec3{300, 200, 0};
    sprite.Render();
    Affine2D turned = device.Draws().back().transform;
    EXPECT_NEAR(turned.dx, 300, 1e-3);
    EXPECT_NEAR(turned.dy, 200, 1e-3);
    EXPECT_NEAR(turned.m11, 0, 1e-6);
    EXPECT_NEAR(turned.m12, 1, 1e-6);
}

TEST_F(SpriteTest, ScrollingPictureDrawsTwoCopiesAtTheBase) {
    textures.Add("clouds", 400, 100);
    CObjSprite sprite;
    sprite.Load("clouds");
    sprite.Show();
    sprite.m_vPos = Vec3{-50, 20, 0};
    sprite.m_vScale[0] = Vec3{3, 3, 1}; // not applied to a scrolling strip
    sprite.StoreHome(0, 0);
    struct Case {
        int16_t mode;
        float secondX, secondY;
    };
    for (Case c :
         {Case{1, 350, 20}, Case{2, -450, 20}, Case{3, -50, 120}, Case{4, -50, -80}, Case{9, -50, 20}}) {
        device.Clear();
        sprite.SetScrollMode(c.mode);
        sprite.Render();
        auto draws = device.Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].X(), -50.0f);
        EXPECT_EQ(draws[0].Y(), 20.0f);
        EXPECT_EQ(draws[0].transform.m11, 1.0f);
        EXPECT_EQ(draws[1].X(), c.secondX) << "mode " << c.mode;
        EXPECT_EQ(draws[1].Y(), c.secondY) << "mode " << c.mode;
    }
}

TEST_F(SpriteTest, NothingDrawnWithoutTextureVisibilityOrDevice) {
    CObjSprite bare;
    bare.Show();
    bare.Render();
    CObjPath path;
    path.Show();
    EXPECT_FALSE(path.Load("box"));
    path.Render();
    textures.Add("box", 10, 10);
    CObjSprite hidden;
    hidden.Load("box");
    hidden.Render();
    EXPECT_TRUE(device.calls.empty());
}

// The image test: the picture's rectangle, then its pixels unless the test is not pixel exact or the
// picture scrolls.
TEST_F(SpriteTest, ImageHitTest) {
    textures.Add("vase", 10, 10, true, 0);
    textures.SetAlpha("vase", 2, 3, 255);
    textures.Add("photo", 10, 10, false);
    CObjSprite vase;
    vase.Load("vase");
    vase.m_vPos = Vec3{100, 100, 0};
    EXPECT_FALSE(vase.HitTestImage(102, 103, true, true)); // hidden
    vase.Show();
    EXPECT_TRUE(vase.HitTestImage(102, 103, true, true));
    EXPECT_FALSE(vase.HitTestImage(103, 103, true, true));
    EXPECT_TRUE(vase.HitTestImage(103, 103, false, true));
    EXPECT_FALSE(vase.HitTestImage(110, 103, false, true));
    EXPECT_FALSE(vase.HitTestImage(99, 103, false, true));
    vase.SetScrollMode(CObjSprite::ScrollLeft);
    EXPECT_TRUE(vase.HitTestImage(103, 103, true, true));
    EXPECT_EQ(textures.locks, textures.unlocks);

    // Without an alpha channel every point of the rectangle is a hit, and no pixels are read.
    int locks = textures.locks;
    CObjSprite photo;
    photo.Load("photo");
    photo.Show();
    EXPECT_TRUE(photo.HitTestImage(9, 9, true, true));
    EXPECT_EQ(textures.locks, locks);
}

// A findable item counts transparent pixels inside its outline: here a ring with a hole.
TEST_F(SpriteTest, ItemOutlineCountsItsHoles) {
    textures.Add("ring", 9, 9, true, 0);
    for (int i = 2; i <= 6; ++i) {
        textures.SetAlpha("ring", i, 2, 255);
        textures.SetAlpha("ring", i, 6, 255);
        textures.SetAlpha("ring", 2, i, 255);
        textures.SetAlpha("ring", 6, i, 255);
    }
    CObjItem item;
    item.Load("ring");
    item.Show();
    EXPECT_TRUE(item.HitTestImage(4, 4, true, true));  // the hole
    EXPECT_TRUE(item.HitTestImage(2, 5, true, true));  // the ring
    EXPECT_FALSE(item.HitTestImage(0, 4, true, true)); // outside the outline
    EXPECT_FALSE(item.HitTestImage(4, 8, true, true));

    CObjSprite plain;
    plain.Load("ring");
    plain.Show();
    EXPECT_FALSE(plain.HitTestImage(4, 4, true, true));
    EXPECT_EQ(textures.locks, textures.unlocks);
}

TEST_F(SpriteTest, ItemShowRestoresItsLook) {
    CObjItem item;
    item.m_vScale[0] = Vec3{3, 4, 1};
    item.m_vRot[1].z = 1.0f;
    item.m_material.diffuse = Color4{0.5f, 0.5f, 0.5f, 0.2f};
    item.m_nAlpha = 10;
    item.m_fAlpha = 0.04f;
    item.Show();
    EXPECT_TRUE(item.IsVisible());
    EXPECT_EQ(item.m_vScale[0].x, 1.0f);
    EXPECT_EQ(item.m_vScale[0].y, 1.0f);
    EXPECT_EQ(item.m_vRot[1].z, 0.0f);
    EXPECT_EQ(item.m_material.diffuse.r, 1.0f);
    EXPECT_EQ(item.m_material.diffuse.a, 1.0f);
    EXPECT_EQ(item.m_nAlpha, 255);
    EXPECT_EQ(item.m_fAlpha, 1.0f);
}
