#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/EventLoop.h"
#include "core/Rect.h"
#include "core/Vec3.h"
#include "platform/Matrix4.h"
#include "scene/ConditionPair.h"

class CEventLoop;
struct FileStream;
class RecordReader;

struct Color4 {
    float r = 1, g = 1, b = 1, a = 1;
};

// The lighting material of the designed renderer: only the diffuse colour (the object's tint) matters
// for drawing; the rest is kept for the sprite classes.
struct ObjMaterial {
    Color4 diffuse;
    Color4 ambient{0, 0, 0, 0};
    Color4 specular{0, 0, 0, 0};
    Color4 emissive{0, 0, 0, 0};
    float power = 0;
};

// Object type tags: four characters in one int32, the first in the top byte.
namespace ObjTag {
constexpr int32_t Sprite = 0x32444F42;    // '2DOB'
constexpr int32_t Path = 0x50415448;      // 'PATH'
constexpr int32_t Anim = 0x3244414E;      // '2DAN'
constexpr int32_t Concept = 0x434E5054;   // 'CNPT'
constexpr int32_t Grid = 0x47524944;      // 'GRID'
constexpr int32_t HotSpot = 0x53504F54;   // 'SPOT'
constexpr int32_t Item = 0x4954454D;      // 'ITEM'
constexpr int32_t Movie = 0x4D4F5659;     // 'MOVY'
constexpr int32_t Particles = 0x50415254; // 'PART'
} // namespace ObjTag

// While set, object readers take only data: no images, videos or particle state (the map screen
// reads other scenes' files this way).
extern bool g_bDataOnlyLoad;

constexpr float kDegToRad = 0.017453292f;

// Base of every scene object: a named thing at a position with a depth, a two-channel transform, a
// tint and an alpha, a hit area, texts chosen by conditions, a visibility condition, a sound tied to
// showing and hiding, drag support and tweens.
class CObj {
public:
    static constexpr int kCommonFieldCount = 41;
    static constexpr size_t kNameSize = 256;

    CObj();
    virtual ~CObj();
    CObj(const CObj&) = delete;
    CObj& operator=(const CObj&) = delete;

    // Virtual operations, in the order every class shares.
    virtual bool Load(const char* name);
    virtual bool LoadFile(const char* path);
    virtual void DrawAt(float x, float y, float z, short alpha, float rotationDegrees, float scale);
    virtual void Render() {}
    virtual void PostRender() {}
    virtual void Update(float seconds);
    virtual void OnClick() {}
    virtual bool HitTestImage(short x, short y, bool pixelExact, bool requireVisible);
    virtual bool HitTestPolygonRotated(short x, short y, bool unused);
    virtual bool HitTest(short x, short y, bool requireVisible);
    virtual void BeginDrag(short x, short y);
    virtual void DragTo(short x, short y);
    virtual void StoreHome(short x, short y);
    virtual bool Read(FileStream* stream);
    virtual void RefreshVisibility();
    virtual bool IsVisible() { return m_bVisible != 0; }
    virtual void Reserved17(int) {}
    virtual void Hide();
    virtual void Show();
    virtual void ReleaseDeviceObjects() {}
    virtual void RestoreDeviceObjects() {}
    virtual void MoveBy(short dx, short dy);
    virtual void FadeIn(CEventLoop* loop);
    virtual void FadeOut(CEventLoop* loop);
    virtual void MoveTo(CEventLoop* loop, short x, short y, float seconds, bool relative, float bend);
    virtual void FollowPath(CEventLoop* loop, float seconds, bool curve);
    virtual void RotateTo(CEventLoop* loop, bool channel0, bool clockwise, float degrees, short pivotX,
                          short pivotY, float seconds);
    virtual void ScaleTo(CEventLoop* loop, bool channel0, float sx, float sy, short pivotX, short pivotY,
                         float seconds);
    virtual void FadeTo(CEventLoop* loop, float alpha, float seconds);
    virtual void DiffuseTo(CEventLoop* loop, float r, float g, float b, float a, float seconds);

    // Appends one point of a path to follow (at the object's depth) before FollowPath. The first
    // point of a new path drops a running path's or bent move's points, which share the list.
    void AddPathPoint(float x, float y);

    // Texts by condition. Every out buffer is given with its size; results are truncated to fit
    // and always terminated.
    void GetLabel(char* out, size_t outSize, bool usingOnly);
    bool GetAction(char* out, size_t outSize, bool usingOnly, bool ignoreCondition, bool forHint);
    bool HasAction(bool usingItem);
    short GetCursor();
    bool FindLabelByKey(const char* key, char* out, size_t outSize);
    bool FindActionByKey(const char* key, char* out, size_t outSize);

    void GetCenter(short* x, short* y);
    // The bounds of the polygon points; an empty rectangle at 0 when there are none.
    void GetPolygonBounds(RECT* out);
    // The rectangle the picture covers at the position (whole pixels, held to the int range).
    RECT PictureRect() const;
    // Any point of the int range: particles spawn at points of the polygon's bounds, which the data may
    // put beyond the 16 bits of a pointer's position.
    bool PointInPolygon(int32_t x, int32_t y);

