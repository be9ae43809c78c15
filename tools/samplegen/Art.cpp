/*
 * Turns text recipes into images. PaintArt looks up a shape by its first word and reads the
 * shape's sizes and colours through Args. It then allocates the image and shades every pixel from
 * its centre position. DrawArt parses one drawing line through OpWords, splitting numbers and
 * colours from key=value options, and draws it onto an existing image with a Canvas. Text ink is
 * checked against the picture's edge and against a box shape's border. CutArt copies a rectangle
 * out of an earlier named picture. Each function records only the first failure in the caller's
 * error string and returns false.
 */
#include "Art.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>

namespace {

// Coverage of an edge at signed distance d (pixels, negative inside): one pixel of antialiasing.
float Coverage(float d) {
    // d = -0.5 gives 1, d = 0 gives 0.5, d = 0.5 gives 0.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// The arguments of a recipe: integers and colours in the order the shape names them.
class Args {
public:
    // Holds references to the recipe and the error string, so both must outlive the Args. Reading
    // starts at index 1, after the shape name.
    Args(const std::vector<std::string>& recipe, std::string& error) : m_recipe(recipe), m_error(error) {}

    // Returns 0 when the argument is missing. On a bad argument it still returns the parsed value
    // but records the error, so callers check Ok() before using the value. "12px" fails because
    // end stops at 'p'.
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
    // Returns a default Colour when the argument is missing or unreadable.
    Colour Col() {
        Colour colour;
        const std::string* text = Next();
        if (text && !ParseColour(*text, colour))
            Fail("a colour #rrggbb or #aarrggbb was expected, not \"" + *text + "\"");
        return colour;
    }
    bool Ok() const { return m_error.empty(); }
    size_t Remaining() const { return m_recipe.size() - m_index; }

private:
    // A missing argument names the recipe by its first word, the shape.
    const std::string* Next() {
        if (m_index >= m_recipe.size()) {
            Fail("the recipe \"" + m_recipe[0] + "\" has too few arguments");
            return nullptr;
        }
        return &m_recipe[m_index++];
    }
    // Only the first failure is kept, so later reads cannot overwrite the real cause.
    void Fail(const std::string& why) {
        if (m_error.empty())
            m_error = why;
    }
    const std::vector<std::string>& m_recipe;
    std::string& m_error;
    size_t m_index = 1;
};

// Every pixel is set to 0. The product is taken in size_t, so it cannot overflow int for the
// largest allowed 4096 by 4096.
void Allocate(sys::Image& image, int width, int height, sys::PixelFormat format) {
    image.width = width;
    image.height = height;
    image.format = format;
    image.pixels.assign(size_t(width) * size_t(height), 0);
}

// Every pixel from its centre's position.
void Fill(sys::Image& image, const std::function<Colour(float x, float y)>& shade) {
    // Row-major: pixel (x, y) sits at y * width + x.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[size_t(y) * image.width + x] = PackColour(shade(float(x) + 0.5f, float(y) + 0.5f));
}

// A vertical gradient, opaque.
bool Gradient(Args& args, sys::Image& image) {
    // All arguments are read before one Ok() check, since a failed read only records its error and
    // returns a value.
    int w = args.Int(), h = args.Int();
    Colour top = args.Col(), bottom = args.Col();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::X8R8G8B8);
    // With h = 4 the rows get t = 0.125, 0.375, 0.625 and 0.875.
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
    // The edge lies at base * h, moved up and down by two sines of weight 0.6 and 0.4 times height
    // * h. t makes one full turn across the width. With h = 100 the far ridge stays between rows
    // 66 and 78.
    auto ridge = [&](float x, float base, float height, float phase) {
        float t = x / float(w) * 2.0f * std::numbers::pi_v<float>;
        return float(h) * base -
               float(h) * height *
                   (0.6f * std::sin(t * 1.5f + phase) + 0.4f * std::sin(t * 3.7f + 2 * phase));
    };
    Fill(image, [&](float x, float y) {
        Colour c = Mix(top, bottom, y / float(h));
        float farEdge = ridge(x, 0.72f, 0.06f, 0.7f);
        // Below the far edge coverage reaches 1. The hill colour drifts from far towards near by a
        // quarter of the depth under the edge, as a fraction of h.
        c = Mix(c, Mix(far, near, 0.25f * (y - farEdge) / float(h)), Coverage(farEdge - y));
        float nearEdge = ridge(x, 0.86f, 0.05f, 2.1f);
        // The near ridge is mixed in last, so it covers the far one.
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
        // The offsets are scaled by the half sizes, so a non-square image gets an elliptical glow.
        // Clamping r to 1 makes the corners fully transparent.
        float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
        float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        // Quadratic falloff: r = 0.5 keeps a quarter of the colour.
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
    // The alpha is full up to d = radius - 1.5 and zero from radius - 0.5, so the antialiased edge
    // stays inside the image.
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
    // For 64 by 64 with thickness 4, outer is 31 and inner is 27. A pixel at d = 29 is opaque, and
    // one at d = 31 has half alpha.
    float outer = std::min(w, h) / 2.0f - 1.0f, inner = outer - float(thickness);
    Fill(image, [&](float x, float y) {
        float d = std::hypot(x - w / 2.0f, y - h / 2.0f);
        Colour c = colour;
        // Taking the smaller coverage antialiases both the inner and the outer edge.
        c.a *= std::min(Coverage(d - outer), Coverage(inner - d));
        return c;
    });
    return true;
}

// The signed distance (pixels, negative inside) of a point from the edge of a rounded box of w by h with the
// corner radius, its edge one pixel inside the picture's.
float BoxDistance(float x, float y, int w, int h, int radius) {
    // Half sizes shrink by 1 to keep the edge a pixel inside the image. For 20 by 20 with radius
    // 4, the centre gives qx = qy = -5, so the result is 0 + (-5) - 4 = -9.
    float halfW = w / 2.0f - 1.0f, halfH = h / 2.0f - 1.0f, r = float(radius);
    float qx = std::fabs(x - w / 2.0f) - (halfW - r), qy = std::fabs(y - h / 2.0f) - (halfH - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A box's border is the band of this width inside its edge.
constexpr float kBoxBorder = 3.0f;
// A text on a box keeps this many pixels between its letters and the border.
constexpr float kTextClearance = 2.0f;

// A rounded box with a border.
bool Box(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    Colour fill = args.Col(), border = args.Col();
    int radius = args.Int();
    if (!args.Ok())
        return false;
    Allocate(image, w, h, sys::PixelFormat::A8R8G8B8);
    Fill(image, [&](float x, float y) {
        float d = BoxDistance(x, y, w, h, radius);
        // A hard switch: pixels at least 3 pixels inside the edge are fill, the rest border. The
        // centre example above (-9) is fill.
        Colour c = Mix(border, fill, -d >= kBoxBorder ? 1.0f : 0.0f);
        // Only the outer edge is antialiased.
        c.a *= Coverage(d);
        return c;
    });
    return true;
}

// An empty picture to draw on: transparent, or filled with a colour when one is given (opaque colours make an
// image without alpha, for JPEG).
bool CanvasShape(Args& args, sys::Image& image) {
    int w = args.Int(), h = args.Int();
    if (!args.Ok())
        return false;
    Colour fill{0, 0, 0, 0};
    // The colour is optional: any word after the two sizes is read as it.
    bool filled = args.Remaining() > 0;
    if (filled)
        fill = args.Col();
    if (!args.Ok())
        return false;
    // An opaque fill gives the format without alpha. No colour, or a translucent one, keeps alpha.
    Allocate(image, w, h, filled && fill.a >= 1.0f ? sys::PixelFormat::X8R8G8B8 : sys::PixelFormat::A8R8G8B8);
    std::fill(image.pixels.begin(), image.pixels.end(), PackColour(fill));
    return true;
}

// The words of one drawing line: numbers and colours in order, then key=value options.
class OpWords {
public:
    // Word 0 is the verb and is skipped. A word containing '=' and not starting with '#' becomes
    // an option, and bold or italic become options set to "1". Everything else is kept in order as
    // a value.
    OpWords(const std::vector<std::string>& words, std::string& error) : m_error(error) {
        for (size_t i = 1; i < words.size(); ++i) {
            size_t equals = words[i].find('=');
            if (equals != std::string::npos && words[i][0] != '#')
                m_options[words[i].substr(0, equals)] = words[i].substr(equals + 1);
            else if (words[i] == "bold" || words[i] == "italic")
                m_options[words[i]] = "1";
            else
                m_values.push_back(words[i]);
        }
    }
    // Any character after the number records an error, but the parsed value is still returned.
    float Num() {
        const std::string* text = Next();
        if (!text)
            return 0;
        char* end = nullptr;
        float value = std::strtof(text->c_str(), &end);
        if (*end)
            Fail("a number was expected, not \"" + *text + "\"");
        return value;
    }
    Colour Col() {
        Colour colour;
        const std::string* text = Next();
        if (text && !ParseColour(*text, colour))
            Fail("a colour #rrggbb or #aarrggbb was expected, not \"" + *text + "\"");
        return colour;
    }
    // A missing value gives an empty string and records the error.
    std::string Text() {
        const std::string* text = Next();
        return text ? *text : std::string();
    }
    size_t Remaining() const { return m_values.size() - m_index; }
    std::string Option(const std::string& key, const std::string& fallback = "") const {
        auto found = m_options.find(key);
        return found == m_options.end() ? fallback : found->second;
    }
    bool Ok() const { return m_error.empty(); }
    void Fail(const std::string& why) {
        if (m_error.empty())
            m_error = why;
    }

private:
    const std::string* Next() {
        if (m_index >= m_values.size()) {
            Fail("too few values");
            return nullptr;
        }
        return &m_values[m_index++];
    }
    std::vector<std::string> m_values;
    std::map<std::string, std::string> m_options;
    size_t m_index = 0;
    std::string& m_error;
};

// "edge=#colour,thickness": a ring or outline drawn over the shape.
bool EdgeOption(OpWords& op, Colour& colour, float& thickness) {
    // Without a comma the thickness is 2. Otherwise the part after the comma is read by strtof.
    std::string edge = op.Option("edge");
    if (edge.empty())
        return false;
    size_t comma = edge.find(',');
    if (!ParseColour(edge.substr(0, comma), colour)) {
        op.Fail("edge=#colour,thickness expected");
        return false;
    }
    thickness = comma == std::string::npos ? 2.0f : std::strtof(edge.c_str() + comma + 1, nullptr);
    return true;
}

bool DrawRect(OpWords& op, Canvas& canvas) {
    float x = op.Num(), y = op.Num(), w = op.Num(), h = op.Num();
    Colour fill = op.Col(), edge;
    // The round option defaults to "0".
    float round = std::strtof(op.Option("round", "0").c_str(), nullptr), thickness = 0;
    if (!op.Ok())
        return false;
    canvas.Rect(x, y, w, h, fill, round);
    // The outline is drawn after the fill, so it lies on top. EdgeOption may record an error,
    // which is why the result is op.Ok() rather than true.
    if (EdgeOption(op, edge, thickness))
        canvas.RectOutline(x, y, w, h, edge, thickness, round);
    return op.Ok();
}

bool DrawCircle(OpWords& op, Canvas& canvas) {
    float cx = op.Num(), cy = op.Num(), r = op.Num();
    Colour fill = op.Col(), edge;
    float thickness = 0;
    if (!op.Ok())
        return false;
    canvas.Ellipse(cx, cy, r, r, fill);
    if (EdgeOption(op, edge, thickness))
        canvas.Ring(cx, cy, r - thickness / 2, thickness, edge);
    return op.Ok();
}

bool DrawEllipse(OpWords& op, Canvas& canvas) {
    float cx = op.Num(), cy = op.Num(), rx = op.Num(), ry = op.Num();
    Colour fill = op.Col();
    if (op.Ok())
        canvas.Ellipse(cx, cy, rx, ry, fill);
    return op.Ok();
}

bool DrawRing(OpWords& op, Canvas& canvas) {
    float cx = op.Num(), cy = op.Num(), r = op.Num(), thickness = op.Num();
    Colour colour = op.Col();
    if (op.Ok())
        canvas.Ring(cx, cy, r, thickness, colour);
    return op.Ok();
}

bool DrawLine(OpWords& op, Canvas& canvas) {
    float x0 = op.Num(), y0 = op.Num(), x1 = op.Num(), y1 = op.Num(), thickness = op.Num();
    Colour colour = op.Col();
    if (op.Ok())
        canvas.Line(x0, y0, x1, y1, thickness, colour);
    return op.Ok();
}

// "poly #colour x,y x,y x,y ..."
bool DrawPolygon(OpWords& op, Canvas& canvas) {
    Colour colour = op.Col();
    std::vector<std::pair<float, float>> points;
    // Every remaining value is read as an "x,y" point until the values run out or one has no
    // comma.
    while (op.Ok() && op.Remaining() > 0) {
        std::string point = op.Text();
        size_t comma = point.find(',');
        if (comma == std::string::npos) {
            op.Fail("x,y expected, not \"" + point + "\"");
            break;
        }
        points.emplace_back(std::strtof(point.c_str(), nullptr),
                            std::strtof(point.c_str() + comma + 1, nullptr));
    }
    if (op.Ok())
        canvas.Polygon(points, colour);
    return op.Ok();
}

bool DrawGlow(OpWords& op, Canvas& canvas) {
    float cx = op.Num(), cy = op.Num(), r = op.Num();
    Colour colour = op.Col();
    if (op.Ok())
        canvas.Glow(cx, cy, r, colour);
    return op.Ok();
}

bool DrawGradient(OpWords& op, Canvas& canvas) {
    float x = op.Num(), y = op.Num(), w = op.Num(), h = op.Num();
    Colour top = op.Col(), bottom = op.Col();
    if (op.Ok())
        canvas.VerticalGradient(x, y, w, h, top, bottom);
    return op.Ok();
}

// Why a pixel of a text's ink lies where no text belongs: past the picture's edge, or, on a box, on its
// border or outside it (where a button's text would run over its frame). Empty when the pixel is a text's
// place.
std::string MisplacedInk(const Canvas::InkPixel& pixel, const sys::Image& image,
                         const std::vector<std::string>& shape) {
    // The bounds test comes first, so the box test only sees pixels inside the image.
    if (pixel.x < 0 || pixel.y < 0 || pixel.x >= image.width || pixel.y >= image.height)
        return "past the picture's edge";
    // Only a six-word box recipe counts: box W H FILL BORDER RADIUS, with the radius fifth after
    // the name.
    if (shape.size() == 6 && shape[0] == "box") {
        const int radius = std::atoi(shape[5].c_str());
        // Ink must sit more than 3 + 2 = 5 pixels inside the box's edge, so a pixel centre at
        // distance -4 is rejected.
        if (BoxDistance(float(pixel.x) + 0.5f, float(pixel.y) + 0.5f, image.width, image.height, radius) >
            -(kBoxBorder + kTextClearance))
            return "onto the box's border";
    }
    return "";
}

// "text x y w h size #colour "words" [align=left|centre|right] [valign=top|middle] [bold] [italic]
// [face=family]". The text must keep inside its picture, and inside a box's border.
bool DrawText(OpWords& op, Canvas& canvas, const sys::Image& image, const std::vector<std::string>& shape,
              std::string& error) {
    float x = op.Num(), y = op.Num(), w = op.Num(), h = op.Num();
    Canvas::TextStyle style;
    style.size = int(op.Num());
    Colour colour = op.Col();
    std::string text = op.Text();
    if (!op.Ok())
        return false;
    // Alignment defaults to centre and middle. Any align other than left or right maps to 1, and
    // any valign other than top maps to 1.
    std::string align = op.Option("align", "centre"), valign = op.Option("valign", "middle");
    style.align = align == "left" ? 0 : align == "right" ? 2 : 1;
    style.valign = valign == "top" ? 0 : 1;
    // The constructor stores bare bold and italic as "1", and any non-empty bold=... value also
    // counts.
    style.bold = !op.Option("bold").empty();
    style.italic = !op.Option("italic").empty();
    // Without face= the style keeps its own default family.
    style.family = op.Option("face", style.family);
    std::vector<Canvas::InkPixel> ink;
    // A failure here leaves Canvas::Text to fill in the error.
    if (!canvas.Text(x, y, w, h, text, colour, style, error, &ink))
        return false;
    // Only the first misplaced pixel is reported, with its coordinates and the picture's size.
    for (const Canvas::InkPixel& pixel : ink) {
        const std::string where = MisplacedInk(pixel, image, shape);
        if (!where.empty()) {
            error = "\"" + text + "\" does not fit: its letters run " + where + " at (" +
                    std::to_string(pixel.x) + ", " + std::to_string(pixel.y) + ") of the " +
                    std::to_string(image.width) + " by " + std::to_string(image.height) + " picture";
            return false;
        }
    }
    return true;
}

} // namespace

bool DrawArt(const std::vector<std::string>& words, sys::Image& image, std::string& error,
             const std::vector<std::string>& shape) {
    if (words.empty()) {
        error = "no drawing";
        return false;
    }
    // Options and values are split before dispatch, and all parse errors go into the caller's
    // error string.
    OpWords op(words, error);
    Canvas canvas(image);
    const std::string& verb = words[0];
    if (verb == "rect")
        return DrawRect(op, canvas);
    if (verb == "circle")
        return DrawCircle(op, canvas);
    if (verb == "ellipse")
        return DrawEllipse(op, canvas);
    if (verb == "ring")
        return DrawRing(op, canvas);
    if (verb == "line")
        return DrawLine(op, canvas);
    if (verb == "poly")
        return DrawPolygon(op, canvas);
    if (verb == "glow")
        return DrawGlow(op, canvas);
    if (verb == "vgrad")
        return DrawGradient(op, canvas);
    if (verb == "text")
        return DrawText(op, canvas, image, shape, error);
    error = "unknown drawing \"" + verb + "\"";
    return false;
}

bool CutArt(const std::vector<std::string>& recipe, const std::map<std::string, sys::Image>& earlier,
            sys::Image& image, std::string& error) {
    // Exactly six words: cut SOURCE X Y W H.
    if (recipe.size() != 6) {
        error = "cut SOURCE X Y W H expected";
        return false;
    }
    auto source = earlier.find(recipe[1]);
    if (source == earlier.end()) {
        error = "no picture \"" + recipe[1] + "\" before the cut";
        return false;
    }
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        long value = std::strtol(recipe[size_t(2 + i)].c_str(), &end, 10);
        // X and Y may be 0, W and H must be at least 1, and all four must be at most 4096.
        if (*end || value < (i < 2 ? 0 : 1) || value > 4096) {
            error = "a position or size from 0 to 4096 was expected, not \"" + recipe[size_t(2 + i)] + "\"";
            return false;
        }
        numbers[i] = int(value);
    }
    const sys::Image& from = source->second;
    const int left = numbers[0], top = numbers[1], w = numbers[2], h = numbers[3];
    // A rectangle running past the source gets an alpha format, and its uncopied pixels stay 0.
    // From a 100-wide source, left 90 and w 20 leave columns 10 to 19 transparent.
    const bool inside = left + w <= from.width && top + h <= from.height;
    Allocate(image, w, h, inside ? from.format : sys::PixelFormat::A8R8G8B8);
    for (int y = 0; y < h && top + y < from.height; ++y)
        for (int x = 0; x < w && left + x < from.width; ++x)
            image.pixels[size_t(y) * size_t(w) + size_t(x)] =
                from.pixels[size_t(top + y) * size_t(from.width) + size_t(left + x)];
    return true;
}

bool PaintArt(const std::vector<std::string>& recipe, sys::Image& image, std::string& error) {
    using Painter = bool (*)(Args&, sys::Image&);
    // A static table, built on first use and shared by later calls.
    static const std::map<std::string, Painter> kPainters = {
        {"gradient", Gradient}, {"landscape", Landscape}, {"glow", Glow}, {"disc", Disc}, {"ring", Ring},
        {"box", Box},           {"canvas", CanvasShape},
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
    // Both the painter's result and Args::Ok() must hold.
    return painter->second(args, image) && args.Ok();
}
