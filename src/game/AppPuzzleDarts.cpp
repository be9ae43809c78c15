/*
 * Runs the darts countdown. Init looks up every sprite by name and, only if all are found,
 * restores the saved hit flags through the same toggling a click uses. Each "toggle_dart" command
 * throws or takes back a dart, keeping the hand count, the running remainder and m_thrown (the
 * throw order) in step. Render rebuilds the tally from m_thrown on every frame, recomputing each
 * intermediate remainder from 101. The destructor saves one hit byte per section.
 */
#include "game/AppPuzzleDarts.h"

#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char kThrowSound[] = "sounds\\throwdart.ogg";
constexpr float kHandFadeSeconds = 0.2f;
// The tally: the right edge of its numbers, the top of the first, and the steps below it.
constexpr int kTallyRight = 320;
constexpr int kTallyTop = 130;
constexpr int kScoreBelow = 30;
constexpr int kLineBelow = 60;
constexpr int kRemainderBelow = 67;

void DrawSprite(CObj* object, int x, int y) {
    if (object)
        object->DrawAt(static_cast<float>(x), static_cast<float>(y), 0.0f, -1, 0.0f, 0.0f);
}

int WidthOf(const CObj* object) {
    return object ? object->m_nWidth : 0;
}

void FadeHandDart(CObj* dart, float alpha) {
    if (dart)
        dart->FadeTo(nullptr, alpha, kHandFadeSeconds);
}

} // namespace

CAppPuzzleDarts::~CAppPuzzleDarts() {
    SaveState();
}

void CAppPuzzleDarts::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (!FindObjects()) {
        RefusePuzzleScene(*this, "the scene lacks a board section, a dart, a marker or a tally sprite");
        return;
    }
    m_bReady = true;
    m_nDartsInHand = kDarts;
    m_nRemainder = kStart;
    LoadState();
}

bool CAppPuzzleDarts::FindObjects() {
    CObj* markers[4];
    bool found = true;
    // Every lookup still runs after a miss, so each found pointer is stored; found only records
    // that at least one lookup returned null.
    auto require = [&found](CObj* object) {
        found = found && object;
        return object;
    };
    for (int q = 0; q < 4; ++q)
        markers[q] = require(FindNumberedPuzzleObject(*this, "dart_quad%d", q + 1));
    for (int d = 0; d < kDarts; ++d)
        m_handDarts[d] = require(FindNumberedPuzzleObject(*this, "Dart %d", d + 1));
    for (int digit = 0; digit < 10; ++digit)
        m_digits[digit] = require(FindNumberedPuzzleObject(*this, "%d_number", digit));
    m_pMinus = require(FindPuzzleObject(*this, "negative_number"));
    m_pLine = require(FindPuzzleObject(*this, "line"));
    for (int i = 0; i < kSections; ++i) {
        DartSection& section = m_sections[i];
        section.section = require(FindNumberedPuzzleObject(*this, "%d_section", i));
        std::copy(markers, markers + 4, section.markers);
        section.quad = ReadPuzzleParameter(section.section, "quad");
        section.score = ReadPuzzleParameter(section.section, "score");
        section.hit = 0;
    }
    return found;
}

// The darts come back in section order, their hand darts fading out as on a throw.
void CAppPuzzleDarts::LoadState() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return;
    for (int i = 0; i < kSections; ++i)
        if (block[i] != 0)
            ToggleDart(i);
}

void CAppPuzzleDarts::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    int n = 0;
    if (!m_bReady || !IsPuzzleCommand(command, "toggle_dart") ||
        !ReadPuzzleArgument(argument, 0, kSections - 1, &n))
        return;
    // The sound plays only for a throw that will happen: a take-back, or a click with no dart left
    // in hand, is silent.
    if (!m_sections[n].hit && m_nDartsInHand > 0)
        PlayPuzzleSound(kThrowSound);
    ToggleDart(n);
    // An overshoot leaves a negative remainder, which DrawNumber prints with the minus sprite.
    // Winning needs all five darts thrown and a remainder of exactly 0.
    if (m_nRemainder == 0 && m_thrown.size() == kDarts)
        Win();
}

void CAppPuzzleDarts::ToggleDart(int n) {
    if (m_sections[n].hit)
        RemoveDart(n);
    else
        ThrowDart(n);
}

