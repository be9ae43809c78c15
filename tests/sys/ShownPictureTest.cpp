#include "sys/ShownPicture.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

namespace {

using sys::Rect;
using sys::ShownPicture;
using sys::Size;

const Rect kVisible{171, 0, 1195, 768};
const Rect kCursor{600, 300, 640, 340};

// A window shown the picture once, then presented again after a change of its own.
struct ShowCase {
    const char* name;
    std::function<void(ShownPicture::Showing&, std::array<uint8_t, 256>&, ShownPicture&)> change;
    Rect changed; // what the device says changed in the picture
    Rect sent;    // what goes out
};

const ShowCase kShowCases[] = {
    {"nothing", [](auto&, auto&, auto&) {}, Rect{}, Rect{}},
    {"a part of the picture", [](auto&, auto&, auto&) {}, kCursor, kCursor},
    {"a part reaching out of the visible part", [](auto&, auto&, auto&) {}, Rect{1180, 10, 1250, 40},
     Rect{1180, 10, 1195, 40}},
    {"a part outside the visible part", [](auto&, auto&, auto&) {}, Rect{1200, 10, 1250, 40}, Rect{}},
    {"the visible part",
     [](ShownPicture::Showing& s, auto&, auto&) {
         s.visible = Rect{0, 0, 1366, 768};
     },
     kCursor, Rect{0, 0, 1366, 768}},
    {"the gamma ramp's values", [](auto&, std::array<uint8_t, 256>& ramp, auto&) { ramp[40] = 90; }, Rect{},
     kVisible},
    {"the gamma ramp switched off", [](ShownPicture::Showing& s, auto&, auto&) { s.gamma = nullptr; }, Rect{},
     kVisible},
    {"the output's size",
     [](ShownPicture::Showing& s, auto&, auto&) {
         s.output = Size{1920, 1080};
     },
     kCursor, kVisible},
    {"the window's surface", [](ShownPicture::Showing& s, auto&, auto&) { s.surface = &kCursor; }, Rect{},
     kVisible},
    {"a repaint asked for", [](ShownPicture::Showing& s, auto&, auto&) { ++s.repaints; }, kCursor, kVisible},
    {"a present that failed", [](auto&, auto&, ShownPicture& shown) { shown.Forget(); }, Rect{}, kVisible},
};

} // namespace

// What goes out for a present: what changed, unless the window shows the picture otherwise than last time or
// asked for a repaint, or a present failed: then the whole visible part.
TEST(ShownPicture, OnlyWhatChangedGoesOutUnlessThePictureIsShownOtherwise) {
    for (const ShowCase& c : kShowCases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 256> ramp{};
        for (int i = 0; i < 256; ++i)
            ramp[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
        int surface = 0;
        ShownPicture::Showing showing{kVisible, ramp.data(), Size{1024, 768}, &surface, 3};
        ShownPicture shown;
        EXPECT_EQ(shown.PartToSend(showing, Rect{}), kVisible) << "the first present sends everything";
        c.change(showing, ramp, shown);
        EXPECT_EQ(shown.PartToSend(showing, c.changed), c.sent);
        EXPECT_EQ(shown.PartToSend(showing, Rect{}), Rect{}) << "the present after sends nothing new";
    }
}

// However often a part changes, the whole picture goes out again every so many presents (an exposure may
// have gone unreported).
TEST(ShownPicture, TheWholePictureGoesOutAgainEverySoManyPresents) {
    ShownPicture shown;
    const ShownPicture::Showing showing{kVisible, nullptr, Size{}, nullptr, 0};
    ASSERT_EQ(shown.PartToSend(showing, Rect{}), kVisible);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < ShownPicture::kPresentsBetweenWholePictures; ++i)
            ASSERT_EQ(shown.PartToSend(showing, i % 2 ? kCursor : Rect{}), i % 2 ? kCursor : Rect{}) << i;
        EXPECT_EQ(shown.PartToSend(showing, kCursor), kVisible);
    }
}
