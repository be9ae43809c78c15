#pragma once
#include <cstdint>
#include <vector>

#include "core/InventoryItem.h"

class CEventLoop;
class CScene;

// The inventory model: the current node's items with their states and collected parts, the item held
// on the cursor, the item a hint points at, and the scene that draws the bar. Most operations are
// defaults that the game's bar replaces. Only one exists at a time: it stores itself in g_pInventory
// and connects itself to the hooks through which the script engine, the scenes and the interface
// layer reach it.
class CInventory {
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
    virtual void Render(CScene* scene);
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
    // Takes ownership of the record.
    virtual void AddNodeItem(InventoryItem* item);
    virtual void ClearItems();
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
    virtual void OnNodeLoaded();
    virtual void OnSceneDestroyed(CScene* scene);
    virtual int16_t CountParts(const InventoryItem* item);
    virtual bool IsComplete(const InventoryItem* item);
    virtual bool HasPart(const InventoryItem* item, int16_t part);
    // Part 0 collects every part at once.
    virtual void AddPart(InventoryItem* item, int16_t part);
    virtual void SetHighlight(const char* name);
    virtual void ClearHighlight();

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
    // Writes the item's state and parts to the current profile.
    static void SaveItem(const InventoryItem* item);
    // Deletes the item's text, sprites and the record.
    static void DeleteItem(InventoryItem* item);
    // "inventory\<name>.png" and, when the packs hold it, "inventory\<name>_alt.png".
    static void LoadIcons(InventoryItem* item);

    std::vector<InventoryItem*> m_items; // owned, in table order
    InventoryItem* m_pConsumedItem = nullptr;
    InventoryItem* m_pHoveredItem = nullptr;
    InventoryItem* m_pFlightItem = nullptr;
    InventoryItem* m_pTemporaryItem = nullptr; // owned
    InventoryItem* m_pHighlightedItem = nullptr;

private:
    void ConnectHooks();
    void DisconnectHooks();
};

extern CInventory* g_pInventory;
