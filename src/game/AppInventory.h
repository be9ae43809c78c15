#pragma once
#include <cstdint>

#include "core/EventLoop.h"
#include "core/Rect.h"
#include "ui/Inventory.h"

class CObj;
class CObjParticles;
class CObjSprite;

// The game's inventory bar: a strip at the bottom of the screen drawn from its own panel scene, showing
// eight bar places at a time with scrolling. Taken items fly into their place, the player picks an item
// onto the cursor and puts it back, used items fade out, and two meters charge over time: the hint
// meter outside puzzles and the skip meter in mini-game puzzles.
class CAppInventory : public CInventory {
public:
    static constexpr int kVisibleSlots = 8;
    static constexpr int16_t kSlotLeft = 308;
    static constexpr int16_t kBarTop = 670;
    static constexpr int16_t kSlotWidth = 88;
    static constexpr int16_t kSlotHeight = 82;
    static constexpr int16_t kSlotGap = 7;
    static constexpr int16_t kSlotPitch = kSlotWidth + kSlotGap;

    enum FlightState : int16_t {
        FlightNone = 0,
        FlightToMiddle = 1,
        FlightWaiting = 2,
        FlightToSlot = 8,
        FlightLanding = 9
    };

    struct Point {
        int16_t x = 0, y = 0;
    };

    CAppInventory();
    ~CAppInventory() override;

    bool Update(float dt, CScene* scene) override;
    void Render(CScene* scene) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    bool OnMouseDown(int16_t x, int16_t y, CScene* scene) override;
    void OnChar(int key) override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* word, const char* argument) override;
    void TakeItem(const char* name, CEventLoop* listener, bool show, int16_t x, int16_t y,
                  int16_t part) override;
    void UseItem(const char* name) override;
    void UnuseItem(const char* name) override;
    // A node load brings the profile's items afresh, at the start of play (a new player's too): the bar shows
    // them from its first place, as when the game starts.
    void OnNodeLoaded() override;

    int GetBackgroundHeight() const override;
    POINT GetLastFlightEnd() const override { return POINT{m_FlightEnd.x, m_FlightEnd.y}; }
    // The centre of the highlighted item's place when it is in view.
    bool GetHighlightedItemPos(int16_t* x, int16_t* y) override;

    static bool IsInBar(const InventoryItem* item);
    // Scenes under water carry "uw" in their name, in any case.
    static bool IsUnderwaterScene(const CScene* scene);
    int CountBarItems() const;
    // The place a newly taken item gets: after the last item in the bar, within 1..98.
    int16_t NewItemPlace() const;
    bool IsInHog() const;
    bool IsJournalOpen() const;
    InventoryItem* ItemAt(int16_t x, int16_t y);
    bool HitBar(int16_t x, int16_t y);
    // Every bar item above the place moves down one.
    void CloseSlotGap(int16_t place);
    void UpdateTakeAnim(float dt);
    void DrawTakeAnim();
    void FinishTakeAnim();

    int16_t GetFirstVisibleSlot() const { return m_nFirstVisibleSlot; }
    int16_t GetFlightState() const { return m_nFlightState; }
    float GetFlightProgress() const { return m_fFlightProgress; }
    float GetConsumeFade() const { return m_fConsumeFade; }
    // The end point of the last flight stays after it lands: the tutorial places tips beside it.
    Point GetFlightStart() const { return m_FlightStart; }
    Point GetFlightMiddle() const { return m_FlightMiddle; }
    Point GetFlightEnd() const { return m_FlightEnd; }
    CObj* GetBarSprite() const { return m_pBarSprite; }
    CObjParticles* GetUnderwaterTakeEffect() const { return m_pUnderwaterTakeEffect; }
    CObjParticles* GetOtherTakeEffect() const { return m_pOtherTakeEffect; }

private:
    void SetUpBarScene();
    // Ends a fade that is still running at once: the item leaves the bar.
    void FinishPendingConsumption();
    void FinishConsumption();
    void PullViewBack();
    // Stops a running flight before a new one; its item is in the bar already.
    void AbandonFlight(CEventLoop* nextListener);
    void DeleteTemporaryItem();
    void StartTakeEffect(int16_t x, int16_t y);
    void UpdateTakeEffects();
    void StartFlight(InventoryItem* item, CEventLoop* listener, Point start, Point middle, Point end);
    // A puzzle scene: an unsolved overlay that is neither a hidden-object game nor excluded from skipping.
    static bool IsPuzzleScene(const CScene* scene);
    bool SkipMeterCharges() const;
    void UpdateMeters(float dt);
    void UpdateHintMeter(float dt);
    // Charges a meter below full; true when it became full in this call.
    bool Charge(float& charge, float dt);
    void SaveAndRefresh();
    void RefreshBar();
    bool CanScrollLeft() const;
    bool CanScrollRight() const;
    // The scroll buttons' conditions as bits: 1 left, 2 right.
    int ScrollButtons() const;
    // Refreshes the bar when a take, a use or a node load has moved the view or changed the number of items
    // so that a scroll button would show or hide.
    void FollowScrollButtons();
    void DrawSlots();
    void DrawSlotItem(InventoryItem* item, int16_t x, int16_t y);
    void DrawTooltip(InventoryItem* item, int16_t x, int16_t y);
    void DrawMeter();

    CObj* m_pBarSprite = nullptr; // owned by the bar scene
    float m_fConsumeFade = 0;
    CEventLoopRef m_pFlightListener;
    int16_t m_nSlotWidth = kSlotWidth, m_nSlotHeight = kSlotHeight;
    int16_t m_nSlotGap = kSlotGap;
    float m_fIconScale = 0.2f;
    float m_fHoverIconScale = 0.25f;
    int16_t m_nBarTop = kBarTop;
    float m_fFlightProgress = 0;
    int16_t m_nFlightState = FlightNone;
    Point m_FlightStart, m_FlightMiddle, m_FlightEnd;
    CObjSprite* m_pTooltipBack = nullptr;             // owned
    CObjSprite* m_pGauge = nullptr;                   // owned
    CObj* m_pWaterBarSprite = nullptr;                // owned by the bar scene
    CObj* m_pWheelHandle = nullptr;                   // owned by the bar scene
    CObjParticles* m_pUnderwaterTakeEffect = nullptr; // owned by the bar scene
    CObjParticles* m_pOtherTakeEffect = nullptr;      // owned by the bar scene
    RECT m_rcBar{kSlotLeft, kBarTop, 1058, 768};
    int16_t m_nFirstVisibleSlot = 0;
    // The current scene was a puzzle scene at the last frame: the bar's buttons follow a change.
    bool m_bPuzzleScene = false;
    // ScrollButtons when the bar scene was last refreshed.
    int m_nShownScrollButtons = 0;
};
