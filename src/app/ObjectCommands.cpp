// Script verbs that drive scene objects: tweens, zoom, frame animations, visibility, particles and
// video objects.
#include "app/CommandWords.h"
#include "core/CommandRecord.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "scene/Obj.h"
#include "scene/ObjAnim.h"
#include "scene/ObjMovie.h"
#include "scene/ObjParticles.h"

namespace {

CEventLoop* Listener(CEventLoop& loop, bool waits) {
    return waits ? &loop : nullptr;
}

int16_t WordOr(const char* word, float fallback) {
    return IsGiven(word) ? int16_t(WordInt(word)) : int16_t(fallback);
}

float RealOr(const char* word, float fallback) {
    return IsGiven(word) ? WordFloat(word) : fallback;
}

// "move" object x y seconds [rel | bend] [bend]
Ends Move(CEventLoop& loop, const CommandRecord& c, bool waits) {
    CObj* object = FindObjectOrThis(loop, c.param1);
    if (!object)
        return Ends::Now;
    const bool relative = IsWord(c.param5, "rel");
    float bend = 0.0f;
    if (IsGiven(c.param5) && !relative)
        bend = WordFloat(c.param5);
    if (IsGiven(c.param6))
        bend = WordFloat(c.param6);
    // A missing coordinate keeps the object where it is on that axis, which for a relative move is 0.
    const int16_t x = WordOr(c.param2, relative ? 0.0f : object->m_vPos.x);
    const int16_t y = WordOr(c.param3, relative ? 0.0f : object->m_vPos.y);
    object->MoveTo(Listener(loop, waits), x, y, WordFloat(c.param4), relative, bend);
    return Ends::Later;
}

// "rotate" object cw|ccw degrees seconds, or object cw|ccw degrees pivotX pivotY seconds.
Ends Rotate(CEventLoop& loop, const CommandRecord& c, bool waits) {
    CObj* object = FindObjectOrThis(loop, c.param1);
    if (!object)
        return Ends::Now;
    const bool clockwise = !IsWord(c.param2, "ccw");
    const float degrees = WordFloat(c.param3);
    const bool longForm = IsGiven(c.param5) || IsGiven(c.param6);
    const Vec3& pivot = object->m_vPivot[longForm ? 1 : 0];
    if (longForm)
        object->RotateTo(Listener(loop, waits), false, clockwise, degrees, WordOr(c.param4, pivot.x),
                         WordOr(c.param5, pivot.y), WordFloat(c.param6));
    else
        object->RotateTo(Listener(loop, waits), true, clockwise, degrees, int16_t(pivot.x), int16_t(pivot.y),
                         WordFloat(c.param4));
    return Ends::Later;
}

// "scale" object sx sy seconds, or object sx sy pivotX pivotY seconds. A missing factor keeps the
// channel's current one; a missing long-form pivot word keeps the object's pivot.
Ends Scale(CEventLoop& loop, const CommandRecord& c, bool waits) {
    CObj* object = FindObjectOrThis(loop, c.param1);
    if (!object)
        return Ends::Now;
    const bool longForm = IsGiven(c.param5) || IsGiven(c.param6);
    const int channel = longForm ? 1 : 0;
    const float sx = RealOr(c.param2, object->m_vScale[channel].x);
    const float sy = RealOr(c.param3, object->m_vScale[channel].y);
    const Vec3& pivot = object->m_vPivot[channel];
    if (longForm)
        object->ScaleTo(Listener(loop, waits), false, sx, sy, WordOr(c.param4, pivot.x),
                        WordOr(c.param5, pivot.y), WordFloat(c.param6));
    else
        object->ScaleTo(Listener(loop, waits), true, sx, sy, int16_t(pivot.x), int16_t(pivot.y),
                        WordFloat(c.param4));
    return Ends::Later;
}

// "diffuse" object red green blue alpha seconds
Ends Diffuse(CEventLoop& loop, const CommandRecord& c, bool waits) {
    CObj* object = FindObjectOrThis(loop, c.param1);
    if (!object)
        return Ends::Now;
    object->DiffuseTo(Listener(loop, waits), WordFloat(c.param2), WordFloat(c.param3), WordFloat(c.param4),
                      WordFloat(c.param5), WordFloat(c.param6));
    return Ends::Later;
}

// "path" object pathObject seconds, or object pathObject "curve" seconds. The object follows the
// points it already holds when the second word names no path.
Ends Path(CEventLoop& loop, const CommandRecord& c, bool waits) {
    CObj* object = FindObjectOrThis(loop, c.param1);
    if (!object)
        return Ends::Now;
    CObj* path = FindSceneObject(c.param2);
    if (path && path->GetTag() == ObjTag::Path) {
        for (const POINT& point : path->m_points)
            object->AddPathPoint(float(point.x), float(point.y));
    } else {
        DebugLog("path %s: %s is not a path", c.param1, c.param2);
    }
    const bool curve = IsWord(c.param3, "curve") && IsGiven(c.param4);
    object->FollowPath(Listener(loop, waits), WordFloat(curve ? c.param4 : c.param3), curve);
    return Ends::Later;
}

// "zoom" in|out object: grows from nothing, or shrinks away and hides.
Ends Zoom(CEventLoop& loop, const CommandRecord& c, bool waits) {
    CObj* object = FindSceneObject(c.param2);
    if (!object)
        return Ends::Now;
    const bool in = IsWord(c.param1, "in");
    const float scale = in ? 0.001f : 1.0f;
    object->m_nZoomMode = in ? CObj::ZoomIn : CObj::ZoomOut;
    object->m_fZoom = scale;
    object->m_vScale[0].x = scale;
    object->m_vScale[0].y = scale;
    object->Show();
    object->m_pTweenLoop = Listener(loop, waits);
    return Ends::Later;
}

// "play" object: the animation keeps this interpreter in both forms, so its end reports "play" even
// after a "playa" has completed.
Ends Play(CEventLoop& loop, const CommandRecord& c, bool) {
    if (IsWord(c.param1, "this") && !loop.GetThisObject())
        return Ends::Now;
    CObj* object = FindObjectOrThis(loop, c.param1);
    if (!object)
        return Ends::Now;
    if (object->GetTag() != ObjTag::Anim) {
        DebugLog("play %s: not an animation", c.param1);
        return Ends::Now;
    }
    static_cast<CObjAnim*>(object)->Play();
    object->m_pTweenLoop = &loop;
    return Ends::Later;
}

// "hide" this, or "hide" name n. "this" is never looked up by name here.
Ends Hide(CEventLoop& loop, const CommandRecord& c) {
    if (IsWord(c.param1, "this")) {
        if (CObj* self = loop.GetThisObject())
            self->Hide();
        return Ends::Now;
    }
    if (CObj* object = FindSceneObject(c.param1, int16_t(WordInt(c.param2))))
        object->Hide();
    return Ends::Now;
}

// "show" name n; "this" is a name like any other here.
Ends Show(CEventLoop&, const CommandRecord& c) {
    if (CObj* object = FindSceneObject(c.param1, int16_t(WordInt(c.param2))))
        object->Show();
    return Ends::Now;
}

// The object was found by its type tag, so it is of the class the tag names.
template <class Kind> Ends CallOn(CObj* object, void (Kind::*operation)()) {
    if (object)
        (static_cast<Kind*>(object)->*operation)();
    return Ends::Now;
}

// "pause" particles name n | "pause" movie name
Ends Pause(CEventLoop&, const CommandRecord& c) {
    if (IsWord(c.param1, "particles"))
        return CallOn(FindSceneObject(c.param2, int16_t(WordInt(c.param3)), ObjTag::Particles),
                      &CObjParticles::Pause);
    if (IsWord(c.param1, "movie"))
        return CallOn(FindSceneObject(c.param2, 0, ObjTag::Movie), &CObjMovie::Pause);
    return Ends::Now;
}

// "resume" particles name | "resume" movie name
Ends Resume(CEventLoop&, const CommandRecord& c) {
    if (IsWord(c.param1, "particles"))
        return CallOn(FindSceneObject(c.param2, 0, ObjTag::Particles), &CObjParticles::Resume);
    if (IsWord(c.param1, "movie"))
        return CallOn(FindSceneObject(c.param2, 0, ObjTag::Movie), &CObjMovie::Play);
    return Ends::Now;
}

} // namespace

void AddObjectVerbs(const VerbAdder& verbs) {
    verbs.AddPair("move", Move);
    verbs.AddPair("rotate", Rotate);
    verbs.AddPair("scale", Scale);
    verbs.AddPair("diffuse", Diffuse);
    verbs.AddPair("path", Path);
    verbs.AddPair("zoom", Zoom);
    verbs.AddPair("play", Play);
    verbs.Add("hide", Hide);
    verbs.Add("show", Show);
    verbs.Add("pause", Pause);
    verbs.Add("resume", Resume);
}
