#include "scene/PolygonRows.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/Random.h"
#include "core/WideIntrinsics.h"

namespace {

// Rows' tables are kept for polygons of at most so many rows, and for so many entries in all: a
// polygon of a few thousand points on the screen stays well inside; one beyond is tested by bands.
constexpr int64_t kMostTableRows = 1 << 16;
constexpr int64_t kMostTableEntries = 1 << 21;
// A mask is made for bounds of at most so many points (4 MB), whose edges cross at most so many rows in
// all: a polygon of kMostDrawnPoints points on the screen whose edges cross 500 rows each stays inside,
// and its mask takes a few milliseconds to make.
constexpr int64_t kMostMaskBits = int64_t{1} << 25;
constexpr int64_t kMostMaskCrossings = int64_t{1} << 22;

// Each bit becomes the parity of itself and every bit above it in the word.
uint64_t ParityFromAbove(uint64_t word) {
    word ^= word >> 1;
    word ^= word >> 2;
    word ^= word >> 4;
    word ^= word >> 8;
    word ^= word >> 16;
    word ^= word >> 32;
    return word;
}

#if defined(__x86_64__)
// What the wide loops read of a mask: its words as 32-bit halves (the processor's order puts the low half
// first) and the remainders that take a draw to its column and row.
struct DrawnMask {
    const int* halves;
    int32_t rowHalves;
    DrawnRemainder column, row;
};

// HoldsDrawn, eight pairs a turn: bit i of each byte written is whether the draws 2i and 2i + 1 of its
// sixteen point inside. The products stay below 2^31, as in DrawnRemainder::Of.
__attribute__((target("avx2"))) inline __m256i RemaindersAvx2(__m256i draws, const DrawnRemainder& by) {
    const __m256i quotients = _mm256_srl_epi32(_mm256_mullo_epi32(draws, _mm256_set1_epi32(int(by.factor))),
                                               _mm_cvtsi32_si128(int(by.shift)));
    return _mm256_sub_epi32(draws, _mm256_mullo_epi32(quotients, _mm256_set1_epi32(int(by.divisor))));
}

__attribute__((target("avx2"))) size_t MarkAvx2(const DrawnMask& mask, const uint32_t* draws, size_t count,
                                                uint8_t* inside) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // The pairs' first and second draws apart: within each half of the registers, then the halves in
        // order.
        const __m256 low = _mm256_loadu_ps(reinterpret_cast<const float*>(draws + 2 * i));
        const __m256 high = _mm256_loadu_ps(reinterpret_cast<const float*>(draws + 2 * i + 8));
        const __m256i x = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))),
            _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i y = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))),
            _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i columns = RemaindersAvx2(x, mask.column), rows = RemaindersAvx2(y, mask.row);
        const __m256i halves = _mm256_add_epi32(_mm256_mullo_epi32(rows, _mm256_set1_epi32(mask.rowHalves)),
                                                _mm256_srli_epi32(columns, 5));
        const __m256i words = _mm256_i32gather_epi32(mask.halves, halves, 4);
        const __m256i bits = _mm256_srlv_epi32(words, _mm256_and_si256(columns, _mm256_set1_epi32(31)));
        inside[i / 8] = uint8_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(bits, 31))));
    }
    return i;
}

// Sixteen a turn.
__attribute__((target("avx512f"))) inline __m512i RemaindersAvx512(__m512i draws, const DrawnRemainder& by) {
    const __m512i quotients = _mm512_srl_epi32(_mm512_mullo_epi32(draws, _mm512_set1_epi32(int(by.factor))),
                                               _mm_cvtsi32_si128(int(by.shift)));
    return _mm512_sub_epi32(draws, _mm512_mullo_epi32(quotients, _mm512_set1_epi32(int(by.divisor))));
}

