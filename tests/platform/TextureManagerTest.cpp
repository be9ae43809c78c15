/*
 * Builds a game folder whose pack holds a PNG, a JPEG and a file that only starts like a PNG, plus
 * a loose PNG, and checks the texture manager against it. Load turns a path into a shared,
 * reference-counted record carrying the image's size, pixel format and texture. Release counts a
 * record down and drops it at zero, and failed loads leave no record behind. Records and their
 * textures stay in place across a lost and reset device.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "core/FileCache.h"
#include "platform/TextureManager.h"
#include "support/ImageWriter.h"
#include "support/PackWriter.h"
#include "support/TestGameFolder.h"
#include "sys/Texture.h"

namespace {

// WriteFile takes text, so the encoded bytes are copied into a string unchanged.
std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class TextureCacheTest : public ::testing::Test {
protected:
    TextureCacheTest() {
        PackWriter pack;
        pack.Add("scenes\\hall\\lamp.png", EncodePng(SolidImage(30, 20, 0x80FF0000)));
        pack.Add("scenes\\hall\\wall.jpg",
                 EncodeJpeg(SolidImage(16, 8, 0xFF204060, sys::PixelFormat::X8R8G8B8)));
        // The explicit length makes the string exactly those 15 bytes.
        pack.Add("scenes\\hall\\broken.png", std::string("\x89PNG not really", 15));
        folder.AddPack("scenes.pak", pack);
        folder.WriteFile("art/Loose.png", AsText(EncodePng(SolidImage(5, 6, 0xFF00FF00))));
        // Runs after the pack and the loose file are written, so that the cache sees both.
        cache.LoadPacks();
    }

    TestGameFolder folder;
    CFileCache cache;
    CTextureManager textures;
};

TEST_F(TextureCacheTest, LoadsFromThePacksWithSizeAndFormatClass) {
    TextureRecord* lamp = textures.Load("scenes\\hall\\lamp.png");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->width, 30);
    EXPECT_EQ(lamp->height, 20);
    EXPECT_EQ(lamp->format, TextureFormat::A8R8G8B8);
    ASSERT_NE(lamp->texture, nullptr);
    EXPECT_EQ(lamp->texture->Pixel(29, 19), 0x80FF0000u);

    TextureRecord* wall = textures.Load("scenes\\hall\\wall.jpg");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->format, TextureFormat::X8R8G8B8);
    EXPECT_EQ(wall->width, 16);

    const uint8_t* bits = nullptr;
    int pitch = 0;
    ASSERT_TRUE(textures.LockPixels(lamp, &bits, &pitch));
    EXPECT_EQ(pitch, 30 * 4);
    // 0x80FF0000 has alpha 0x80 and red 0xFF. Stored as blue, green, red, alpha, these are bytes 3
    // and 2, and a row of 30 four-byte pixels is 120 bytes.
    EXPECT_EQ(bits[3], 0x80); // B, G, R, A in memory
    EXPECT_EQ(bits[2], 0xFF);
}

TEST_F(TextureCacheTest, SharesOneRecordWhateverTheLetterCase) {
    TextureRecord* first = textures.Load("scenes\\hall\\lamp.png");
    TextureRecord* second = textures.Load("SCENES\\Hall\\LAMP.PNG");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // One record serves both spellings, and each Load adds one to its count.
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(textures.Records().size(), 1u);

    textures.Release(first);
    EXPECT_EQ(first->refCount, 1);
    textures.Release(second);
    // The second Release takes the count to zero and removes the record.
    EXPECT_TRUE(textures.Records().empty());
    // A record already gone, null and a stranger are ignored.
    textures.Release(second);
    textures.Release(nullptr);
    TextureRecord stranger;
    textures.Release(&stranger);
    EXPECT_TRUE(textures.Records().empty());

    // A later load makes a new record.
    TextureRecord* again = textures.Load("scenes\\hall\\lamp.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->refCount, 1);
}

TEST_F(TextureCacheTest, LooseFilesAndDevelopmentPaths) {
    TextureRecord* loose = textures.Load("art\\loose.png");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->width, 5);
    // A path from the developers' machines: the part after "\run\" is found in the game folder.
    TextureRecord* developer = textures.Load("d:\\work\\game\\run\\art\\loose.png");
    ASSERT_NE(developer, nullptr);
    EXPECT_NE(developer, loose); // its own name, its own record
    EXPECT_EQ(developer->height, 6);
}

TEST_F(TextureCacheTest, MissingOrBrokenImagesGiveNothing) {
    EXPECT_EQ(textures.Load("scenes\\hall\\missing.png"), nullptr);
    EXPECT_EQ(textures.Load("scenes\\hall\\broken.png"), nullptr);
    EXPECT_EQ(textures.Load(nullptr), nullptr);
    EXPECT_TRUE(textures.Records().empty());
}

TEST_F(TextureCacheTest, NamesOfAnyLength) {
    std::string folders;
    for (int i = 0; i < 12; ++i)
        folders += "a_rather_long_folder_name_" + std::to_string(i) + "/";
    // Twelve folder names of about 28 characters each make a path longer than 300 characters.
    ASSERT_GT(folders.size(), 300u);
    folder.WriteFile(folders + "pic.png", AsText(EncodePng(SolidImage(3, 3, 0xFFFFFFFF))));
    std::string path = folders + "pic.png";
    TextureRecord* record = textures.Load(path.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, path);
    // Loading the same name again returns the record already made rather than a new one.
    EXPECT_EQ(textures.Load(path.c_str()), record);
}

TEST_F(TextureCacheTest, TexturesSurviveADeviceReset) {
    TextureRecord* lamp = textures.Load("scenes\\hall\\lamp.png");
    ASSERT_NE(lamp, nullptr);
    sys::Texture* before = lamp->texture;
    AppOnLostDevice();
    AppOnLostDevice(); // a failed reset runs the release pass again
    AppOnResetDevice();
    // The record keeps the same texture object through the release and reset passes, and its
    // pixels survive too.
    EXPECT_EQ(lamp->texture, before);
    EXPECT_EQ(lamp->texture->Pixel(0, 0), 0x80FF0000u);
}

TEST(TextureCacheSingleton, ServesAsTheSpritesTextureSource) {
    {
        // Constructing the manager registers it as both globals, and leaving the scope clears them
        // again.
        CTextureManager textures;
        EXPECT_EQ(g_pTextureManager, &textures);
        EXPECT_EQ(g_pTextureSource, &textures);
    }
    EXPECT_EQ(g_pTextureManager, nullptr);
    EXPECT_EQ(g_pTextureSource, nullptr);
}

} // namespace
