#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sys/Image.h"

// Straight-alpha colour, components 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" or "#aarrggbb"; false for anything else.
bool ParseColour(const std::string& text, Colour& colour);
Colour Mix(const Colour& from, const Colour& to, float t);
uint32_t PackColour(const Colour& colour);

// An image that the sample's pictures are drawn on, shape over shape, with antialiased edges: coordinates are
// pixels from the top left, a pixel's centre at +0.5.
class Canvas {
public:
    explicit Canvas(sys::Image& image) : m_image(image) {}

    void Rect(float x, float y, float w, float h, const Colour& fill, float round = 0);
    // The band of the given thickness inside the rectangle's edge.
    void RectOutline(float x, float y, float w, float h, const Colour& colour, float thickness,
                     float round = 0);
    void Ellipse(float cx, float cy, float rx, float ry, const Colour& fill);
    // A ring of the given thickness centred on the radius.
    void Ring(float cx, float cy, float r, float thickness, const Colour& colour);
    // A stroke with round ends.
    void Line(float x0, float y0, float x1, float y1, float thickness, const Colour& colour);
    void Polygon(const std::vector<std::pair<float, float>>& points, const Colour& colour);
    // A soft disc fading from the colour at the centre to nothing at the radius.
    void Glow(float cx, float cy, float r, const Colour& colour);
    void VerticalGradient(float x, float y, float w, float h, const Colour& top, const Colour& bottom);

    struct TextStyle {
        std::string family = "DejaVu Sans";
        int size = 20; // em pixels
        bool bold = false;
        bool italic = false;
        int align = 1;  // 0 left, 1 centre, 2 right
        int valign = 1; // 0 top, 1 middle
    };
    // A pixel that a text's glyphs cover, however little, in the picture's pixels; it may lie outside the
    // picture, where nothing is drawn.
    struct InkPixel {
        int x = 0, y = 0;
    };
    // Words wrapped to the box's width; '|' starts a new line. False with a reason when no face of the family
    // is installed. `ink`, when given, receives every pixel of the text's ink.
    bool Text(float x, float y, float w, float h, const std::string& text, const Colour& colour,
              const TextStyle& style, std::string& error, std::vector<InkPixel>* ink = nullptr);

private:
    // Covers the pixel at (x, y) with the colour by `coverage` (0..1), over what is there.
    void Blend(int x, int y, const Colour& colour, float coverage);
    // Calls cover(px, py) -> coverage for every pixel of the clipped box.
    template <class Cover>
    void Shade(float left, float top, float right, float bottom, const Colour& colour, Cover cover);

    sys::Image& m_image;
};
