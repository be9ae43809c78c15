/*
 * Implements the base scene object: reading the common block of its record, hit testing against a
 * rectangle or polygon, drawing once at another transform, dragging and moving, showing and hiding
 * with a tied sound, and choosing labels, actions and cursors by evaluating condition strings.
 * LoadFile checks the record's type tag before Read, which goes through ReadCommon. ReadCommon
 * fills the as-loaded fields and copies them into channel 0 of the live transform. It then calls
 * the virtual Load unless g_bDataOnlyLoad is set. Polygon hit tests and PointInPolygon share one
 * integer crossing-count test.
 */
#include "scene/Obj.h"

#include "platform/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Conditions.h"
#include "core/EventLoop.h"
#include "core/FileStream.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "scene/RecordReader.h"

// ReadCommon checks this after all fields are in: when set, it returns true without calling Load.
bool g_bDataOnlyLoad = false;

namespace {

// A null or zero-size buffer is left untouched; otherwise callers that find nothing hand back an
// empty string.
void ClearText(char* out, size_t outSize) {
    if (out && outSize)
        out[0] = 0;
}

// A case-insensitive substring test, so "using" anywhere in the condition counts, in any case.
bool MentionsUsing(const std::string& condition) {
    return strcasestr(condition.c_str(), "using") != nullptr;
}

// An absent string and an empty one both count as unset.
bool IsSet(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// A pair list: int16 count, then count (condition, value) strings; a count of 0 or less is empty.
bool ReadPairs(RecordReader& reader, ConditionPairList& pairs) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // Cleared only after the count is read, so a failed count read keeps the old list; a failure
    // mid-list keeps the pairs read so far and returns false.
    pairs.clear();
    for (int i = 0; i < count; ++i) {
        std::optional<std::string> condition, value;
        if (!reader.String(condition) || !reader.String(value))
            return false;
        // A missing string is stored as empty.
        pairs.push_back(ConditionPair{condition.value_or(""), value.value_or("")});
    }
    return true;
}

bool ReadPoints(RecordReader& reader, std::vector<POINT>& points) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // Same shape as ReadPairs, with int32 x and y per point; a failure part way leaves a partial
    // list.
    points.clear();
    for (int i = 0; i < count; ++i) {
        POINT point;
        if (!reader.Int32(point.x) || !reader.Int32(point.y))
            return false;
        points.push_back(point);
    }
    return true;
}

// A coordinate from the data moved by a step, held to the int range it may lie at the edge of.
int32_t Moved(int32_t coordinate, int step) {
    // Widened to 64 bits before adding, so Moved(INT32_MAX - 1, 5) gives INT32_MAX instead of
    // wrapping.
    return int32_t(std::clamp<int64_t>(int64_t{coordinate} + step, INT32_MIN, INT32_MAX));
}

// The crossing count on integers over the closed polygon. Points from the data may lie anywhere in the
// int32 range, so differences of coordinates are taken in 64 bits, and the crossing's product of two of
// them, which can pass 2^63, in 128.
bool CrossingTest(const std::vector<POINT>& points, int64_t x, int64_t y) {
    // An empty polygon never contains a point.
    if (points.empty())
        return false;
    size_t count = points.size();
    int crossings = 0;
    POINT previous = points[0];
    // i runs up to count and is taken modulo count, so the last step closes the polygon with the
    // edge back to point 0; with 3 points the edges are 0-1, 1-2 and 2-0.
    for (size_t i = 1; i <= count; ++i) {
        POINT current = points[i % count];
        // The y span is half-open, so a vertex shared by two edges is counted once; horizontal
        // edges are skipped, which also keeps spanY from being 0 at the division.
        if (std::min(previous.y, current.y) < y && y <= std::max(previous.y, current.y) &&
            x <= std::max(previous.x, current.x) && previous.y != current.y) {
            const int64_t spanX = int64_t{current.x} - previous.x;
            const int64_t spanY = int64_t{current.y} - previous.y;
            // At most spanX in size, since y lies within the edge's span.
            const auto along = int64_t(__int128{y - previous.y} * spanX / spanY);
            // A vertical edge counts directly; otherwise x is compared with the edge's x at height
            // y. For the edge (0,0)-(10,10) and y = 5, along = 5 * 10 / 10 = 5, so any x up to 5
            // counts.
            if (previous.x == current.x || x <= previous.x + along)
                ++crossings;
        }
        previous = current;
    }
    // An odd number of crossings means inside.
    return crossings % 2 == 1;
}

} // namespace

