/*
 * Owns a scene's objects as pointers in creation order and answers every lookup over them. Objects
 * come from a tag-driven factory, one at a time or record by record from an object file, and leave
 * through DestroyObject, which drops the pointer from the table, the interpreters and the
 * interface before freeing it. Name, label and tag searches count matches in list order; picking
 * copies the candidates, sorts them by depth and tests from the highest depth down. Group ids tie
 * a file's objects together so RemoveObject can delete them as a set.
 */
#include "scene/ObjectTable.h"

#include <algorithm>
#include <cstring>

#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileStream.h"
#include "core/StringUtil.h"
#include "scene/Obj.h"
#include "scene/ObjAnim.h"
#include "scene/ObjConcept.h"
#include "scene/ObjGrid.h"
#include "scene/ObjHotSpot.h"
#include "scene/ObjItem.h"
#include "scene/ObjMovie.h"
#include "scene/ObjParticles.h"
#include "scene/ObjPath.h"
#include "scene/ObjSprite.h"
#include "scene/RecordReader.h"
#include "scene/SceneSeams.h"

namespace {

// The classes the factory builds. Object kinds of later work add their tag here.
CObj* BuildObject(int32_t tag) {
    // An unknown tag builds nothing, and CreateObject then appends nothing.
    switch (tag) {
        case ObjTag::Sprite:
            return new CObjSprite;
        case ObjTag::Path:
            return new CObjPath;
        case ObjTag::HotSpot:
            return new CObjHotSpot;
        case ObjTag::Item:
            return new CObjItem;
        case ObjTag::Anim:
            return new CObjAnim;
        case ObjTag::Concept:
            return new CObjConcept;
        case ObjTag::Grid:
            return new CObjGrid;
        case ObjTag::Particles:
            return new CObjParticles;
        case ObjTag::Movie:
            return new CObjMovie;
        default:
            return nullptr;
    }
}

} // namespace

CObjManager::~CObjManager() {
    DestroyAll();
}

CObj* CObjManager::CreateObject(int32_t tag) {
    // Checked before building, so a full table allocates nothing.
    if (IsFull()) {
        DebugLog("CRITICAL ERROR - Max objects per scene exceeded");
        return nullptr;
    }
    CObj* object = BuildObject(tag);
    if (object)
        m_objects.push_back(object);
    return object;
}

void CObjManager::DestroyObject(CObj* object) {
    // A pointer not in the table is ignored and not deleted.
    auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found == m_objects.end())
        return;
    m_objects.erase(found);
    // Out of the table and forgotten by the interpreters and the interface before it is freed, so
    // none of them is left holding it.
    ForgetThisObject(object);
    delete object;
}

void CObjManager::DestroyAll() {
    while (!m_objects.empty()) {
        CObj* object = m_objects.front();
        m_objects.erase(m_objects.begin());
        ForgetThisObject(object);
        delete object;
    }
}

void CObjManager::ForgetThisObject(CObj* object) {
    CEventLoop::ForgetThisObjectEverywhere(object);
    // The interface keeps the object under the cursor between frames; a paused frame draws without
    // an update in between.
    if (ISceneInterface* ui = SceneInterface())
        ui->ForgetObject(object);
}

CObj* CObjManager::FindObject(const char* namePart, int16_t n, int32_t tag) {
    if (!namePart)
        return nullptr;
    // The search lower-cases its pattern in place: work on a copy, the caller's text may be a literal.
    char pattern[CObj::kNameSize];
    CopyBounded(pattern, sizeof pattern, namePart);

    // Each pass counts its own matches: with n 1 and one name match, the label pass still looks
    // for its second label match.
    int matches = 0;
    for (CObj* object : m_objects) {
        if (tag != 0 && object->GetTag() != tag)
            continue;
        // The post-increment makes n 0-based; a negative n never matches.
        if (StrStrNoCase(object->m_szName, pattern) && matches++ == n)
            return object;
    }
    matches = 0;
    for (CObj* object : m_objects) {
        if (tag != 0 && object->GetTag() != tag)
            continue;
        const char* label = object->GetDefaultLabel();
        // The label pass compares with the caller's text, not the bounded copy.
        if (label && EqualNoCase(label, namePart) && matches++ == n)
            return object;
    }
    return nullptr;
}

CObj* CObjManager::FindObjectByLabel(const char* label, int16_t n) {
    int matches = 0;
    for (CObj* object : m_objects) {
        const char* own = object->GetDefaultLabel();
        if (own && label && EqualNoCase(own, label) && matches++ == n)
            return object;
    }
    return nullptr;
}

