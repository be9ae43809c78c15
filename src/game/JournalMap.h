#pragma once
#include "scene/Puzzle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CObj;

// One row of the location table "text\map.txt".
struct MapLocation {
    char name[32] = {}; // a map hot spot's default label, and the location's scene name
    std::optional<std::string> unlockCondition;
    std::optional<std::string> hereFragments; // up to five, separated by spaces
    std::optional<std::string> taskCondition; // "0": a hint of the location's scene file holds
    uint8_t locked = 1;
    uint8_t task = 0;
};

// The map screen: stamps every location's hot spot as locked or as holding an open task, and puts the
// marker on the player's location. The location rows are read each time the map opens.
class CJournalMap : public CPuzzle {
public:
    static constexpr int kMaxHereFragments = 5;

    CJournalMap();
    ~CJournalMap() override;

    void Init(const char* name, CScene* scene) override;
    void Render() override;

    bool IsLocked(const char* name) const;
    bool HasTask(const char* name) const;
    bool IsCurrentLocation(const char* name);
    void LoadLocations();
    static bool SceneHasActiveHint(const MapLocation& location);

    const std::vector<MapLocation*>& GetLocations() const { return m_Locations; }
    CObj* GetMarker() const { return m_pMarker; }

private:
    void FreeLocations();
    void FindStampObjects(CScene* scene);
    const MapLocation* FindLocation(const char* name) const;
    void DrawStamp(CObj* stamp, const CObj& spot, int alpha);

    std::vector<MapLocation*> m_Locations;
    CObj* m_pMarker = nullptr;
    CObj* m_pLockStamp = nullptr;
    CObj* m_pTaskStamp = nullptr;
};