__attribute__((target("avx512f"))) size_t MarkAvx512(const DrawnMask& mask, const uint32_t* draws,
                                                     size_t count, uint8_t* inside) {
    const __m512i firsts = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i seconds = _mm512_add_epi32(firsts, _mm512_set1_epi32(1));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i low = _mm512_loadu_si512(draws + 2 * i), high = _mm512_loadu_si512(draws + 2 * i + 16);
        const __m512i x = _mm512_permutex2var_epi32(low, firsts, high);
        const __m512i y = _mm512_permutex2var_epi32(low, seconds, high);
        const __m512i columns = RemaindersAvx512(x, mask.column), rows = RemaindersAvx512(y, mask.row);
        const __m512i halves = _mm512_add_epi32(_mm512_mullo_epi32(rows, _mm512_set1_epi32(mask.rowHalves)),
                                                _mm512_srli_epi32(columns, 5));
        const __m512i words = _mm512_i32gather_epi32(halves, mask.halves, 4);
        const __m512i bits = _mm512_srlv_epi32(words, _mm512_and_si512(columns, _mm512_set1_epi32(31)));
        const __mmask16 held = _mm512_test_epi32_mask(bits, _mm512_set1_epi32(1));
        inside[i / 8] = uint8_t(held);
        inside[i / 8 + 1] = uint8_t(held >> 8);
    }
    return i;
}
#endif

} // namespace

PolygonRows::PolygonRows(const std::vector<POINT>& outline, const RECT& bounds)
    : m_points(outline), m_top(bounds.top), m_rows(int64_t{bounds.bottom} - bounds.top + 1) {
    if (MakeMask(bounds))
        return;
    // As many bands as keep the listing within a few entries an edge: a polygon of long edges that
    // cross every row gets few.
    // Of the counts halved from the most, the first whose listing fits, found by halves.
    const int64_t most = 8 * int64_t(m_points.size()) + 1;
    const int64_t first = std::min<int64_t>(m_rows, 1 << 16);
    int low = 0, high = std::bit_width(uint64_t(first)) - 1; // first >> high is 1, which always fits
    while (low < high) {
        const int middle = (low + high) / 2;
        m_made += int64_t(m_points.size());
        if (ListEntries(first >> middle) > most)
            low = middle + 1;
        else
            high = middle;
    }
    const int64_t bands = first >> low;
    m_rowsPerBand = (m_rows + bands - 1) / bands;
    m_bandStarts.assign(size_t(bands) + 1, 0);
    ForEachBandOfEachEdge([&](uint32_t, int64_t band) { ++m_bandStarts[size_t(band) + 1]; });
    for (size_t band = 1; band < m_bandStarts.size(); ++band)
        m_bandStarts[band] += m_bandStarts[band - 1];
    m_edges.resize(m_bandStarts.back());
    m_made += 2 * int64_t(m_edges.size()) + 2 * bands;
    std::vector<uint32_t> filled(m_bandStarts.begin(), m_bandStarts.end() - 1);
    ForEachBandOfEachEdge([&](uint32_t edge, int64_t band) { m_edges[filled[size_t(band)]++] = edge; });
    if (m_rows <= kMostTableRows) {
        m_made += m_rows;
        m_rowTables.resize(size_t(m_rows));
        m_rowMade.assign(size_t(m_rows), 0);
    }
}

bool PolygonRows::MakeMask(const RECT& bounds) {
    const int64_t width = int64_t{bounds.right} - bounds.left + 1;
    if (width > kMostMaskBits / m_rows)
        return false;
    int64_t crossings = 0;
    for (size_t i = 0; i < m_points.size(); ++i)
        crossings += std::abs(int64_t{m_points[(i + 1) % m_points.size()].y} - m_points[i].y);
    m_made += int64_t(m_points.size());
    if (crossings > kMostMaskCrossings)
        return false;
    m_left = bounds.left;
    m_maskWidth = width;
    m_rowWords = (width + 63) / 64;
    m_mask.assign(size_t(m_rows * m_rowWords), 0);
    // A point at or left of where an edge meets its row has it crossed: each crossing flips the bit at
    // its place, and a point's parity is that of the flips at or right of it.
    for (size_t i = 0; i < m_points.size(); ++i) {
        const POINT& from = m_points[i];
        const POINT& to = m_points[(i + 1) % m_points.size()];
        if (from.y == to.y)
            continue;
        // Along the edge from `from`, rise steps of one row: the crossing is from.x plus rise * spanX /
        // spanY rounded toward zero, a quotient and remainder carried from row to row.
        const int64_t spanX = int64_t{to.x} - from.x, rows = std::abs(int64_t{to.y} - from.y);
        const int64_t run = std::abs(spanX), whole = run / rows, part = run % rows;
        const int64_t sign = spanX < 0 ? -1 : 1, direction = to.y > from.y ? 1 : -1;
        // The rows counted lie above the edge's lower end down to its upper one.
        int64_t rise = direction > 0 ? 1 : 0;
        const int64_t last = direction > 0 ? rows : rows - 1;
        int64_t quotient = rise * whole, remainder = rise * part;
        for (; rise <= last; ++rise) {
            const int64_t row = from.y + direction * rise - m_top;
            const int64_t column = from.x + sign * quotient - m_left;
            m_mask[size_t(row * m_rowWords + column / 64)] ^= uint64_t{1} << (column % 64);
            quotient += whole;
            remainder += part;
            if (remainder >= rows) {
                ++quotient;
                remainder -= rows;
            }
        }
    }
    // A row crossed flips a bit far from the last one's: about two edges' visits.
    m_made += 2 * crossings + m_rows * m_rowWords;
    for (int64_t row = 0; row < m_rows; ++row) {
        uint64_t* words = &m_mask[size_t(row * m_rowWords)];
        bool above = false; // the parity of the flips in the words to the right
        for (int64_t w = m_rowWords - 1; w >= 0; --w) {
            const uint64_t parity = ParityFromAbove(words[w]);
            words[w] = above ? ~parity : parity;
            above = (words[w] & 1) != 0;
        }
    }
    return true;
}

