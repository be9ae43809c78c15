/*
 * Antialiased drawing of shapes and text onto a sys::Image of straight-alpha ARGB pixels. Each
 * shape gives Shade a padded bounding box and a function from a pixel centre to coverage. Shade
 * clips the box to the image and passes each pixel's coverage to Blend, which composites the
 * colour over what is already there. Most shapes derive coverage from a signed distance through
 * Coverage, which gives a one-pixel ramp; polygons take 16 samples instead, and the glow fades
 * with distance. Text takes faces from one shared FontRegistry, wraps the words, and blends the
 * glyph masks.
 */
#include "Canvas.h"

#include "sys/FontFace.h"
#include "sys/FontRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// Coverage of an edge at signed distance d (pixels, negative inside): one pixel of antialiasing.
float Coverage(float d) {
    // On the edge (d = 0) coverage is 0.5; it is full at d = -0.5 and none at d = 0.5.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

sys::FontRegistry& Fonts() {
    // One registry serves every Text call and is created on first use.
    static sys::FontRegistry registry;
    return registry;
}

} // namespace

bool ParseColour(const std::string& text, Colour& colour) {
    // Only '#' followed by exactly six or eight characters is considered.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    // strtoul stops at the first non-hex character; anything left after it is refused.
    if (*end)
        return false;
    // Low byte blue, then green, then red; the top byte is alpha only in the 8-digit form, so
    // "#80ff0000" is red at about half alpha.
    colour.b = float(value & 0xFF) / 255.0f;
    colour.g = float((value >> 8) & 0xFF) / 255.0f;
    colour.r = float((value >> 16) & 0xFF) / 255.0f;
    colour.a = text.size() == 9 ? float((value >> 24) & 0xFF) / 255.0f : 1.0f;
    return true;
}

// Not clamped: t = 0 gives `from`, t = 1 gives `to`, and values outside 0..1 extrapolate.
Colour Mix(const Colour& from, const Colour& to, float t) {
    return Colour{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                  from.a + (to.a - from.a) * t};
}

uint32_t PackColour(const Colour& c) {
    // Clamped to 0..1 and rounded half away from zero, so 0.5 becomes 128.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

void Canvas::Blend(int x, int y, const Colour& colour, float coverage) {
    // Pixels off the image and zero coverage are ignored, so shapes may reach past the edges.
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height || coverage <= 0)
        return;
    uint32_t& pixel = m_image.pixels[size_t(y) * m_image.width + x];
    Colour under{float((pixel >> 16) & 0xFF) / 255.0f, float((pixel >> 8) & 0xFF) / 255.0f,
                 float(pixel & 0xFF) / 255.0f, float(pixel >> 24) / 255.0f};
    // Coverage above 1 is capped, so a shape never lays more than its own alpha.
    float a = colour.a * std::min(coverage, 1.0f);
    // Straight-alpha "over": the colours are weighted by their alphas, summed, then divided by the
    // result's alpha. Half-alpha red over opaque blue gives outA 1, r 0.5 and b 0.5.
    float outA = a + under.a * (1 - a);
    Colour out{0, 0, 0, outA};
    // When both alphas are 0 the result stays transparent black, and the division is avoided.
    if (outA > 0) {
        out.r = (colour.r * a + under.r * under.a * (1 - a)) / outA;
        out.g = (colour.g * a + under.g * under.a * (1 - a)) / outA;
        out.b = (colour.b * a + under.b * under.a * (1 - a)) / outA;
    }
    pixel = PackColour(out);
}