CObj* CObjManager::FindObjectByTag(int32_t tag, int16_t n) {
    int matches = 0;
    for (CObj* object : m_objects)
        if (object->GetTag() == tag && matches++ == n)
            return object;
    return nullptr;
}

CObj* CObjManager::PickObject(int16_t x, int16_t y, int16_t n, bool imageTest) {
    CObj* candidates[kMaxObjects];
    int16_t count = 0;
    for (CObj* object : m_objects) {
        if (count >= kMaxObjects)
            break;
        if (!object->IsVisible() || object->GetTag() == ObjTag::Particles)
            continue;
        // Hot spots stay pickable even when marked not pickable.
        if (object->m_bNotPickable && object->GetTag() != ObjTag::HotSpot)
            continue;
        candidates[count++] = object;
    }
    SortByDepth(candidates, count);
    int hits = 0;
    // After the ascending sort the highest depth is last, so it is tested first and n 0 is the
    // topmost hit.
    for (int i = count - 1; i >= 0; --i) {
        CObj* object = candidates[i];
        bool hit = imageTest ? object->HitTestImage(x, y, true, true) : object->HitTest(x, y, true);
        if (hit && hits++ == n)
            return object;
    }
    return nullptr;
}

CObj* CObjManager::PickItem(int16_t x, int16_t y) {
    CObj* candidates[kMaxObjects];
    int16_t count = 0;
    // Here not-pickable objects are skipped whatever their kind, and particle objects are not
    // excluded.
    for (CObj* object : m_objects)
        if (count < kMaxObjects && object->IsVisible() && !object->m_bNotPickable)
            candidates[count++] = object;
    SortByDepth(candidates, count);
    for (int i = count - 1; i >= 0; --i) {
        CObj* object = candidates[i];
        if (!object->HitTestImage(x, y, true, true))
            continue;
        // Walking from the front: an item hit returns it, a hit on a non-scrolling sprite blocks
        // everything behind it, and hits on other kinds or on scrolling sprites are passed over.
        if (object->GetTag() == ObjTag::Item)
            return object;
        if (object->GetTag() == ObjTag::Sprite &&
            static_cast<CObjSprite*>(object)->GetScrollMode() == CObjSprite::ScrollNone)
            return nullptr;
    }
    return nullptr;
}

CObj* CObjManager::LoadObjects(const char* path) {
    FileStream* stream = FileOpen(path, "rb");
    if (!stream)
        return nullptr;
    CObj* last = nullptr;
    int16_t fileGroup = 0;
    for (;;) {
        RecordReader reader(stream);
        int32_t tag = 0;
        // A tag counts only with all four bytes.
        if (!reader.Int32(tag) || tag == 0)
            break;
        CObj* object = CreateObject(tag);
        // An unknown tag or a full table ends the read; objects already read stay in the table.
        if (!object)
            break;
        object->Read(stream);
        object->RefreshVisibility();
        if (object->m_nGroupId != 0) {
            // Every nonzero group id in the file maps to one fresh id. The object is already in
            // the table with its file id when that id is chosen, so the file id counts as used:
            // file id 1 in an otherwise empty table becomes 2.
            if (fileGroup == 0)
                fileGroup = NextFreeGroupId();
            object->m_nGroupId = fileGroup;
        }
        last = object;
    }
    FileClose(stream);
    return last;
}

int16_t CObjManager::NextFreeGroupId() const {
    // The lowest id from 1 up that no object uses, or INT16_MAX when all are taken; each candidate
    // rescans the whole table.
    for (int16_t id = 1; id < INT16_MAX; ++id) {
        bool used = std::any_of(m_objects.begin(), m_objects.end(),
                                [id](const CObj* object) { return object->m_nGroupId == id; });
        if (!used)
            return id;
    }
    return INT16_MAX;
}

void CObjManager::RemoveObject(CObj* object) {
    if (!object)
        return;
    int16_t group = object->m_nGroupId;
    if (group != 0) {
        // Searches again after each deletion because DestroyObject erases from the vector, which
        // invalidates its iterators.
        for (;;) {
            auto other = std::find_if(m_objects.begin(), m_objects.end(), [&](const CObj* candidate) {
                return candidate != object && candidate->m_nGroupId == group;
            });
            if (other == m_objects.end())
                break;
            DestroyObject(*other);
        }
    }
    // Group 0 means ungrouped; the object itself is destroyed last.
    DestroyObject(object);
}

void SortByDepth(CObj** objects, int16_t count) {
    // Stable, so this orders exactly as a bubble sort swapping only strictly smaller depths would,
    // without its quadratic cost on a scene whose depths changed.
    if (count > 1)
        std::stable_sort(objects, objects + count,
                         [](const CObj* a, const CObj* b) { return a->m_vPos.z < b->m_vPos.z; });
}
