// The tweens of every scene object: moves (straight and bent), paths, two rotation and two scale
// channels, fades, tints and zooms, advanced by CObj::Update with at most one completion a frame.
#include <cmath>

#include "core/DebugLog.h"
#include "core/MathUtil.h"
#include "scene/Obj.h"

namespace {

constexpr float kFullTurn = 360.0f * kDegToRad;

// Linear from start to end as timeLeft counts down from duration to 0: duration 2 with 0.5 seconds
// left gives three quarters of the way.
float Progress(float duration, float timeLeft, float start, float end) {
    return MapRange(duration, timeLeft, 0.0f, start, end);
}

// Catmull-Rom between p1 and p2 at t.
float CatmullRom(float p0, float p1, float p2, float p3, float t) {
    // At t 0 this gives p1 and at t 1 it gives p2, so consecutive segments meet at the points; p0
    // and p3 only shape the slope there.
    return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                   (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

} // namespace

float CObj::TweenSeconds(const char* verb, float seconds) const {
    // NaN never compares at or below zero and infinity never drops to it, so either would keep a
    // tween running without end; a finite negative duration passes through and also ends at the
    // next update.
    if (std::isfinite(seconds))
        return seconds;
    DebugLog("%s %s: %g seconds is no duration; it ends at the next update", verb, m_szName, double(seconds));
    return 0.0f;
}

void CObj::ClearPathPoints() {
    // The segment ends and the cursor index into the point list, so all three are reset together.
    m_pathPoints.clear();
    m_segmentEnds.clear();
    m_nCursor = 0;
}

void CObj::SetUpSegments(float seconds) {
    m_segmentEnds.clear();
    // The list holds its first and last point twice, so n entries make n - 3 segments. Example: 7
    // entries and 3 seconds give segment ends at 2.25, 1.5, 0.75 and 0 seconds left; fewer than 5
    // entries make one segment ending at 0.
    int segments = int(m_pathPoints.size()) - 3;
    if (m_pathPoints.size() < 5) {
        m_segmentEnds.push_back(0.0f);
    } else {
        for (int i = 0; i < segments; ++i)
            m_segmentEnds.push_back(seconds - seconds / float(segments) * float(i + 1));
    }
    m_nCursor = 0;
}

void CObj::BuildCurve() {
    ClearPathPoints();
    Vec3 start = m_vMoveStart, end = m_vMoveEnd;
    // length is zero when start and end coincide; MoveTo builds a curve only for distinct ends.
    float dx = end.x - start.x, dy = end.y - start.y;
    float length = std::sqrt(dx * dx + dy * dy);
    // The unit direction turned by -90 degrees: moving right, a positive bend bows upward.
    float nx = dy / length, ny = -dx / length;
    // The quarter points bow out by three quarters of the bend and the midpoint by all of it: from
    // (0,0) to (100,0) with bend 20 they are (25,-15), (50,-20) and (75,-15).
    float bend = m_fMoveBend, side = bend - bend / 4;
    Vec3 q1{start.x + dx / 4 + side * nx, start.y + dy / 4 + side * ny, start.z};
    Vec3 q3{end.x - dx / 4 + side * nx, end.y - dy / 4 + side * ny, start.z};
    Vec3 mid{start.x + dx / 2 + bend * nx, start.y + dy / 2 + bend * ny, start.z};
    // The doubled start and end are the outer control points; the segments are timed from
    // m_fMoveTimeLeft, which MoveTo sets before calling this.
    m_pathPoints = {start, start, q1, mid, q3, end, end};
    SetUpSegments(m_fMoveTimeLeft);
}

void CObj::FadeTo(CEventLoop* loop, float alpha, float seconds) {
    seconds = TweenSeconds("fade", seconds);
    m_pTweenLoop = loop;
    // A hidden object fades from transparent instead of from whatever alpha it had when hidden.
    if (!IsVisible()) {
        m_nAlpha = 0;
        m_fAlpha = 0;
        Show();
    }
    m_fFadeStart = m_fAlpha;
    m_fFadeTarget = alpha;
    m_fFadeDuration = m_fFadeTimeLeft = seconds;
    m_bFadeActive = 1;
}

void CObj::FadeIn(CEventLoop* loop) {
    // The float alpha is forced before FadeTo so the fade starts from 0; the byte alpha is set
    // after it so a frame drawn before the first update is already transparent. FadeOut mirrors
    // this from opaque.
    m_fAlpha = 0;
    FadeTo(loop, 1.0f, 0.5f);
    m_nAlpha = 0;
    Show();
}

void CObj::FadeOut(CEventLoop* loop) {
    m_fAlpha = 1.0f;
    FadeTo(loop, 0.0f, 0.5f);
    m_nAlpha = 255;
    Show();
}

void CObj::MoveTo(CEventLoop* loop, short x, short y, float seconds, bool relative, float bend) {
    seconds = TweenSeconds("move", seconds);
    m_pTweenLoop = loop;
    // Read before the flag is set below: it tells whether the move being replaced had filled the
    // point list with a curve.
    bool wasBent = m_bMoveActive && m_fMoveBend != 0;
    m_bMoveActive = 1;
    m_vMoveStart = m_vPos;
    // Example: relative (10, -5) from (100, 100) ends at (110, 95); depth is kept either way.
    m_vMoveEnd = relative ? Vec3{m_vPos.x + x, m_vPos.y + y, m_vPos.z} : Vec3{float(x), float(y), m_vPos.z};
    m_fMoveSegmentStart = m_fMoveTimeLeft = seconds;
    // An end on the start has no direction to bow in: it moves straight.
    bool sameEnd = m_vMoveEnd.x == m_vMoveStart.x && m_vMoveEnd.y == m_vMoveStart.y;
    m_fMoveBend = sameEnd ? 0.0f : bend;
    if (m_fMoveBend == 0) {
        // A straight move clears the list only when the move it replaces had filled it with a
        // curve and no path owns it now.
        if (wasBent && !m_bPathActive)
            ClearPathPoints();
        return;
    }
    // The curve takes over the point list a path would follow.
    m_bPathActive = 0;
    BuildCurve();
}

void CObj::AddPathPoint(float x, float y) {
    // Bent moves and paths share one point list, so the first new point stops either of them, with
    // no completion report, and starts a fresh list.
    if ((m_bMoveActive && m_fMoveBend != 0) || m_bPathActive) {
        m_bMoveActive = 0;
        m_bPathActive = 0;
        ClearPathPoints();
    }
    m_pathPoints.push_back(Vec3{x, y, m_vPos.z});
}

void CObj::FollowPath(CEventLoop* loop, float seconds, bool curve) {
    seconds = TweenSeconds("path", seconds);
    m_pTweenLoop = loop;
    if (m_bMoveActive && m_fMoveBend != 0)
        m_bMoveActive = 0; // a bent move's curve points are not the path's
    m_bPathActive = 1;
    m_bPathCurve = curve;
    m_fPathSegmentStart = m_fPathTimeLeft = seconds;
    m_segmentEnds.clear();
    if (m_pathPoints.empty()) {
        // Nothing to follow: stay and finish on the next update.
        m_vPathEnd = m_vPos;
        m_fPathTimeLeft = 0;
        return;
    }
    m_vPathEnd = Vec3{m_pathPoints.back().x, m_pathPoints.back().y, m_vPos.z};
    // Doubling the first and last point gives the spline its outer control points: A, B, C become
    // A, A, B, C, C, which is two segments.
    m_pathPoints.insert(m_pathPoints.begin(), m_pathPoints.front());
    m_pathPoints.push_back(m_pathPoints.back());
    SetUpSegments(seconds);
}

void CObj::RotateTo(CEventLoop* loop, bool channel0, bool clockwise, float degrees, short pivotX,
                    short pivotY, float seconds) {
    seconds = TweenSeconds("rotate", seconds);
    m_pTweenLoop = loop;
    int channel = channel0 ? 0 : 1;
    RotationTween& tween = m_rotation[channel];
    float& angle = m_vRot[channel].z;
    tween.active = 1;
    tween.clockwise = clockwise;
    // Only an interrupted rotation has time left; one turn is added or taken off its angle so the
    // new start lies near the range from 0 to a full turn.
    if (tween.timeLeft > 0) {
        if (angle >= kFullTurn)
            angle -= kFullTurn;
        else if (angle < 0)
            angle += kFullTurn;
    }
    tween.duration = tween.timeLeft = seconds;
    tween.start = angle;
    m_vPivot[channel].x = pivotX;
    m_vPivot[channel].y = pivotY;
    float target = degrees * kDegToRad;
    // The target moves one turn so the angle rises when clockwise and falls otherwise: 350 to 10
    // degrees clockwise runs to 370, and 10 to 350 counterclockwise runs to -10.
    if (clockwise && target < tween.start)
        target += kFullTurn;
    else if (!clockwise && target > tween.start)
        target -= kFullTurn;
    tween.end = target;
}

void CObj::ScaleTo(CEventLoop* loop, bool channel0, float sx, float sy, short pivotX, short pivotY,
                   float seconds) {
    seconds = TweenSeconds("scale", seconds);
    m_pTweenLoop = loop;
    int channel = channel0 ? 0 : 1;
    ScaleTween& tween = m_scaleTween[channel];
    tween.active = 1;
    tween.end = Vec3{sx, sy, 1.0f};
    // Starting from the current scale lets a new tween take over from a running one without a
    // jump.
    tween.start = m_vScale[channel];
    m_vPivot[channel].x = pivotX;
    m_vPivot[channel].y = pivotY;
    tween.duration = tween.timeLeft = seconds;
}

void CObj::DiffuseTo(CEventLoop* loop, float r, float g, float b, float a, float seconds) {
    seconds = TweenSeconds("diffuse", seconds);
    m_pTweenLoop = loop;
    m_bDiffuseActive = 1;
    m_DiffuseStart = m_material.diffuse;
    m_DiffuseTarget = Color4{r, g, b, a};
    m_fDiffuseDuration = m_fDiffuseTimeLeft = seconds;
}

void CObj::Update(float seconds) {
    // Each step returns true when its tween finished: the rest wait for the next frame, so an object
    // reports at most one completion a frame.
    if (UpdateMove(seconds) || UpdatePath(seconds) || UpdateRotation(0, seconds) ||
        UpdateRotation(1, seconds) || UpdateScale(0, seconds) || UpdateScale(1, seconds) ||
        UpdateFade(seconds) || UpdateDiffuse(seconds))
        return;
    // Zoom advances only on a frame where no earlier step finished; likewise every step after a
    // finishing one gets none of this frame's seconds and so ends that much later.
    UpdateZoom(seconds);
}

void CObj::FollowSegments(float segmentStart, float timeLeft, bool curve) {
    // With too few points or no segment end left, the position is not touched.
    if (m_segmentEnds.empty() || m_nCursor + 2 >= m_pathPoints.size())
        return;
    float segmentEnd = m_segmentEnds.front();
    // t runs from 0 to 1 across the segment: segment start 3, end 2.25 and 2.625 seconds left give
    // t 0.5.
    float t = MapRange(segmentStart, timeLeft, segmentEnd, 0.0f, 1.0f);
    const Vec3& p1 = m_pathPoints[m_nCursor + 1];
    const Vec3& p2 = m_pathPoints[m_nCursor + 2];
    if (!curve) {
        m_vPos.x = MapRange(segmentStart, timeLeft, segmentEnd, p1.x, p2.x);
        m_vPos.y = MapRange(segmentStart, timeLeft, segmentEnd, p1.y, p2.y);
    } else if (m_nCursor + 3 < m_pathPoints.size()) {
        // Lists built by FollowPath or BuildCurve end on a doubled point, so every segment has a
        // p3.
        const Vec3& p0 = m_pathPoints[m_nCursor];
        const Vec3& p3 = m_pathPoints[m_nCursor + 3];
        m_vPos.x = CatmullRom(p0.x, p1.x, p2.x, p3.x, t);
        m_vPos.y = CatmullRom(p0.y, p1.y, p2.y, p3.y, t);
    }
}

bool CObj::UpdateMove(float seconds) {
    if (!m_bMoveActive)
        return false;
    m_fMoveTimeLeft -= seconds;
    if (m_fMoveTimeLeft <= 0) {
        m_vPos = m_vMoveEnd;
        m_bMoveActive = 0;
        m_fMoveTimeLeft = 0;
        // The points are the move's own curve only when no path has taken over the list.
        if (m_fMoveBend != 0 && !m_bPathActive)
            ClearPathPoints();
        ReportTween("move");
        return true;
    }
    if (m_fMoveBend == 0) {
        m_vPos.x = Progress(m_fMoveSegmentStart, m_fMoveTimeLeft, m_vMoveStart.x, m_vMoveEnd.x);
        m_vPos.y = Progress(m_fMoveSegmentStart, m_fMoveTimeLeft, m_vMoveStart.y, m_vMoveEnd.y);
        return false;
    }
    FollowSegments(m_fMoveSegmentStart, m_fMoveTimeLeft, true);
    // Once the time left reaches the segment's end, the cursor moves on and that end becomes the
    // next segment's start; at most one segment is passed per frame.
    if (!m_segmentEnds.empty() && m_segmentEnds.front() >= m_fMoveTimeLeft) {
        m_fMoveSegmentStart = m_segmentEnds.front();
        m_segmentEnds.pop_front();
        ++m_nCursor;
    }
    return false;
}

bool CObj::UpdatePath(float seconds) {
    if (!m_bPathActive)
        return false;
    m_fPathTimeLeft -= seconds;
    if (m_fPathTimeLeft <= 0) {
        m_vPos = m_vPathEnd;
        m_bPathActive = 0;
        m_fPathTimeLeft = 0;
        // AddPathPoint appends to the existing list when nothing is running, so a finished path
        // must leave it empty.
        ClearPathPoints();
        ReportTween("path");
        return true;
    }
    FollowSegments(m_fPathSegmentStart, m_fPathTimeLeft, m_bPathCurve != 0);
    if (!m_segmentEnds.empty() && m_segmentEnds.front() >= m_fPathTimeLeft) {
        m_fPathSegmentStart = m_segmentEnds.front();
        m_segmentEnds.pop_front();
        ++m_nCursor;
    }
    return false;
}

bool CObj::UpdateRotation(int channel, float seconds) {
    RotationTween& tween = m_rotation[channel];
    if (!tween.active)
        return false;
    tween.timeLeft -= seconds;
    if (tween.timeLeft <= 0) {
        float end = tween.end;
        // A clockwise end of 370 degrees settles at 10 and a counterclockwise end of -370 at -10,
        // while a counterclockwise end of -10 stays -10.
        if (tween.clockwise && end >= kFullTurn)
            end -= kFullTurn;
        else if (!tween.clockwise && end <= -kFullTurn)
            end += kFullTurn;
        m_vRot[channel].z = end;
        tween.active = 0;
        tween.timeLeft = 0;
        ReportTween("rotate");
        return true;
    }
    m_vRot[channel].z = Progress(tween.duration, tween.timeLeft, tween.start, tween.end);
    return false;
}

bool CObj::UpdateScale(int channel, float seconds) {
    ScaleTween& tween = m_scaleTween[channel];
    if (!tween.active)
        return false;
    tween.timeLeft -= seconds;
    if (tween.timeLeft <= 0) {
        m_vScale[channel] = Vec3{tween.end.x, tween.end.y, 1.0f};
        tween.active = 0;
        tween.timeLeft = 0;
        ReportTween("scale");
        return true;
    }
    m_vScale[channel].x = Progress(tween.duration, tween.timeLeft, tween.start.x, tween.end.x);
    m_vScale[channel].y = Progress(tween.duration, tween.timeLeft, tween.start.y, tween.end.y);
    return false;
}

bool CObj::UpdateFade(float seconds) {
    if (!m_bFadeActive)
        return false;
    m_fFadeTimeLeft -= seconds;
    if (m_fFadeTimeLeft <= 0) {
        m_fAlpha = m_fFadeTarget;
        // The final alpha maps from 0..1 to 0..255 and truncates: a target of 0.5 gives 127.
        m_nAlpha = TruncateTo<int16_t>(MapRange(0.0f, m_fFadeTarget, 1.0f, 0.0f, 255.0f));
        m_bFadeActive = 0;
        m_fFadeTimeLeft = 0;
        // A fade that ends fully transparent hides the object, so PickObject and PickItem skip it.
        if (m_nAlpha == 0)
            Hide();
        ReportTween("fade");
        return true;
    }
    m_fAlpha = Progress(m_fFadeDuration, m_fFadeTimeLeft, m_fFadeStart, m_fFadeTarget);
    m_nAlpha = TruncateTo<int16_t>(m_fAlpha * 255.0f);
    return false;
}

bool CObj::UpdateDiffuse(float seconds) {
    if (!m_bDiffuseActive)
        return false;
    m_fDiffuseTimeLeft -= seconds;
    if (m_fDiffuseTimeLeft <= 0) {
        m_material.diffuse = m_DiffuseTarget;
        m_bDiffuseActive = 0;
        m_fDiffuseTimeLeft = 0;
        ReportTween("diffuse");
        return true;
    }
    Color4& tint = m_material.diffuse;
    float d = m_fDiffuseDuration, left = m_fDiffuseTimeLeft;
    tint.r = Progress(d, left, m_DiffuseStart.r, m_DiffuseTarget.r);
    tint.g = Progress(d, left, m_DiffuseStart.g, m_DiffuseTarget.g);
    tint.b = Progress(d, left, m_DiffuseStart.b, m_DiffuseTarget.b);
    tint.a = Progress(d, left, m_DiffuseStart.a, m_DiffuseTarget.a);
    return false;
}

bool CObj::UpdateZoom(float seconds) {
    if (m_nZoomMode == ZoomIn) {
        // Zooming in grows the channel-0 scale by speed times seconds until it reaches 1: speed 2
        // from 0.9 reaches 1.1 after 0.1 seconds and is snapped to 1.
        m_fZoom += seconds * m_fZoomSpeed;
        if (m_fZoom < 1.0f) {
            m_vScale[0].x = m_vScale[0].y = m_fZoom;
            return false;
        }
        m_vScale[0].x = m_vScale[0].y = 1.0f;
        m_nZoomMode = ZoomNone;
        ReportTween("zoom");
        return true;
    }
    if (m_nZoomMode == ZoomOut) {
        m_fZoom -= seconds * m_fZoomSpeed;
        if (m_fZoom > 0) {
            m_vScale[0].x = m_vScale[0].y = m_fZoom;
            return false;
        }
        // A finished zoom-out restores scale 1 before hiding, so the object reappears at full size
        // when shown again.
        m_vScale[0].x = m_vScale[0].y = 1.0f;
        m_nZoomMode = ZoomNone;
        Hide();
        ReportTween("zoom");
        return true;
    }
    return false;
}