template <class Cover>
void Canvas::Shade(float left, float top, float right, float bottom, const Colour& colour, Cover cover) {
    // The box grows to whole pixels and one column and row past the ceiling, with exclusive ends:
    // right = 10.2 gives x1 = 12, before clipping to the image.
    int x0 = std::max(0, int(std::floor(left))), y0 = std::max(0, int(std::floor(top)));
    int x1 = std::min(m_image.width, int(std::ceil(right)) + 1);
    int y1 = std::min(m_image.height, int(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Blend(x, y, colour, cover(float(x) + 0.5f, float(y) + 0.5f));
}

namespace {

// Signed distance from a rounded rectangle's edge (negative inside).
float RoundedRectDistance(float px, float py, float x, float y, float w, float h, float round) {
    float hw = w / 2, hh = h / 2;
    // The corner radius is capped at half the smaller side. Outside the inner box the distance is
    // the length of the positive parts; inside it is the larger negative component. At the centre
    // of a 10 by 10 square the distance is -5.
    round = std::min({round, hw, hh});
    float qx = std::fabs(px - (x + hw)) - (hw - round), qy = std::fabs(py - (y + hh)) - (hh - round);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
}

} // namespace

void Canvas::Rect(float x, float y, float w, float h, const Colour& fill, float round) {
    // One pixel of padding on every side leaves room for the antialiasing ramp.
    Shade(x - 1, y - 1, x + w + 1, y + h + 1, fill,
          [&](float px, float py) { return Coverage(RoundedRectDistance(px, py, x, y, w, h, round)); });
}

void Canvas::RectOutline(float x, float y, float w, float h, const Colour& colour, float thickness,
                         float round) {
    Shade(x - 1, y - 1, x + w + 1, y + h + 1, colour, [&](float px, float py) {
        float d = RoundedRectDistance(px, py, x, y, w, h, round);
        // Covered where the pixel is inside the edge but no deeper than the thickness: with
        // thickness 4, d = -2 is full, and d = -6 gives Coverage(2) = 0.
        return std::min(Coverage(d), Coverage(-d - thickness));
    });
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, const Colour& fill) {
    Shade(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, fill, [&](float px, float py) {
        // Normalised so that k = 1 on the rim, k < 1 inside.
        float nx = (px - cx) / rx, ny = (py - cy) / ry;
        float k = std::hypot(nx, ny);
        // Distance to the rim, scaled back to pixels along the smaller radius: close enough for an edge.
        return Coverage((k - 1.0f) * std::min(rx, ry));
    });
}

void Canvas::Ring(float cx, float cy, float r, float thickness, const Colour& colour) {
    float half = thickness / 2;
    Shade(cx - r - half - 1, cy - r - half - 1, cx + r + half + 1, cy + r + half + 1, colour,
          [&](float px, float py) { return Coverage(std::fabs(std::hypot(px - cx, py - cy) - r) - half); });
}

void Canvas::Line(float x0, float y0, float x1, float y1, float thickness, const Colour& colour) {
    float half = thickness / 2;
    float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    Shade(std::min(x0, x1) - half - 1, std::min(y0, y1) - half - 1, std::max(x0, x1) + half + 1,
          std::max(y0, y1) + half + 1, colour, [&](float px, float py) {
              // The projection onto the segment is clamped to 0..1, which rounds the ends. A
              // zero-length line becomes a dot at (x0, y0).
              float t = length2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0f, 1.0f) : 0;
              return Coverage(std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - half);
          });
}

void Canvas::Polygon(const std::vector<std::pair<float, float>>& points, const Colour& colour) {
    // Fewer than three points draw nothing.
    if (points.size() < 3)
        return;
    float left = points[0].first, right = left, top = points[0].second, bottom = top;
    for (const auto& [x, y] : points) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    auto inside = [&](float x, float y) {
        bool in = false;
        // Even-odd crossing test; j trails i so that the last-to-first edge is included.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            auto [xi, yi] = points[i];
            auto [xj, yj] = points[j];
            // An edge with equal y at both ends never passes the straddle test, so the division
            // never sees a zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    // Four by four samples a pixel give the edges their antialiasing.
    Shade(left - 1, top - 1, right + 1, bottom + 1, colour, [&](float px, float py) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx)
                hits += inside(px - 0.5f + (sx + 0.5f) / 4, py - 0.5f + (sy + 0.5f) / 4);
        // The share of the 16 samples inside: 8 hits give coverage 0.5.
        return float(hits) / 16.0f;
    });
}

