#pragma once
#include <cstdint>
#include <vector>

class CObj;
class CEventLoop;

// A scene's object table: its objects in creation (file) order, the factory that builds an object
// from its type tag, the deletion of objects, and the lookups and object files the scene offers over
// it. The table owns its objects.
class CObjManager {
public:
    static constexpr int kMaxObjects = 1000;

    CObjManager() = default;
    virtual ~CObjManager();
    CObjManager(const CObjManager&) = delete;
    CObjManager& operator=(const CObjManager&) = delete;

    // Builds the class of the tag with its defaults and appends it; null for a tag the factory does
    // not build, or when the table is full (logged).
    CObj* CreateObject(int32_t tag);
    void DestroyObject(CObj* object);
    void DestroyAll();
    // No interpreter may keep a deleted object as "this": the main one and every private one lose it.
    static void ForgetThisObject(CObj* object);

    bool IsFull() const { return int(m_objects.size()) >= kMaxObjects; }
    const std::vector<CObj*>& Objects() const { return m_objects; }
    int Count() const { return int(m_objects.size()); }

    // Lookups; every count n is 0-based in list order.
    // The n-th object whose name contains namePart (without case; the objects' names end up
    // lower-case, the caller's text is left alone), or failing that whose default label equals it.
    // A tag of 0 takes every kind.
    CObj* FindObject(const char* namePart, int16_t n, int32_t tag);
    CObj* FindObjectByLabel(const char* label, int16_t n);
    CObj* FindObjectByTag(int32_t tag, int16_t n);
    // The n-th object under the point counted from the front, by hit area or (imageTest) picture.
    CObj* PickObject(int16_t x, int16_t y, int16_t n, bool imageTest);
    // The findable item under the point; a plain picture in front hides what lies behind it.
    CObj* PickItem(int16_t x, int16_t y);

    // Appends the records of an object file; returns the last object read, null when none (or the
    // file cannot be opened). Grouped objects of the file share one fresh group id.
    CObj* LoadObjects(const char* path);
    int16_t NextFreeGroupId() const;
    // Destroys the object and every other object of its group.
    void RemoveObject(CObj* object);

private:
    std::vector<CObj*> m_objects;
};

// Ascending sort on depth; objects of equal depth keep their order.
void SortByDepth(CObj** objects, int16_t count);