CObj::CObj() = default;

CObj::~CObj() = default;

bool CObj::Load(const char* name) {
    // ReadCommon passes m_szName itself, so the copy is skipped to avoid copying a buffer onto
    // itself; returning false makes ReadCommon on a plain object report failure unless data-only.
    if (name != m_szName)
        CopyBounded(m_szName, sizeof m_szName, name ? name : "");
    return false;
}

bool CObj::LoadFile(const char* path) {
    FileStream* stream = FileOpen(path, "rb");
    if (!stream)
        return false;
    RecordReader reader(stream);
    int32_t tag = 0;
    // Read's own result is ignored: the result only tells whether the leading int32 matched this
    // object's tag; the stream is closed on both paths.
    bool matches = reader.Int32(tag) && tag == m_nTag;
    if (matches)
        Read(stream);
    FileClose(stream);
    return matches;
}

void CObj::DrawAt(float x, float y, float z, short alpha, float rotationDegrees, float scale) {
    // Every field changed below is saved first and restored after Render, so the object's own
    // transform, alpha and visibility are unchanged afterwards.
    uint8_t visible = m_bVisible;
    Vec3 position = m_vPos;
    int16_t savedAlpha = m_nAlpha;
    float rotation = m_vRot[0].z;
    float scaleX = m_vScale[0].x, scaleY = m_vScale[0].y;

    m_vPos = Vec3{x, y, z};
    // Alpha -1, rotation 0 and scale 0 each mean keep the current value; only channel 0's z
    // rotation and x/y scale are touched.
    if (alpha != -1)
        m_nAlpha = alpha;
    if (rotationDegrees != 0)
        m_vRot[0].z = rotationDegrees * kDegToRad;
    if (scale != 0) {
        m_vScale[0].x = scale;
        m_vScale[0].y = scale;
    }
    m_bVisible = 1;
    Render();

    m_bVisible = visible;
    m_vPos = position;
    m_nAlpha = savedAlpha;
    m_vRot[0].z = rotation;
    m_vScale[0].x = scaleX;
    m_vScale[0].y = scaleY;
}

bool CObj::HitTestImage(short, short, bool, bool) {
    return false;
}

bool CObj::HitTestPolygonRotated(short x, short y, bool) {
    std::vector<POINT> turned;
    turned.reserve(m_points.size());
    // Each point turns first about pivot 0 (relative to the position) by channel 0's angle, then
    // about pivot 1 (in screen pixels) by channel 1's angle, before the crossing test.
    float centre0x = m_vPos.x + m_vPivot[0].x, centre0y = m_vPos.y + m_vPivot[0].y;
    float cos0 = std::cos(m_vRot[0].z), sin0 = std::sin(m_vRot[0].z);
    float cos1 = std::cos(m_vRot[1].z), sin1 = std::sin(m_vRot[1].z);
    for (const POINT& point : m_points) {
        float px = float(point.x) - centre0x, py = float(point.y) - centre0y;
        float x0 = px * cos0 - py * sin0 + centre0x, y0 = px * sin0 + py * cos0 + centre0y;
        px = x0 - m_vPivot[1].x;
        py = y0 - m_vPivot[1].y;
        float x1 = px * cos1 - py * sin1 + m_vPivot[1].x, y1 = px * sin1 + py * cos1 + m_vPivot[1].y;
        // A turn can carry a point from the data beyond the int range: it stays at the range's edge.
        turned.push_back(POINT{TruncateTo<int32_t>(x1), TruncateTo<int32_t>(y1)});
    }
    return CrossingTest(turned, x, y);
}

