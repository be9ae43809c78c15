#pragma once
#include "core/CoreSeams.h"
#include "core/EventLoop.h"
#include "core/NodeRowHolders.h"
#include "core/Rect.h"
#include "platform/TextManager.h"
#include "scene/SceneSeams.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObjSprite;
struct DialogueLine;

// One conversation on screen: the dialogue rows that share a conversation id, one line at a time.
// Text mode shows the first line across the top over a dark band; talk mode shows the speaker's
// portrait, the dialogue bar and a skip button, and plays the lines one after another; caption mode
// (a movie's own box) times each line by its start and end seconds along the bottom of the screen.
// Each line may carry a voice-over and a script, which runs on the box's own interpreter when the
// line is left by a normal advance. The interpreter reaches the main box for clicks and its input gate
// (core/CoreSeams.h), the scenes draw it over their art (scene/SceneSeams.h).
class CDialogue : public IScriptDialogue, public ISceneOverlayBox, public INodeRowHolder {
public:
    // Fade states of the text and of the portraits.
    enum Fade : int16_t { FadeHidden = 0, FadeShown = 1, FadingIn = 2, FadingOut = 3 };

    // A box outside caption mode becomes the main one, g_pDialogue, unless there is one already.
    explicit CDialogue(bool captionMode);
    virtual ~CDialogue();
    CDialogue(const CDialogue&) = delete;
    CDialogue& operator=(const CDialogue&) = delete;

    // False (nothing shown) when no row has the id. The timer is the seconds a talk-mode first line
    // stays once shown; 0 waits for a click or the end of the voice-over. The issuer, if any, hears "conv"
    // when the conversation ends or another one replaces it. A new conversation also replaces the line
    // interpreter of the old one, unless that interpreter issued it.
    bool Start(const char* conversationId, bool talkMode, float timer, CEventLoop* issuer = nullptr);
    void Update(float dt);
    void Render() override;
    // A left click in virtual-screen pixels.
    void OnClick(short x, short y);
    // A click while the interpreter is busy: taken only while a conversation is on screen.
    void OnBusyClick(short x, short y) override;
    bool WaitsInTextMode() const override;
    bool IsRunning() const override;
    void OnLostDevice();
    void OnResetDevice();
    // The node data is about to free its rows: the conversation on screen ends at once.
    void ReleaseNodeRows() override;

    bool IsActive() const { return m_bActive != 0; }
    bool IsTalkMode() const { return m_bTalkMode != 0; }
    bool IsCaptionMode() const { return m_bCaptionMode != 0; }

    const DialogueLine* GetCurrentLine() const { return m_pLine; }
    int16_t GetLineIndex() const { return m_nLineIndex; }
    int16_t GetTextFade() const { return m_nTextFade; }
    const RECT& GetTextRect() const { return m_rcText; }
    const RECT& GetSkipRect() const { return m_rcSkip; }
    const char* GetVoiceOver() const { return m_szVoiceOver; }
    CObjSprite* GetPortrait() const { return m_pPortrait; }
    size_t GetCachedPortraitCount() const { return m_portraits.size(); }
    bool HasLineScripts() const { return m_pLineScripts != nullptr; }
    const CTextManager& GetTextQueue() const { return m_textQueue; }

private:
    void Advance(bool skipAll);
    void ShowLine(DialogueLine* line);
    void FadeOut();
    void End();
    void UpdateFades(float dt);
    void DrawPortraits();
    CObjSprite* GetPortrait(char* name);
    void ClearPortraits();

    // The row at a position among the rows of a conversation, or null.
    static DialogueLine* FindLine(const char* conversationId, int16_t index);
    int16_t IndexOf(const DialogueLine* line) const;
    void PlayVoiceOver(const DialogueLine& line);
    void StopVoiceOver();
    void RunLineScript(const char* script);
    void UpdateLineScripts(float dt);
    void DeleteIdleLineScripts();
    void SetTalkRects(const DialogueLine& line);
    void SetTextModeRect(const DialogueLine& line);
    void SetCaptionRects();
    void DrawBar(const DialogueLine& line, short alpha);
    // The cached portraits and the bar art that exists.
    std::vector<CObjSprite*> DeviceSprites() const;

    DialogueLine* m_pLine = nullptr;
    DialogueLine* m_pPrevLine = nullptr;
    RECT m_rcText;
    RECT m_rcSkip;
    char m_szPortraitName[32] = {};
    CObjSprite* m_pPortrait = nullptr; // borrowed from the cache
    int16_t m_nTextFade = FadeHidden;
    float m_fTextFade = 0.0f;
    CObjSprite* m_pPrevPortrait = nullptr; // borrowed from the cache
    int16_t m_nPortraitFade = FadeHidden;
    float m_fPortraitFade = 0.0f;
    std::vector<std::unique_ptr<CObjSprite>> m_portraits;
    uint8_t m_bActive = 0;
    int16_t m_nLineIndex = 0;
    char m_szConversation[24] = {};
    char m_szVoiceOver[64] = {};
    float m_fLineTimer = 0.0f; // seconds
    uint8_t m_bTalkMode = 0;
    std::unique_ptr<CObjSprite> m_pBar;
    std::unique_ptr<CObjSprite> m_pSkip;      // the button at rest
    std::unique_ptr<CObjSprite> m_pSkipHover; // the button under the mouse
    uint8_t m_bCaptionMode = 0;
    float m_fCaptionClock = 0.0f; // seconds since Start
    CTextManager m_textQueue;
    std::unique_ptr<CEventLoop> m_pLineScripts;
    CEventLoopRef m_pIssuer; // hears "conv" when the conversation ends

    bool m_bRunningLineScripts = false;
};

extern CDialogue* g_pDialogue;
