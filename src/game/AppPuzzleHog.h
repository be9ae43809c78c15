#pragma once
#include <vector>

#include "ui/PuzzleHog.h"

class CObj;

// The hidden-object game as the game plays it: the find list in five columns of three over the bar's
// place, a sound, a fade and a particle effect (two layers under water) for each find, and completion
// through the game's node tag and its "1" or "2" node event.
class CAppPuzzleHog : public CPuzzleHog {
public:
    static constexpr RECT kListPanel{326, 674, 1040, 744};
    static constexpr int kColumns = 5;
    static constexpr int kRows = 3;
    static constexpr int kListFont = 1;
    static constexpr uint32_t kListColour = 0xd0c3a464;
    static constexpr int kListFormat = 5; // centred both ways
    static constexpr float kFindFadeSeconds = 3.0f;
    static constexpr float kFirstEffectDepth = 5098.0f;
    static constexpr float kSecondEffectDepth = 5097.0f;

    // Builds the game for the overlay words "puzzle_hog" and "puz_hog".
    static void Register();

    CAppPuzzleHog();
    ~CAppPuzzleHog() override;

    void Update(float seconds) override;
    void Render() override { CPuzzle::Render(); }
    void Init(const char* name, CScene* scene) override;
    void DrawItemList() override;
    void OnComplete(bool force) override;
    void OnItemFound(HogEntry* entry) override;

    const std::vector<CObj*>& FirstLayerEffects() const { return m_FirstLayer; }
    const std::vector<CObj*>& SecondLayerEffects() const { return m_SecondLayer; }

private:
    void DrawEntry(int16_t position, HogEntry* entry, const RECT& cell);
    static void PlayEffect(CObj* effect, CObj* item, float depth);

    // Indexed by list position; the objects belong to the hosting scene.
    std::vector<CObj*> m_FirstLayer;
    std::vector<CObj*> m_SecondLayer;
    uint8_t m_bCompleted = 0;
};