    const char* GetName() const { return m_szName; }
    int32_t GetTag() const { return m_nTag; }
    const char* GetDefaultLabel() const { return m_defaultLabel ? m_defaultLabel->c_str() : nullptr; }
    const char* GetDefaultAction() const { return m_defaultAction ? m_defaultAction->c_str() : nullptr; }
    const char* GetVisibilityCondition() const { return m_visibleIf ? m_visibleIf->c_str() : nullptr; }
    const char* GetSound() const { return m_sound ? m_sound->c_str() : nullptr; }
    bool HasPolygon() const { return !m_points.empty(); }
    short GetPointCount() const { return short(m_points.size()); }

    // Common data. The live transform fields start as copies of the as-loaded ones when a record is
    // read; keyframes interpolate between the as-loaded values.
    Matrix4 m_matWorld;
    ObjMaterial m_material; // diffuse = tint
    int16_t m_nAlpha = 255;
    float m_fAlpha = 1.0f;
    Vec3 m_vOffset;
    Vec3 m_vPos;
    float m_fDragX = 0, m_fDragY = 0;
    Vec3 m_vScale[2] = {{1, 1, 1}, {1, 1, 1}};
    Vec3 m_vRot[2];   // radians
    Vec3 m_vPivot[2]; // pivot 0 relative to the position, pivot 1 in screen pixels
    Vec3 m_vLoadedOffset, m_vLoadedRot, m_vLoadedScale{1, 1, 1}, m_vLoadedPivot;
    Color4 m_LoadedTint;

    char m_szName[kNameSize] = {};
    std::optional<std::string> m_defaultLabel;
    std::optional<std::string> m_defaultAction;
    std::optional<std::string> m_visibleIf;
    ConditionPairList m_labels;
    ConditionPairList m_actions;
    ConditionPairList m_cursors;
    int32_t m_nTag = 0;
    int16_t m_nWidth = 0, m_nHeight = 0;
    uint8_t m_bVisible = 0;
    int16_t m_nDefaultCursor = 0;
    RECT m_rcHit;
    uint8_t m_nField20 = 1;
    uint8_t m_bNoDrag = 0;
    uint8_t m_bNotPickable = 0;
    std::optional<std::string> m_sound;
    uint8_t m_nSoundFlag = 0;
    int16_t m_nSoundFrame = 0;
    std::vector<POINT> m_points;
    float m_fEasePower = 0;
    uint8_t m_bEaseIn = 0, m_bEaseOut = 0;
    uint8_t m_nField29 = 0, m_nField40 = 0;
    int16_t m_nGroupId = 0;
    int16_t m_nBlendMode = 0; // bits: 1 additive, 2 multiply, 4 screen; 0 ordinary alpha blending

    // Tween state. One interpreter hears every tween of the object; each start replaces it.
    CEventLoopRef m_pTweenLoop;

    uint8_t m_bMoveActive = 0;
    float m_fMoveSegmentStart = 0, m_fMoveTimeLeft = 0;
    Vec3 m_vMoveStart, m_vMoveEnd;
    float m_fMoveBend = 0;

    // Points of the bent move's curve or of the path being followed, and the time left at which
    // each segment ends. The bent move and the path share them, so only one of the two runs.
    std::vector<Vec3> m_pathPoints;
    std::deque<float> m_segmentEnds;
    size_t m_nCursor = 0; // P0 of the current segment; P1 to P3 follow it
    uint8_t m_bPathActive = 0, m_bPathCurve = 0;
    Vec3 m_vPathEnd;
    float m_fPathSegmentStart = 0, m_fPathTimeLeft = 0;

    struct RotationTween {
        uint8_t active = 0, clockwise = 0;
        float duration = 0, timeLeft = 0, start = 0, end = 0;
    } m_rotation[2];
    struct ScaleTween {
        uint8_t active = 0;
        float duration = 0, timeLeft = 0;
        Vec3 start, end;
    } m_scaleTween[2];

    uint8_t m_bFadeActive = 0;
    float m_fFadeDuration = 0, m_fFadeTimeLeft = 0, m_fFadeStart = 0, m_fFadeTarget = 0;
    uint8_t m_bDiffuseActive = 0;
    float m_fDiffuseDuration = 0, m_fDiffuseTimeLeft = 0;
    Color4 m_DiffuseStart, m_DiffuseTarget;

    enum ZoomMode : int16_t { ZoomNone = 0, ZoomOut = 1, ZoomIn = 2 };
    int16_t m_nZoomMode = ZoomNone;
    float m_fZoom = 0;
    float m_fZoomSpeed = 5.0f;

protected:
    // Reads the common block of the record; false when the image did not load.
    bool ReadCommon(RecordReader& reader);
    // Reports a finished tween to the interpreter that started it.
    void ReportTween(const char* verb);

private:
    // The seconds a tween runs for; a duration that is no finite number, which would never run out,
    // becomes 0 so the tween ends at the next update.
    float TweenSeconds(const char* verb, float seconds) const;
    bool UpdateMove(float seconds);
    bool UpdatePath(float seconds);
    bool UpdateRotation(int channel, float seconds);
    bool UpdateScale(int channel, float seconds);
    bool UpdateFade(float seconds);
    bool UpdateDiffuse(float seconds);
    bool UpdateZoom(float seconds);
    void BuildCurve();
    void SetUpSegments(float seconds);
    void FollowSegments(float segmentStart, float timeLeft, bool curve);
    void ClearPathPoints();
};