bool CObj::HitTest(short x, short y, bool requireVisible) {
    // With neither a hit rectangle nor a polygon there is nothing to hit; path objects are never
    // hit, and a polygon takes precedence over the rectangle.
    if (IsRectEmpty(&m_rcHit) && m_points.empty())
        return false;
    if ((requireVisible && !IsVisible()) || m_nTag == ObjTag::Path)
        return false;
    if (!m_points.empty())
        return PointInPolygon(x, y);
    return PtInRect(&m_rcHit, POINT{x, y});
}

bool CObj::PointInPolygon(int32_t x, int32_t y) {
    return CrossingTest(m_points, x, y);
}

void CObj::BeginDrag(short x, short y) {
    m_fDragX = x;
    m_fDragY = y;
}

void CObj::DragTo(short x, short y) {
    if (!m_bNoDrag) {
        // Moves by the pointer's change since the last call: an anchor of 100 and a drag to 110
        // add 10 to x.
        m_vPos.x += x - m_fDragX;
        m_vPos.y += y - m_fDragY;
    }
    // The anchor follows the pointer even when dragging is off, so turning it back on does not
    // make the object jump.
    m_fDragX = x;
    m_fDragY = y;
}

void CObj::StoreHome(short, short) {}

bool CObj::Read(FileStream* stream) {
    RecordReader reader(stream);
    return ReadCommon(reader);
}

bool CObj::ReadCommon(RecordReader& reader) {
    int16_t fieldCount = 0;
    reader.Int16(fieldCount);
    // A negative count or one above kCommonFieldCount reads all 41; a count of 15 reads the name
    // through the action list.
    int fields = fieldCount < 0 || fieldCount > kCommonFieldCount ? kCommonFieldCount : fieldCount;

    // Field n is read only while n <= fields and the data lasts.
    int field = 0;
    // The counter advances on each call, so fields keep their order; individual read failures are
    // not checked.
    auto next = [&]() { return ++field <= fields && !reader.Ended(); };
    if (next())
        reader.FixedText(m_szName, sizeof m_szName);
    if (next())
        reader.String(m_defaultLabel);
    if (next())
        reader.Float(m_vPos.x);
    if (next())
        reader.Float(m_vPos.y);
    if (next())
        reader.Float(m_vPos.z);
    if (next())
        reader.Float(m_vLoadedRot.x);
    if (next())
        reader.Float(m_vLoadedRot.y);
    if (next())
        reader.Float(m_vLoadedRot.z);
    if (next())
        reader.Int32(m_rcHit.left);
    if (next())
        reader.Int32(m_rcHit.top);
    if (next())
        reader.Int32(m_rcHit.right);
    if (next())
        reader.Int32(m_rcHit.bottom);
    if (next())
        reader.String(m_defaultAction);
    if (next())
        ReadPairs(reader, m_labels);
    if (next())
        ReadPairs(reader, m_actions);
    if (next()) {
        // Older files stop after the x scale: y and z then follow it (see below).
        m_vLoadedScale.y = -1.0f;
        m_vLoadedScale.z = -1.0f;
        reader.Float(m_vLoadedScale.x);
    }
    if (next())
        reader.String(m_visibleIf);
    if (next())
        reader.Float(m_vLoadedScale.y);
    if (next())
        reader.Float(m_vLoadedScale.z);
    if (next())
        reader.Byte(m_nField20);
    if (next())
        reader.Byte(m_bNoDrag);
    if (next())
        reader.Byte(m_bNotPickable);
    if (next())
        reader.String(m_sound);
    if (next())
        reader.Byte(m_nSoundFlag);
    if (next())
        reader.Int16(m_nSoundFrame);
    if (next())
        reader.Int16(m_nDefaultCursor);
    if (next())
        ReadPairs(reader, m_cursors);
    if (next())
        ReadPoints(reader, m_points);
    if (next())
        reader.Byte(m_nField29);
    if (next())
        reader.Float(m_LoadedTint.r);
    if (next())
        reader.Float(m_LoadedTint.g);
    if (next())
        reader.Float(m_LoadedTint.b);
    if (next())
        reader.Float(m_LoadedTint.a);
    if (next())
        reader.Float(m_vLoadedOffset.x);
    if (next())
        reader.Float(m_vLoadedOffset.y);
    if (next())
        reader.Float(m_vLoadedOffset.z);
    if (next())
        reader.Float(m_vLoadedPivot.x);
    if (next())
        reader.Float(m_vLoadedPivot.y);
    if (next())
        reader.Float(m_vLoadedPivot.z);
    if (next())
        reader.Byte(m_nField40);
    if (next())
        reader.Int16(m_nGroupId);

    // The live fields start from the as-loaded ones; a -1 left by the x-scale field makes y and z
    // follow x, so a record ending at an x scale of 2 gives a scale of (2, 2, 2).
    m_vOffset = m_vLoadedOffset;
    m_vRot[0] = m_vLoadedRot;
    m_vScale[0] = m_vLoadedScale;
    if (m_vScale[0].y == -1.0f)
        m_vScale[0].y = m_vScale[0].x;
    if (m_vScale[0].z == -1.0f)
        m_vScale[0].z = m_vScale[0].x;
    m_vPivot[0] = m_vLoadedPivot;
    m_material.diffuse = m_LoadedTint;

    if (g_bDataOnlyLoad)
        return true;
    return Load(m_szName);
}

