#include "sys/SurfaceSender.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using sys::Rect;
using sys::SurfaceSender;

constexpr int kWidth = 1366, kHeight = 768;
const Rect kScreen{0, 0, kWidth, kHeight};

void Fill(std::vector<uint32_t>& picture, const Rect& area, uint32_t colour) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            picture[size_t(y) * kWidth + x] = colour;
}

} // namespace

// A present finds the window without a surface (the device has handed over what changed, and will not again),
// and the next finds the same surface back: the surface gets the whole picture, the part that changed between
// the two too, not just what changed since.
TEST(SurfaceSender, APresentWithoutASurfaceLeavesTheWholePictureForTheNext) {
    std::vector<uint32_t> picture(size_t(kWidth) * kHeight, 0xFF802020u);
    std::vector<uint32_t> window(picture.size(), 0);
    const SurfaceSender::Surface surface{window.data(), kWidth * 4, sys::Size{kWidth, kHeight}};
    SurfaceSender sender;
    ASSERT_EQ(sender.Send(&surface, 0, picture.data(), kWidth * 4, kScreen, nullptr, kScreen), kScreen);
    ASSERT_TRUE(SamePicture(window, picture));

    const Rect whileAway{100, 100, 200, 200};
    Fill(picture, whileAway, 0xFF2040C0u);
    EXPECT_TRUE(sender.Send(nullptr, 0, picture.data(), kWidth * 4, kScreen, nullptr, whileAway).IsEmpty());

    const Rect afterwards{600, 300, 640, 340};
    Fill(picture, afterwards, 0xFF20C040u);
    EXPECT_EQ(sender.Send(&surface, 0, picture.data(), kWidth * 4, kScreen, nullptr, afterwards), kScreen);
    EXPECT_TRUE(SamePicture(window, picture));
}
