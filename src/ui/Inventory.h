#pragma once
#include <cstdint>
#include <vector>

#include "core/CoreSeams.h"
#include "core/InventoryItem.h"
#include "core/Rect.h"
#include "scene/SceneSeams.h"

class CEventLoop;
class CScene;

// The inventory model: the current node's items with their states and collected parts, the item held
// on the cursor, the item a hint points at, and the scene that draws the bar. Most operations are
// defaults that the game's bar replaces. Only one exists at a time: it stores itself in g_pInventory.
// The node data, the profile and the interpreter reach it through core/CoreSeams.h, the scenes through
// scene/SceneSeams.h.
class CInventory : public IScriptInventory, public ISceneBar {
public:
    // Bar places run from 1 to kLastPlace; kUsedUp marks an item used up.
    static constexpr int16_t kLastPlace = 98;
    static constexpr int16_t kUsedUp = 99;
    // The parts mask is 32 bits wide.
    static constexpr int16_t kMaxParts = 32;
    static constexpr float kFullCharge = 90.0f;

    CInventory();
    // Virtual, so that deleting the bar through g_pInventory runs the game bar's destructor too.
    virtual ~CInventory();
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;

    virtual bool Update(float dt, CScene* scene);
    void Render(CScene* scene) override;
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual bool HitTest(int16_t x, int16_t y);
    virtual bool OnBeginDrag(int16_t x, int16_t y);
    virtual void OnDragMove(int16_t x, int16_t y);
    virtual bool OnDrop(int16_t x, int16_t y);
    virtual bool OnMouseDown(int16_t x, int16_t y, CScene* scene);
    virtual void OnChar(int ch);
    virtual void OnCommand(const char* command, const char* argument);
    virtual bool TestCondition(const char* word, const char* argument);
    virtual bool GetItemScreenPos(const char* name, int16_t* x, int16_t* y);
    // The centre of the highlighted item's place when it is in view; the base bar shows no places.
    virtual bool GetHighlightedItemPos(int16_t*, int16_t*) { return false; }
    // Takes ownership of the record.
    void AddNodeItem(InventoryItem* item) override;
    void ClearItems() override;
    virtual InventoryItem* FindItem(const char* name);
    virtual int CountHeldItems();
    // part -1: taken at all; 0: every part collected; n: part n collected.
    virtual bool HasItem(const char* name, int16_t part);
    virtual bool IsItemUsed(const char* name);
    virtual void DropHeldItem();
    // Centred on (x, y), at half the scale.
    virtual void DrawHeldItem(int16_t x, int16_t y, float scale);
    virtual void TakeItem(const char* name, CEventLoop* listener, bool show, int16_t x, int16_t y,
                          int16_t part);
    virtual void UseItem(const char* name);
    virtual void UnuseItem(const char* name);
    void OnNodeLoaded() override;
    void OnSceneDestroyed(CScene* scene) override;
    virtual int16_t CountParts(const InventoryItem* item);
    virtual bool IsComplete(const InventoryItem* item);
    virtual bool HasPart(const InventoryItem* item, int16_t part);
    // Part 0 collects every part at once.
    virtual void AddPart(InventoryItem* item, int16_t part);
    void SetHighlight(const char* name) override;
    void ClearHighlight() override;
    // Where the last take flight ended (or ends), in virtual-screen pixels: the tutorial places tips
    // beside it. The base bar has no flights: (0, 0).
    virtual POINT GetLastFlightEnd() const { return POINT{0, 0}; }
    // Height of the bar's background art object; below 0 when it has none.
    int GetBackgroundHeight() const override { return -1; }

    void GetMeterCharges(float& hint, float& skip) const override;
    // A damaged profile may hold any value; the meters stay within 0..90.
    void SetMeterCharges(float hint, float skip) override;
    // While the interpreter is busy only a flight of an unknown name (waiting for a click) hears clicks.
    void OnBusyClick(short x, short y) override;
    CScene* GetBarScene() const override { return m_pBarScene; }
    void SetOwnerScene(CScene* scene) override { m_pCurrentScene = scene; }
    void SetHintCharge(float charge) override { m_fHintCharge = charge; }

    const std::vector<InventoryItem*>& Items() const { return m_items; }
    InventoryItem* GetHighlightedItem() const { return m_pHighlightedItem; }
    InventoryItem* GetHoveredItem() const { return m_pHoveredItem; }
    InventoryItem* GetConsumedItem() const { return m_pConsumedItem; }
    InventoryItem* GetFlightItem() const { return m_pFlightItem; }

    // Fields the profile, the script verbs, the interface and the hidden-object game use directly.
    float m_fSkipCharge = 0; // 0..90
    float m_fHintCharge = 0; // 0..90
    float m_fPenaltyTimer = 0;
    bool m_bPenaltyActive = false;
    CScene* m_pPenaltyScene = nullptr; // only compared, never followed
    InventoryItem* m_pHeldItem = nullptr;
    CScene* m_pBarScene = nullptr; // owned
    CScene* m_pCurrentScene = nullptr;

protected:
    // Writes the item's state (or the one given) and parts to the current profile.
    static void SaveItem(const InventoryItem* item);
    static void SaveItem(const InventoryItem* item, int16_t state);
    // Deletes the item's text, sprites and the record.
    static void DeleteItem(InventoryItem* item);
    // "inventory\<name>.png" and, when the packs hold it, "inventory\<name>_alt.png".
    static void LoadIcons(InventoryItem* item);
    // Every bar item above the place moves down one, written to the profile.
    void ClosePlace(int16_t place);
    // Writes to the profile the places ClosePlace would give, leaving the items where they are.
    void SaveClosedPlace(int16_t place) const;

    std::vector<InventoryItem*> m_items; // owned, in table order
    InventoryItem* m_pConsumedItem = nullptr;
    InventoryItem* m_pHoveredItem = nullptr;
    InventoryItem* m_pFlightItem = nullptr;
    InventoryItem* m_pTemporaryItem = nullptr; // owned
    InventoryItem* m_pHighlightedItem = nullptr;
};

extern CInventory* g_pInventory;