void CObj::RefreshVisibility() {
    // An object without a visibility condition is always shown.
    if (!IsSet(m_visibleIf) || EvaluateConditionList(m_visibleIf->c_str()))
        Show();
    else
        Hide();
}

void CObj::Hide() {
    m_bVisible = 0;
    // The sound is stopped only when the flag is set and a sound is named.
    if (g_pAudioManager && m_nSoundFlag && IsSet(m_sound))
        g_pAudioManager->StopByName(m_sound->c_str(), 0.0f);
}

void CObj::Show() {
    m_bVisible = 1;
    if (!g_pAudioManager || !m_nSoundFlag || !IsSet(m_sound))
        return;
    // A sound already playing is not restarted.
    if (g_pAudioManager->IsPlaying(m_sound->c_str()))
        return;
    g_pAudioManager->Play(m_sound->c_str(), AUDIO_CHANNEL_EFFECTS, m_nSoundFlag != 0, false, false, 0.0f);
}

void CObj::MoveBy(short dx, short dy) {
    m_vPos.x += dx;
    m_vPos.y += dy;
    // Only a non-empty hit rectangle is moved; rectangle edges and polygon points are clamped
    // through Moved.
    if (!IsRectEmpty(&m_rcHit))
        m_rcHit = RECT{Moved(m_rcHit.left, dx), Moved(m_rcHit.top, dy), Moved(m_rcHit.right, dx),
                       Moved(m_rcHit.bottom, dy)};
    for (POINT& point : m_points)
        point = POINT{Moved(point.x, dx), Moved(point.y, dy)};
}

void CObj::GetLabel(char* out, size_t outSize, bool usingOnly) {
    // Pairs are tried in list order and the first true one wins; with usingOnly, pairs without
    // "using" are skipped and the default label is not used.
    ClearText(out, outSize);
    for (const ConditionPair& pair : m_labels) {
        if (usingOnly && !MentionsUsing(pair.condition))
            continue;
        if (EvaluateConditionList(pair.condition.c_str())) {
            CopyBounded(out, outSize, pair.value.c_str());
            return;
        }
    }
    if (!usingOnly && m_defaultLabel)
        CopyBounded(out, outSize, m_defaultLabel->c_str());
}

