#include "Art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>

namespace {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1; // 0..1
};

bool ParseColour(const std::string& text, Colour& colour) {
    // #rrggbb or #aarrggbb
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end)
        return false;
    colour.b = float(value & 0xFF) / 255.0f;
    colour.g = float((value >> 8) & 0xFF) / 255.0f;
    colour.r = float((value >> 16) & 0xFF) / 255.0f;
    colour.a = text.size() == 9 ? float((value >> 24) & 0xFF) / 255.0f : 1.0f;
    return true;
}

uint32_t Pack(const Colour& c) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

Colour Mix(const Colour& from, const Colour& to, float t) {
    return Colour{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                  from.a + (to.a - from.a) * t};
}

// Coverage of an edge at signed distance d (pixels, negative inside): one pixel of antialiasing.
float Coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// The arguments of a recipe: integers and colours in the order the shape names them.
class Args {
public:
    Args(const std::vector<std::string>& recipe, std::string& error) : m_recipe(recipe), m_error(error) {}

    int Int() {
        const std::string* text = Next();
        if (!text)
            return 0;
        char* end = nullptr;
        long value = std::strtol(text->c_str(), &end, 10);
        if (*end || value <= 0 || value > 4096)
            Fail("a size from 1 to 4096 was expected, not \"" + *text + "\"");
        return int(value);
    }
    Colour Col() {
        Colour colour;
        const std::string* text = Next();
        if (text && !ParseColour(*text, colour))
            Fail("a colour #rrggbb or #aarrggbb was expected, not \"" + *text + "\"");
        return colour;
    }
    bool Ok() const { return m_error.empty(); }

private:
    const std::string* Next() {
        if (m_index >= m_recipe.size()) {
            Fail("the recipe \"" + m_recipe[0] + "\" has too few arguments");
            return nullptr;
        }
        return &m_recipe[m_index++];
    }
    void Fail(const std::string& why) {
        if (m_error.empty())
            m_error = why;
    }
    const std::vector<std::string>& m_recipe;
    std::string& m_error;
    size_t m_index = 1;
};

void Allocate(sys::Image& image, int width, int height, sys::PixelFormat format) {
    image.width = width;
    image.height = height;
    image.format = format;
    image.pixels.assign(size_t(width) * size_t(height), 0);
}

// Every pixel from its centre's position.
void Fill(sys::Image& image, const std::function<Colour(float x, float y)>& shade) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[size_t(y) * image.width + x] = Pack(shade(float(x) + 0.5f, float(y) + 0.5f));
}

// A vertical gradient, opaque.
bool Gradient(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    Colour top = args.Col(), bottom = args.Col();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::X8R8G8B8);
    Fill(image, [&](float, float y) { return Mix(top, bottom, y / float(h)); });
    return true;
}

// A sky gradient over two ranges of rolling hills.
bool Landscape(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    Colour top = args.Col(), bottom = args.Col(), far = args.Col(), near = args.Col();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::X8R8G8B8);
    auto ridge = [&](float x, float base, float height, float phase) {
        float t = x / float(w) * 2.0f * std::numbers::pi_v<float>;
        return float(h) * base -
               float(h) * height *
                   (0.6f * std::sin(t * 1.5f + phase) + 0.4f * std::sin(t * 3.7f + 2 * phase));
    };
    Fill(image, [&](float x, float y) {
        Colour c = Mix(top, bottom, y / float(h));
        float farEdge = ridge(x, 0.72f, 0.06f, 0.7f);
        c = Mix(c, Mix(far, near, 0.25f * (y - farEdge) / float(h)), Coverage(farEdge - y));
        float nearEdge = ridge(x, 0.86f, 0.05f, 2.1f);
        return Mix(c, near, Coverage(nearEdge - y));
    });
    return true;
}

// A radial glow: the colour at the centre, fading to transparent black at the edge. The colour fades
// too, since additive drawing adds the texel colour whatever its alpha.
bool Glow(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    Colour colour = args.Col();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::A8R8G8B8);
    Fill(image, [&](float x, float y) {
        float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
        float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        float falloff = (1.0f - r) * (1.0f - r);
        return Colour{colour.r * falloff, colour.g * falloff, colour.b * falloff, colour.a * falloff};
    });
    return true;
}

// A disc filling the image, antialiased, with a lighter centre.
bool Disc(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    Colour edge = args.Col(), centre = args.Col();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::A8R8G8B8);
    float radius = std::min(w, h) / 2.0f;
    Fill(image, [&](float x, float y) {
        float d = std::hypot(x - w / 2.0f, y - h / 2.0f);
        Colour c = Mix(centre, edge, d / radius);
        c.a *= Coverage(d - radius + 1.0f);
        return c;
    });
    return true;
}

// A ring of the given thickness: transparent inside and outside.
bool Ring(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    Colour colour = args.Col();
    int thickness = args.Int();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::A8R8G8B8);
    float outer = std::min(w, h) / 2.0f - 1.0f, inner = outer - float(thickness);
    Fill(image, [&](float x, float y) {
        float d = std::hypot(x - w / 2.0f, y - h / 2.0f);
        Colour c = colour;
        c.a *= std::min(Coverage(d - outer), Coverage(inner - d));
        return c;
    });
    return true;
}

// A rounded box with a border.
bool Box(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    Colour fill = args.Col(), border = args.Col();
    int radius = args.Int();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::A8R8G8B8);
    float halfW = w / 2.0f - 1.0f, halfH = h / 2.0f - 1.0f, r = float(radius);
    Fill(image, [&](float x, float y) {
        float qx = std::fabs(x - w / 2.0f) - (halfW - r), qy = std::fabs(y - h / 2.0f) - (halfH - r);
        float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
        Colour c = Mix(border, fill, std::clamp(-d / 6.0f, 0.0f, 1.0f) >= 0.5f ? 1.0f : 0.0f);
        c.a *= Coverage(d);
        return c;
    });
    return true;
}

} // namespace

bool PaintArt(const std::vector<std::string>& recipe, sys::Image& image, std::string& error) {
    using Painter = bool (*)(Args&, sys::Image&);
    static const std::map<std::string, Painter> kPainters = {
        {"gradient", Gradient}, {"landscape", Landscape}, {"glow", Glow},
        {"disc", Disc},         {"ring", Ring},           {"box", Box},
    };
    if (recipe.empty()) {
        error = "no recipe";
        return false;
    }
    auto painter = kPainters.find(recipe[0]);
    if (painter == kPainters.end()) {
        error = "unknown shape \"" + recipe[0] + "\"";
        return false;
    }
    Args args(recipe, error);
    return painter->second(args, image) && args.Ok();
}