DrawnRemainder DrawnRemainder::By(uint32_t divisor) {
    // The quotient of n by d, for every n below 2^15, is (n * ceil(2^k / d)) >> k with 2^k at least
    // 2^15 * d: the factor's excess over 2^k / d, times n, stays below 1 / d.
    DrawnRemainder remainder;
    remainder.divisor = std::clamp<uint32_t>(divisor, 1, uint32_t(kRandomMax) + 1);
    remainder.shift = 15 + uint32_t(std::bit_width(remainder.divisor - 1));
    remainder.factor =
        uint32_t(((uint64_t{1} << remainder.shift) + remainder.divisor - 1) / remainder.divisor);
    return remainder;
}

void PolygonRows::DrawIn(uint32_t width, uint32_t height) {
    m_drawnColumn = DrawnRemainder::By(width);
    m_drawnRow = DrawnRemainder::By(height);
}

void PolygonRows::MarkDrawnInside(const uint32_t* draws, size_t count, uint64_t* inside, Lanes lanes) const {
    std::fill(inside, inside + (count + 63) / 64, 0);
    size_t i = 0;
#if defined(__x86_64__)
    // A mask holds at most 2^25 bits: the place of each half fits 32 bits.
    const DrawnMask mask{reinterpret_cast<const int*>(m_mask.data()), int32_t(2 * m_rowWords), m_drawnColumn,
                         m_drawnRow};
    auto* bytes = reinterpret_cast<uint8_t*>(inside);
    if (RunsAvx512(lanes))
        i = MarkAvx512(mask, draws, count, bytes);
    else if (RunsAvx2(lanes))
        i = MarkAvx2(mask, draws, count, bytes);
#endif
    for (; i < count; ++i)
        inside[i / 64] |= uint64_t{HoldsDrawn(draws[2 * i], draws[2 * i + 1])} << (i % 64);
}

// Calls visit(edge, band) for every band that each edge crosses a row of.
template <class Visit> void PolygonRows::ForEachBandOfEachEdge(Visit visit) const {
    for (uint32_t i = 0; i < m_points.size(); ++i) {
        const POINT& from = m_points[i];
        const POINT& to = m_points[(i + 1) % m_points.size()];
        if (from.y == to.y)
            continue;
        // An edge counts for the rows above its lower end down to its upper one.
        const int64_t last = Band(std::max(from.y, to.y));
        for (int64_t band = Band(int64_t{std::min(from.y, to.y)} + 1); band <= last; ++band)
            visit(i, band);
    }
}

int64_t PolygonRows::ListEntries(int64_t bands) const {
    const int64_t perBand = (m_rows + bands - 1) / bands;
    int64_t entries = 0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const POINT& from = m_points[i];
        const POINT& to = m_points[(i + 1) % m_points.size()];
        if (from.y != to.y)
            entries += (int64_t{std::max(from.y, to.y)} - m_top) / perBand -
                       (int64_t{std::min(from.y, to.y)} + 1 - m_top) / perBand + 1;
    }
    return entries;
}