bool CObj::GetAction(char* out, size_t outSize, bool usingOnly, bool ignoreCondition, bool forHint) {
    ClearText(out, outSize);
    for (const ConditionPair& pair : m_actions) {
        if (usingOnly && !MentionsUsing(pair.condition))
            continue;
        // With ignoreCondition the first pair passing the usingOnly filter is taken unevaluated.
        if (!ignoreCondition && !EvaluateConditionList(pair.condition.c_str()))
            continue;
        // The first pair that passes decides: a true condition containing "nopulse" makes a hint
        // return false with empty text, and later pairs are not tried.
        if (forHint && !ignoreCondition && strcasestr(pair.condition.c_str(), "nopulse"))
            return false;
        CopyBounded(out, outSize, pair.value.c_str());
        return true;
    }
    if (usingOnly || !m_defaultAction)
        return false;
    CopyBounded(out, outSize, m_defaultAction->c_str());
    return true;
}

bool CObj::HasAction(bool usingItem) {
    if (usingItem) {
        for (const ConditionPair& pair : m_actions) {
            // Returns true at the first pair mentioning "using", whatever its condition yields;
            // each condition up to and including that pair is evaluated.
            EvaluateConditionList(pair.condition.c_str()); // evaluated for its effects only
            if (MentionsUsing(pair.condition))
                return true;
        }
        return false;
    }
    if (IsSet(m_defaultAction))
        return true;
    return FirstTruePair(m_actions) != nullptr;
}

short CObj::GetCursor() {
    if (const ConditionPair* pair = FirstTruePair(m_cursors))
        return short(std::atoi(pair->value.c_str()));
    return m_nDefaultCursor;
}

namespace {
bool FindByKey(const ConditionPairList& pairs, const char* key, char* out, size_t outSize) {
    ClearText(out, outSize);
    // Matches the condition text itself with the key, ignoring case and without evaluating it; a
    // null key finds nothing.
    for (const ConditionPair& pair : pairs)
        if (key && EqualNoCase(pair.condition, key)) {
            CopyBounded(out, outSize, pair.value.c_str());
            return true;
        }
    return false;
}
} // namespace

bool CObj::FindLabelByKey(const char* key, char* out, size_t outSize) {
    return FindByKey(m_labels, key, out, outSize);
}

bool CObj::FindActionByKey(const char* key, char* out, size_t outSize) {
    return FindByKey(m_actions, key, out, outSize);
}

void CObj::GetCenter(short* x, short* y) {
    RECT area = m_rcHit;
    if (!m_points.empty()) {
        // A polygon's bounds win; otherwise a rectangle with right <= left counts as none and the
        // picture's centre is used, e.g. width 100 at x 20 gives x = 70.
        GetPolygonBounds(&area);
    } else if (m_rcHit.right <= m_rcHit.left) {
        *x = short(TruncateTo<int>(m_nWidth / 2 + m_vPos.x));
        *y = short(TruncateTo<int>(m_nHeight / 2 + m_vPos.y));
        return;
    }
    // In 64 bits: a rectangle from the data may span more than an int holds. Cut to 16 bits as before.
    *x = short((int64_t{area.right} - area.left) / 2 + area.left);
    *y = short((int64_t{area.bottom} - area.top) / 2 + area.top);
}

RECT CObj::PictureRect() const {
    // The far edges are summed in double before truncation, so the width is not lost to float
    // rounding at large positions.
    return RECT{TruncateTo<int32_t>(m_vPos.x), TruncateTo<int32_t>(m_vPos.y),
                TruncateTo<int32_t>(double(m_vPos.x) + m_nWidth),
                TruncateTo<int32_t>(double(m_vPos.y) + m_nHeight)};
}

void CObj::GetPolygonBounds(RECT* out) {
    *out = RECT{};
    if (m_points.empty())
        return;
    *out = RECT{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const POINT& point : m_points) {
        out->left = std::min(out->left, point.x);
        out->top = std::min(out->top, point.y);
        out->right = std::max(out->right, point.x);
        out->bottom = std::max(out->bottom, point.y);
    }
}

void CObj::ReportTween(const char* verb) {
    // Without an interpreter nothing is reported; the pointer is not cleared here.
    if (m_pTweenLoop)
        m_pTweenLoop->EventDone(verb, nullptr);
}