void CAppPuzzleDarts::ThrowDart(int n) {
    if (m_nDartsInHand <= 0)
        return;
    // The count is decremented first so that it indexes the top dart still shown: with 5 in hand,
    // Dart 5 at index 4 fades out.
    --m_nDartsInHand;
    FadeHandDart(m_handDarts[m_nDartsInHand], 0.0f);
    DartSection& section = m_sections[n];
    m_thrown.push_back(&section);
    m_nRemainder -= section.score;
    section.hit = 1;
}

// The hand darts are a stack: the last to leave the hand comes back first, whichever section is emptied.
void CAppPuzzleDarts::RemoveDart(int n) {
    if (m_nDartsInHand >= kDarts)
        return;
    // Fading before the increment brings back the index that ThrowDart last emptied: with 3 in
    // hand, that is index 3, Dart 4.
    FadeHandDart(m_handDarts[m_nDartsInHand], 1.0f);
    DartSection& section = m_sections[n];
    // Erasing from m_thrown drops that step from the tally; the later rows move up and their
    // remainders are recomputed on the next render.
    std::erase(m_thrown, &section);
    m_nRemainder += section.score;
    section.hit = 0;
    ++m_nDartsInHand;
}

std::vector<int> CAppPuzzleDarts::ThrownSections() const {
    std::vector<int> indices;
    for (const DartSection* section : m_thrown)
        indices.push_back(static_cast<int>(section - m_sections));
    return indices;
}

void CAppPuzzleDarts::Update(float seconds) {
    CPuzzle::Update(seconds);
}

void CAppPuzzleDarts::Render() {
    CPuzzle::Render();
    if (m_bReady)
        DrawTally();
}

void CAppPuzzleDarts::DrawTally() {
    DrawNumber(kTallyRight, kTallyTop, kStart);
    int y = kTallyTop;
    // Throws of 20 then 1 draw 101 at y 130, then 20 at 160, the rule at 190 and 81 at 197, then 1
    // at 227 and 80 at 264. Each step starts from the previous remainder's row.
    int remainder = kStart;
    const int ruleLeft = kTallyRight - WidthOf(m_pLine);
    for (const DartSection* section : m_thrown) {
        DrawNumber(kTallyRight, y + kScoreBelow, section->score);
        DrawSprite(m_pMinus, ruleLeft, y + kScoreBelow);
        DrawSprite(m_pLine, ruleLeft, y + kLineBelow);
        remainder -= section->score;
        DrawNumber(kTallyRight, y + kRemainderBelow, remainder);
        y += kRemainderBelow;
        DrawDartMarker(*section);
    }
}

// Right-aligned on the right edge: the characters are laid from the last to the first.
void CAppPuzzleDarts::DrawNumber(int right, int top, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    int width = 0;
    // For -4, the 4 is drawn at right minus its own width, and the minus sprite goes immediately
    // to its left.
    for (int i = static_cast<int>(std::strlen(text)) - 1; i >= 0; --i) {
        CObj* glyph = text[i] == '-' ? m_pMinus : m_digits[text[i] - '0'];
        width += WidthOf(glyph);
        DrawSprite(glyph, right - width, top);
    }
}

// A quad outside 1..4 has no marker of its own: the section itself is drawn, as for quad 0.
void CAppPuzzleDarts::DrawDartMarker(const DartSection& section) {
    if (!section.section)
        return;
    short cx = 0, cy = 0;
    // The sprite is centred on the section's centre, so markers of any size land on the same spot.
    section.section->GetCenter(&cx, &cy);
    CObj* marker =
        section.quad >= 1 && section.quad <= 4 ? section.markers[section.quad - 1] : section.section;
    if (marker)
        DrawSprite(marker, cx - marker->m_nWidth / 2, cy - marker->m_nHeight / 2);
}

bool CAppPuzzleDarts::IsSkipBlocked() {
    return false;
}

void CAppPuzzleDarts::SaveState() {
    if (!m_bReady)
        return;
    // One byte per section, in section order, which is the order LoadState reads them back.
    uint8_t layout[kSections];
    for (int i = 0; i < kSections; ++i)
        layout[i] = m_sections[i].hit;
    SavePuzzleBlock(*this, layout, sizeof layout);
}