// The edge's point on row y, from its first end: at most its span along x away, since y lies within
// the edge's rows. The product of two differences of coordinates may pass 2^63: in 128 bits then, which
// is slow, so only then.
int64_t PolygonRows::CrossingAt(uint32_t edge, int64_t y) const {
    const POINT& from = m_points[edge];
    const POINT& to = m_points[(edge + 1) % m_points.size()];
    const int64_t spanX = int64_t{to.x} - from.x, spanY = int64_t{to.y} - from.y, rise = y - from.y;
    constexpr int64_t kHalfWidth = int64_t{1} << 31;
    if (std::abs(spanX) < kHalfWidth && std::abs(rise) < kHalfWidth)
        return from.x + rise * spanX / spanY;
    return from.x + int64_t(__int128{rise} * spanX / spanY);
}

bool PolygonRows::CountedAt(uint32_t edge, int64_t y) const {
    const POINT& from = m_points[edge];
    const POINT& to = m_points[(edge + 1) % m_points.size()];
    return std::min(from.y, to.y) < y && y <= std::max(from.y, to.y);
}

const std::vector<int32_t>* PolygonRows::RowTable(int64_t y, int64_t allowance, int64_t& work) {
    const auto row = size_t(y - m_top);
    if (row >= m_rowMade.size())
        return nullptr;
    if (m_rowMade[row])
        return &m_rowTables[row];
    const auto band = size_t(Band(y));
    const int64_t listed = m_bandStarts[band + 1] - m_bandStarts[band];
    // Each edge's crossing is a division, and the sort a few comparisons for each entry, each about
    // three edges' visits.
    const int64_t cost = 3 * listed * (4 + std::bit_width(uint64_t(listed)));
    if (m_tableEntries + listed > kMostTableEntries || cost > allowance)
        return nullptr;
    std::vector<int32_t>& table = m_rowTables[row];
    for (uint32_t k = m_bandStarts[band]; k < m_bandStarts[band + 1]; ++k)
        if (CountedAt(m_edges[k], y))
            table.push_back(int32_t(CrossingAt(m_edges[k], y))); // between the edge's ends, so an int32
    std::sort(table.begin(), table.end());
    table.shrink_to_fit();
    work += cost;
    m_tableEntries += int64_t(table.size());
    m_rowMade[row] = 1;
    return &table;
}

PolygonRows::Test PolygonRows::Contains(int64_t x, int64_t y, int64_t allowance, int64_t& work) {
    const auto told = [](bool inside) { return inside ? Test::Inside : Test::Outside; };
    if (Masked()) {
        ++work;
        return told(MaskContains(x, y));
    }
    if (y <= m_top || y >= m_top + m_rows)
        return Test::Outside; // no edge crosses the row
    const std::vector<int32_t>* table = RowTable(y, allowance, work);
    if (!table) {
        const auto band = size_t(Band(y));
        if (int64_t(m_bandStarts[band + 1] - m_bandStarts[band]) > allowance)
            return Test::TooDear;
        return told(ContainsByBand(x, y, work));
    }
    // An edge is crossed by a point at or left of where it meets the row.
    const auto left = std::lower_bound(table->begin(), table->end(), x) - table->begin();
    work += 1 + int64_t(std::bit_width(table->size()));
    return told((int64_t(table->size()) - left) % 2 == 1);
}

bool PolygonRows::ContainsByBand(int64_t x, int64_t y, int64_t& work) const {
    const auto band = size_t(Band(y));
    work += m_bandStarts[band + 1] - m_bandStarts[band];
    int crossings = 0;
    const size_t count = m_points.size();
    for (uint32_t k = m_bandStarts[band]; k < m_bandStarts[band + 1]; ++k) {
        const uint32_t edge = m_edges[k];
        const POINT& from = m_points[edge];
        const POINT& to = m_points[edge + 1 == count ? 0 : edge + 1];
        // Left of both ends, no division is needed.
        if (std::min(from.y, to.y) < y && y <= std::max(from.y, to.y) && x <= std::max(from.x, to.x) &&
            (x <= std::min(from.x, to.x) || x <= CrossingAt(edge, y)))
            ++crossings;
    }
    return crossings % 2 == 1;
}