void Canvas::Glow(float cx, float cy, float r, const Colour& colour) {
    // No padding is needed because coverage already reaches 0 at the radius.
    Shade(cx - r, cy - r, cx + r, cy + r, colour, [&](float px, float py) {
        // Quadratic falloff: halfway out, t = 0.5 gives a quarter of the colour.
        float t = std::min(1.0f, std::hypot(px - cx, py - cy) / r);
        return (1 - t) * (1 - t);
    });
}

void Canvas::VerticalGradient(float x, float y, float w, float h, const Colour& top, const Colour& bottom) {
    // Bounds are truncated to whole pixels, without antialiasing.
    int x0 = std::max(0, int(x)), x1 = std::min(m_image.width, int(x + w));
    int y0 = std::max(0, int(y)), y1 = std::min(m_image.height, int(y + h));
    for (int py = y0; py < y1; ++py) {
        // t is measured at each row's centre: with y = 0 and h = 100, row 0 mixes at 0.005 and row
        // 99 at 0.995.
        Colour c = Mix(top, bottom, (float(py) + 0.5f - y) / h);
        for (int px = x0; px < x1; ++px)
            Blend(px, py, c, 1.0f);
    }
}

bool Canvas::Text(float x, float y, float w, float h, const std::string& text, const Colour& colour,
                  const TextStyle& style, std::string& error, std::vector<InkPixel>* ink) {
    // A face is created for each call.
    std::unique_ptr<sys::FontFace> face =
        Fonts().CreateFace(style.family, style.size, style.bold, style.italic);
    if (!face || face->IsSubstitute()) {
        error = "no installed face of the family \"" + style.family + "\"";
        return false;
    }
    // Greedy wrapping at blanks; '|' ends a line.
    std::vector<std::string> lines;
    std::stringstream paragraphs(text);
    std::string paragraph;
    // Each '|'-separated piece is wrapped on its own; a piece with no words still pushes an empty
    // line, so "A||B" gives three lines.
    while (std::getline(paragraphs, paragraph, '|')) {
        std::stringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string wider = line.empty() ? word : line + " " + word;
            // A single word wider than the box still gets a line of its own and is never split.
            if (!line.empty() && face->Measure(wider).width > w) {
                lines.push_back(line);
                line = word;
            } else {
                line = wider;
            }
        }
        lines.push_back(line);
    }
    const int lineHeight = face->LineHeight();
    // With valign 1 the block is centred on its total height; text taller than the box starts
    // above y.
    float top = style.valign == 0 ? y : y + (h - float(lineHeight) * float(lines.size())) / 2;
    for (const std::string& line : lines) {
        int width = face->Measure(line).width;
        // Any align value other than 0 or 1 is right-aligned.
        float left = style.align == 0   ? x
                     : style.align == 1 ? x + (w - float(width)) / 2
                                        : x + w - float(width);
        // The left and top positions are rounded to whole pixels before the glyphs are placed.
        face->DrawGlyphs(line, int(std::lround(left)), int(std::lround(top)),
                         [&](const sys::GlyphMask& glyph, int gx, int gy) {
                             for (int row = 0; row < glyph.height; ++row)
                                 for (int col = 0; col < glyph.width; ++col) {
                                     const uint8_t alpha = glyph.alpha[row * glyph.pitch + col];
                                     Blend(gx + col, gy + row, colour, float(alpha) / 255.0f);
                                     // Ink is recorded for any nonzero alpha, even where Blend
                                     // clips the pixel off the image.
                                     if (ink && alpha > 0)
                                         ink->push_back(InkPixel{gx + col, gy + row});
                                 }
                         });
        top += float(lineHeight);
    }
    // True even when the lines run past the box.
    return true;
}
