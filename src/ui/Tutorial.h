#pragma once
#include "core/CoreSeams.h"
#include "core/EventLoop.h"
#include "core/NodeRecords.h"
#include "core/NodeRowHolders.h"
#include "core/Rect.h"
#include "platform/TextManager.h"
#include "scene/SceneSeams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CObjSprite;

// Tutorial tips: the rows of the tutorial table that share a key are the pages of one tip, each a bar
// of art with a text, an optional throbbing arrow and a skip button, placed anywhere on the screen.
// The first page fades in, clicks step through the pages, and the tip fades out after the last one
// and reports "tutorial" to the interpreter that showed it. The skip button turns tips off for the profile.
// The interpreter reaches it for clicks and its input gate (core/CoreSeams.h), the scene manager draws it
// (scene/SceneSeams.h).
class CTutorial : public IScriptTutorial, public ISceneOverlayBox, public INodeRowHolder {
public:
    static constexpr int kArrowCount = 8;

    CTutorial();
    virtual ~CTutorial();
    CTutorial(const CTutorial&) = delete;
    CTutorial& operator=(const CTutorial&) = delete;

    // False (nothing shown) when no row has the key. A locked tip has no skip button. A call while a
    // tip is up starts over with the new key. The issuer, if any, hears "tutorial" when the tip closes or
    // another one replaces it.
    bool Show(const char* key, bool skipLocked, CEventLoop* issuer = nullptr);
    void Update(float dt);
    void Render() override;
    // A left click in virtual-screen pixels.
    void OnClick(short x, short y);
    // A click while the interpreter is busy: taken only while a tip is up.
    void OnBusyClick(short x, short y) override;
    // Whether the game may take the player's input (at the global mouse position) while a "tutorial"
    // command waits on this tip. Not on the spot of the tip's last click until the mouse has moved.
    bool IsInputAllowed() const override;
    // The "tips" tip is up.
    bool IsShowingTips() const;
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    // The node data is about to free its rows: the tip on screen closes at once.
    void ReleaseNodeRows() override;

    bool IsActive() const { return m_bActive != 0; }
    int16_t GetPage() const { return m_nPage; }
    float GetAlpha() const { return m_fAlpha; }
    const TutorialEntry* GetCurrentPage() const { return m_pPage; }
    const RECT& GetTextRect() const { return m_rcText; }
    const RECT& GetSkipRect() const { return m_rcSkip; }
    const CTextManager& GetTextQueue() const { return m_textQueue; }

private:
    void NextPage(bool skip);
    void Hide();
    void PlaceArrow(short alpha);
    void LoadBarSprites();
    void LoadSkipSprites();

    // The row at a position among the rows of a key, or null.
    static TutorialEntry* FindPage(const char* key, int16_t index);
    // Resolves the page's placement rule (written back into the row) and sets the rects from it.
    void PlacePage(TutorialEntry& page);
    // The bar, the skip buttons and the arrows that exist.
    std::vector<CObjSprite*> DeviceSprites() const;

    TutorialEntry* m_pPage = nullptr;
    RECT m_rcText;
    RECT m_rcSkip;
    uint8_t m_bActive = 0;
    int16_t m_nPage = 0; // -1 while the tip fades out
    std::string m_key;
    float m_fAlpha = 0.0f; // 0..255
    POINT m_lastClick{-1, -1};
    POINT m_placed{}; // the shown page's bar position, its rule resolved
    CEventLoopRef m_pIssuer; // hears "tutorial" when the tip closes
    std::unique_ptr<CObjSprite> m_pBar;
    std::unique_ptr<CObjSprite> m_pSkip;      // the button at rest
    std::unique_ptr<CObjSprite> m_pSkipHover; // the button under the mouse
    std::unique_ptr<CObjSprite> m_arrows[kArrowCount];
    uint8_t m_bSkipLocked = 0;
    CTextManager m_textQueue;
};

extern CTutorial* g_pTutorial;
