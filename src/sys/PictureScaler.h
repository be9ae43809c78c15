#pragma once
#include "sys/GammaMapper.h"
#include "sys/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sys {

// Scales a part of a picture over a whole output with linear filtering, on the processor. Each output
// pixel is worked out from its own position alone, so scaling a part of the output gives there exactly
// the pixels scaling the whole output gives: a picture that changed in one place is scaled again in that
// place only. Pixels are 0xAARRGGBB; the output's alpha is opaque.
class PictureScaler {
public:
    // The loops that scale: the widest the processor runs (eight output pixels at a time with AVX2, and the
    // gamma table's widest, see GammaMapper), two pixels at a time (four where the picture is shown at its
    // own size), or one. Every choice gives the same pixels; tests compare them.
    enum class Loops { Widest, TwoPixels, OnePixel };

    explicit PictureScaler(Loops loops = Loops::Widest)
        : m_loops(loops),
          m_gamma(loops == Loops::Widest ? GammaMapper::Loops::Widest : GammaMapper::Loops::OnePixel) {}

    // The part of the picture shown (not empty) and the output's size in pixels.
    void Fit(const Rect& visible, Size output);
    const Rect& Visible() const { return m_visible; }
    Size Output() const { return m_output; }

    // The output pixels that read any pixel of `changed` (a rectangle of the picture); empty when none
    // does.
    Rect OutputArea(const Rect& changed) const;

    // Writes the pixels of `area` of the output (clipped to it) from the picture, each colour byte of the
    // picture mapped through `gamma` first when it is not null. Pitches are in bytes.
    void Scale(const uint32_t* picture, int picturePitch, uint32_t* output, int outputPitch, const Rect& area,
               const uint8_t* gamma);

private:
    // One output column or row: the two picture columns or rows it reads, and the weight of the second in
    // 256ths.
    struct Tap {
        int first = 0;
        int second = 0;
        uint32_t weight = 0;
    };

    static std::vector<Tap> Taps(int pictureFrom, int pictureCount, int outputCount);
    // The output indices [from, to) whose taps read any of the picture's [first, end).
    static void Reading(const std::vector<Tap>& taps, int first, int end, int& from, int& to);
    // `count` pixels of picture row `y` from `from` on, mapped through the gamma table: mapped again only
    // when neither of the two rows kept holds them, and never into the one that holds row `keep`.
    const uint32_t* Mapped(int y, int keep, const uint32_t* from, int count, const uint8_t* gamma);
    // Output pixels [left, right) of one row, between two rows of the picture's `count` columns from
    // column `first` on.
    void ScaleRow(const uint32_t* above, const uint32_t* below, uint32_t weight, int first, int count,
                  uint32_t* out, int left, int right);
    // Pixels [left, right) of a row of the same size as the picture's, made opaque.
    void CopyOpaque(const uint32_t* from, uint32_t* out, int left, int right) const;
    // `count` pixels of two rows into m_blended.
    void BlendRows(const uint32_t* above, const uint32_t* below, uint32_t weight, int count);

    // A picture row's pixels mapped through the gamma table; y is -1 when it holds none.
    struct MappedRow {
        int y = -1;
        std::vector<uint32_t> pixels;
    };

    Loops m_loops;
    GammaMapper m_gamma;
    Rect m_visible;
    Size m_output;
    bool m_identity = false; // the picture's pixels are the output's
    std::vector<Tap> m_columns;
    std::vector<Tap> m_rows;
    std::vector<ptrdiff_t> m_columnOffsets; // each column's first picture column, in m_blended's channels
    std::vector<uint16_t> m_columnWeights;  // each column's two weights, four times over
    std::vector<uint16_t> m_blended;        // picture columns blended between two rows, 4 channels a pixel
    MappedRow m_mapped[2];                  // the two rows an output row reads, through the gamma table
};

} // namespace sys
