/*
 * Helpers for comparing whole-screen pictures: copying the device's pixels, comparing two pictures
 * pixel by pixel, and drawing a callback on a fresh device that starts from black.
 */
#include "Pictures.h"

#include "platform/DeviceRenderer.h"

#include <iomanip>

void sys::PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

std::vector<uint32_t> PictureOf(const sys::Device& device) {
    // Copies kWidth × kHeight pixels straight from the device's buffer.
    std::vector<uint32_t> picture(
        device.Pixels(), device.Pixels() + static_cast<size_t>(sys::Device::kWidth) * sys::Device::kHeight);
    for (uint32_t& pixel : picture)
        pixel |= 0xFF000000u;
    return picture;
}

::testing::AssertionResult SamePicture(const std::vector<uint32_t>& actual,
                                       const std::vector<uint32_t>& expected) {
    // Sizes are checked first so the pixel loop never reads past the end of the shorter picture.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "pictures of " << actual.size() << " and " << expected.size() << " pixels";
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "pixel (" << i % sys::Device::kWidth << ", " << i / sys::Device::kWidth << ") is 0x"
                   << std::hex << std::setw(8) << std::setfill('0') << actual[i] << ", not 0x" << std::setw(8)
                   << expected[i];
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint32_t> DrawnAfresh(const std::function<void()>& draw) {
    sys::Device device(nullptr);
    // Opaque black, matching what PictureOf forces, so an untouched pixel reads 0xFF000000.
    device.Clear(0xFF000000);
    {
        CDeviceRenderer renderer(device);
        draw();
    }
    return PictureOf(device);
}
