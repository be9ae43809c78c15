/*
 * Exercises the dialogue box through a DialogueWorld harness that holds the box, an event loop, a
 * drawing device, a log, a tutorial and the row node. Most tests add rows with AddLine, open a
 * conversation either with a "conv" script command through Begin or directly with Start, then
 * drive time with Step and Run and input with Click and MoveMouse. They check fade states, the
 * line index, the text and skip rectangles, the device's recorded draws and fills, and the marks
 * left by scripts. Marks made by a line's script, which runs on the box's own interpreter, come
 * back prefixed "private"; marks from the main queue come back bare.
 */
#include "DialogueWorld.h"

#include "core/Random.h"
#include "platform/AudioManager.h"
#include "platform/TextItem.h"
#include "scene/ObjAnim.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SceneSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Texture names that recorded draws are looked up by. The skip button's unlit art is the "_under"
// file and its lit art, shown under the mouse, is the plain file, as the hover test checks.
const std::string kBar = "interface\\uibar_dialog.png";
const std::string kSkip = "interface\\uibar_dialog_skip_under.png";
const std::string kSkipHover = "interface\\uibar_dialog_skip.png";
const std::string kCaptain = "scenes\\characters\\captain.png";
const std::string kMate = "scenes\\characters\\mate.png";

// Linear search; order is ignored, so it suits sound lists, marks and reports alike.
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// RECT is compared field by field here, and Describe prints it in the same left,top,right,bottom
// order as the expected literals so a failure message can be read against them.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Three narration rows; each row's script marks it, so the test sees which rows were left.
void AddNarration(DialogueWorld& world, const char* id) {
    // The speaker is empty, so no portrait is expected; only the first row is ever shown in text
    // mode, so only "mark first" should come back.
    world.AddLine(id, "1", "", "The door is locked.", "mark first");
    world.AddLine(id, "2", "", "Second row", "mark second");
    world.AddLine(id, "3", "", "Third row", "mark third");
}

// One way a text-mode row can end: name becomes the test-name suffix, conversation picks the rows,
// and cause acts once the row is fully shown and must leave it FadingOut.
struct TextModeEnd {
    const char* name;
    const char* conversation; // "intro" has a voice-over, "note" has none
    std::function<void(DialogueWorld&)> cause;
};

// The text is fully shown after 0.5 s (two steps of 0.25 s at 3 per second).
class TextModeEnds : public ::testing::TestWithParam<TextModeEnd> {};

// Runs once per TextModeEnd case; everything before cause is shared by all three cases.
TEST_P(TextModeEnds, ShowOnlyTheFirstRowAcrossTheTopRunItsScriptAndReportConv) {
    DialogueWorld world;
    world.Start();
    AddNarration(world, GetParam().conversation);
    // No "show" word after the id, so the box opens in text mode, as the IsTalkMode check below
    // confirms.
    world.Begin((std::string("conv ") + GetParam().conversation).c_str());

    CDialogue& box = *world.box;
    ASSERT_TRUE(box.IsActive());
    EXPECT_FALSE(box.IsTalkMode());
    EXPECT_TRUE(world.loop.IsWaitingForUser()) << "a text-mode line lets the player's input through";
    EXPECT_TRUE(Contains(world.EffectSounds(), DialogueWorld::kTextBlip));
    // One wrapped line of the 20-pixel font, plus the margin, below the rect grown by one.
    EXPECT_TRUE(SameRect(box.GetTextRect(), RECT{170, -1, 1196, 29})) << Describe(box.GetTextRect());
    EXPECT_TRUE(IsRectEmpty(&box.GetSkipRect()));
    EXPECT_EQ(box.GetPortrait(), nullptr);

    world.Run(0.5f);
    ASSERT_EQ(box.GetTextFade(), CDialogue::FadeShown);
    // The device is cleared before Render so that Fills and Draws hold only this frame.
    world.device.Clear();
    box.Render();
    const std::vector<DrawCall> fills = world.Fills();
    EXPECT_TRUE(world.device.Draws().empty());
    ASSERT_EQ(fills.size(), 1u);
    const DrawCall& band = fills[0];
    // The band is wider than the text rect (-1 to 1367 against 170 to 1196) and shares its top and
    // bottom; alpha 204 is 0.8 of 255.
    EXPECT_TRUE(SameRect(band.rect, RECT{-1, -1, 1367, 29})) << Describe(band.rect);
    EXPECT_EQ(band.Alpha(), 204);
    // Text is not drawn on the device but queued on the box's text queue, which is read here.
    ASSERT_EQ(box.GetTextQueue().Items().size(), 1u);
    const TextItem& text = *box.GetTextQueue().Items()[0];
    EXPECT_EQ(text.text, "The door is locked.");
    // Text-mode style: font 3 in translucent white, unlike talk mode's font 2 and 0xffc3a464
    // checked in the offsets test.
    EXPECT_EQ(text.font, 3);
    EXPECT_EQ(text.colour, 0xe0ffffffu);
    EXPECT_EQ(text.format, TEXT_CENTER | TEXT_VCENTER);

    GetParam().cause(world);
    EXPECT_EQ(box.GetTextFade(), CDialogue::FadingOut);
    EXPECT_EQ(box.GetLineIndex(), 1) << "the next row is looked for, but text mode never shows it";
    // The fade-out takes a third of a second, so one 0.25 s step leaves the box up and the conv
    // command still busy, and the second step passes it.
    world.Step(0.25f);
    EXPECT_TRUE(box.IsActive()) << "a third of a second to fade out";
    EXPECT_TRUE(world.loop.IsBusy());
    world.Step(0.25f);
    EXPECT_FALSE(box.IsActive());
    EXPECT_FALSE(world.loop.IsBusy()) << "the conv command completes as the box closes";
    // Only the first row's script ran, and on the box's own interpreter, hence the "private"
    // prefix.
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"private mark first"});
    EXPECT_FALSE(box.HasLineScripts()) << "the idle line interpreter goes with the conversation";
}

// The last lambda turns each case's name into the test-name suffix, such as TextModeEnds/Click.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, TextModeEnds,
    ::testing::Values(TextModeEnd{"Click", "note", [](DialogueWorld& world) { world.Click(20, 700); }},
                      TextModeEnd{"FiveSeconds", "note",
                                  [](DialogueWorld& world) {
                                      // Shown at 0.5 s, counted from that frame: 4.75 s later it is
                                      // still up, at 5 s it goes.
                                      world.Run(4.5f);
                                      // An ASSERT inside this lambda only returns from the lambda,
                                      // so the test body goes on after a failure here.
                                      ASSERT_EQ(world.box->GetTextFade(), CDialogue::FadeShown);
                                      world.Step(0.25f);
                                  }},
                      TextModeEnd{"VoiceOverEnds", "intro",
                                  [](DialogueWorld& world) {
                                      // The voice file is named from the conversation id and row
                                      // number: row "1" of "intro" gives intro_1.ogg, as row "2"
                                      // of "talk" gives talk_2.ogg elsewhere.
                                      EXPECT_STREQ(world.box->GetVoiceOver(), "sounds\\VO\\intro_1.ogg");
                                      EXPECT_TRUE(g_pAudioManager->IsPlaying("sounds\\VO\\intro_1.ogg"));
                                      // A second of voice: shown 0.5 s into it, still shown 0.25 s later.
                                      world.Step(0.25f);
                                      ASSERT_EQ(world.box->GetTextFade(), CDialogue::FadeShown);
                                      // waited starts at 0.75: the 0.5 s the test already ran plus
                                      // the step just taken. The cap of 3 seconds keeps the loop
                                      // finite if the row never fades out; the row should start to
                                      // go between 1 and 2 seconds in, once its second of voice is
                                      // over.
                                      float waited = 0.75f;
                                      while (world.box->GetTextFade() == CDialogue::FadeShown && waited < 3) {
                                          world.Step(0.25f);
                                          waited += 0.25f;
                                      }
                                      EXPECT_GE(waited, 1.0f);
                                      EXPECT_LT(waited, 2.0f);
                                      // Once the voice has ended the box reports an empty
                                      // voice-over.
                                      EXPECT_STREQ(world.box->GetVoiceOver(), "");
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Three talk rows, two by the captain and one by the mate, so both a same-speaker and a
// change-of-speaker switch can be tested.
class DialogueTalk : public ::testing::Test {
protected:
    void SetUp() override {
        world.Start();
        // Without sound no voice-over plays, and a line waits for its timer or a click.
        world.state.m_options.soundLevel = 0;
        // Rows 1 and 3 carry scripts and row 2 does not, so the marks show exactly which scripted
        // rows were left.
        world.AddLine("talk", "1", "captain", "Ahoy.", "mark one");
        world.AddLine("talk", "2", "captain", "Keep watch.");
        world.AddLine("talk", "3", "mate", "Aye.", "mark three");
    }
    DialogueWorld world;
};

TEST_F(DialogueTalk, ShowWithSecondsAdvancesTheFirstLineThenLinesWaitForClicks) {
    // "show 2" opens talk mode with a two-second timer that, as this test shows, applies only to
    // the first line.
    world.Begin("conv talk show 2");
    CDialogue& box = *world.box;
    ASSERT_TRUE(box.IsTalkMode());
    EXPECT_FALSE(world.loop.IsWaitingForUser()) << "talk mode holds the player's input";
    EXPECT_FALSE(box.WaitsInTextMode());
    EXPECT_TRUE(Contains(world.EffectSounds(), DialogueWorld::kTalkBlip));
    EXPECT_STREQ(box.GetVoiceOver(), "");
    // At zero offset; the offsets suite checks the same rectangles shifted by a row's x and y.
    EXPECT_TRUE(SameRect(box.GetTextRect(), RECT{50, 46, 550, 146}));
    EXPECT_TRUE(SameRect(box.GetSkipRect(), RECT{250, 140, 350, 170}));

    world.Click(100, 100);
    EXPECT_EQ(box.GetTextFade(), CDialogue::FadingIn) << "a click during the fade-in is ignored";
    world.Run(0.5f);
    ASSERT_EQ(box.GetTextFade(), CDialogue::FadeShown);
    world.Run(1.5f);
    EXPECT_EQ(box.GetLineIndex(), 0);
    world.Step(0.25f);
    ASSERT_EQ(box.GetLineIndex(), 1) << "two seconds after the line was fully shown";
    // The switch to the next line starts a new fade-in.
    EXPECT_EQ(box.GetTextFade(), CDialogue::FadingIn);

    // The same speaker: the portrait stays at full alpha while the texts cross-fade, the bar too. The
    // scenes draw the box through their seam.
    world.Step(0.25f);
    // Alphas come from fade progress: 0.25 s at 3 per second is 0.75, so the incoming text draws
    // at 191 (0.75 of 255, truncated) and the outgoing one at 63 (0.25 of 255).
    world.device.Clear();
    // The scenes reach the box through this seam, which must return the world's own box.
    ASSERT_EQ(SceneDialogueBox(), world.box.get());
    SceneDialogueBox()->Render();
    EXPECT_EQ(world.DrawnAlpha(kCaptain), 255);
    EXPECT_EQ(world.DrawnAlpha(kBar), 255);
    // DialogueTexts records each drawn text as "text@alpha".
    EXPECT_EQ(world.DialogueTexts(), (std::vector<std::string>{"Ahoy.@63", "Keep watch.@191"}));
    world.Click(100, 100);
    EXPECT_EQ(box.GetLineIndex(), 1) << "a click during the cross-fade is ignored";

    world.Run(10.0f);
    EXPECT_EQ(box.GetLineIndex(), 1) << "later lines have no timer";
    // Row 1 was left by its timer and its script ran; row 2 has no script.
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"private mark one"});

    // A change of speaker cross-fades the portraits.
    world.Click(100, 100);
    // The click is accepted now that the cross-fade is over.
    ASSERT_EQ(box.GetLineIndex(), 2);
    world.Step(0.25f);
    world.device.Clear();
    box.Render();
    // The same arithmetic as the texts: 0.25 s into the fade, the outgoing portrait is at 63 and
    // the incoming at 191.
    EXPECT_EQ(world.DrawnAlpha(kCaptain), 63);
    EXPECT_EQ(world.DrawnAlpha(kMate), 191);
    // Draw order is outgoing portrait, incoming portrait, bar, then skip button, so the portraits
    // lie under the bar.
    EXPECT_EQ(world.device.DrawnTextures(), (std::vector<std::string>{kCaptain, kMate, kBar, kSkip}));
    world.Step(0.25f);
    world.device.Clear();
    box.Render();
    // DrawnAlpha yields a false value when the texture was not drawn in the frame.
    EXPECT_FALSE(world.DrawnAlpha(kCaptain)) << "the previous portrait is gone once the fade ends";
    EXPECT_EQ(world.DialogueTexts(), std::vector<std::string>{"Aye.@255"});

    world.Click(100, 100);
    world.Run(0.5f);
    EXPECT_FALSE(box.IsActive());
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_EQ(world.Marks(), (std::vector<std::string>{"private mark one", "private mark three"}));
    // Leaving the last line closes the box, runs row 3's script and releases the cached portrait
    // sprites.
    EXPECT_EQ(box.GetCachedPortraitCount(), 0u) << "the portraits go with the conversation";
}

// The first line fades in from nothing, unlike a switch where the text cross-fades.
TEST_F(DialogueTalk, TheFirstLineFadesInWithItsPortraitAndTheBarAndTheButtonLightUnderTheMouse) {
    world.Begin("conv talk show");
    world.Step(0.25f);
    // (300, 150) lies inside the skip rect {250, 140, 350, 170}.
    world.MoveMouse(300, 150);
    world.device.Clear();
    world.box->Render();
    // 0.25 s into the fade-in: 191 for the portrait, the bar and the unlit button alike.
    EXPECT_EQ(world.DrawnAlpha(kCaptain), 191);
    EXPECT_EQ(world.DrawnAlpha(kBar), 191);
    EXPECT_EQ(world.DrawnAlpha(kSkip), 191) << "no lit button before the first line is fully shown";
    EXPECT_FALSE(world.DrawnAlpha(kSkipHover));

    // At 0.5 s the line is fully shown, and the lit button art replaces the unlit one.
    world.Step(0.25f);
    world.device.Clear();
    world.box->Render();
    EXPECT_EQ(world.DrawnAlpha(kSkipHover), 255);
    EXPECT_FALSE(world.DrawnAlpha(kSkip));
}

// skipArt is passed to Start; marks is what the click should leave; fadesOut says whether the
// click ends the conversation.
struct SkipCase {
    bool skipArt;
    std::vector<std::string> marks;
    bool fadesOut;
};

class DialogueSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(DialogueSkip, ASkipClickFadesOutWithoutTheLineScriptUnlessThereIsNoButton) {
    DialogueWorld world;
    // With skipArt false there is no button, so the click at the button's place is an ordinary
    // click: it moves to row 2 and runs row 1's script.
    world.Start(GetParam().skipArt);
    world.state.m_options.soundLevel = 0;
    world.AddLine("talk", "1", "captain", "Ahoy.", "mark one");
    world.AddLine("talk", "2", "mate", "Aye.", "mark two");
    world.Begin("conv talk show");
    world.Run(0.5f);
    // Inside the skip rect at zero offset.
    world.Click(300, 150);
    EXPECT_EQ(world.box->GetTextFade() == CDialogue::FadingOut, GetParam().fadesOut);
    world.Run(0.5f);
    EXPECT_EQ(world.box->IsActive(), !GetParam().fadesOut);
    EXPECT_EQ(world.loop.IsBusy(), !GetParam().fadesOut);
    // A skip runs no line script, so the case with the button expects no marks at all.
    EXPECT_EQ(world.Marks(), GetParam().marks);
}

INSTANTIATE_TEST_SUITE_P(Dialogue, DialogueSkip,
                         ::testing::Values(SkipCase{true, {}, true},
                                           SkipCase{false, {"private mark one"}, false}));

struct OffsetCase {
    int16_t x, y;
    RECT text, skip;
};

class DialogueOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(DialogueOffsets, TheRowsXAndYMoveTheTextTheButtonAndTheBar) {
    const OffsetCase& c = GetParam();
    DialogueWorld world;
    world.Start();
    // AddLine returns the row so the test can set its x and y offsets before the box starts.
    DialogueLine& line = world.AddLine("talk", "9", "captain", "Ahoy.");
    line.x = c.x;
    line.y = c.y;
    // Start is called directly, without a conv command, so the rects can be read before any time
    // passes.
    ASSERT_TRUE(world.box->Start("talk", true, 0));
    EXPECT_TRUE(SameRect(world.box->GetTextRect(), c.text)) << Describe(world.box->GetTextRect());
    EXPECT_TRUE(SameRect(world.box->GetSkipRect(), c.skip)) << Describe(world.box->GetSkipRect());
    world.Run(0.5f);
    world.device.Clear();
    world.box->Render();
    auto bar = world.LastDraw(kBar);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->X(), c.x);
    EXPECT_EQ(bar->Y(), c.y);
    auto skip = world.LastDraw(kSkip);
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->X(), c.skip.left);
    EXPECT_EQ(skip->Y(), c.skip.top);
    auto portrait = world.LastDraw(kCaptain);
    ASSERT_TRUE(portrait);
    // The portrait keeps its place at (0, 320) whatever the row's offset.
    EXPECT_EQ(portrait->X(), 0);
    EXPECT_EQ(portrait->Y(), 320);
    ASSERT_EQ(world.box->GetTextQueue().Items().size(), 1u);
    const TextItem& text = *world.box->GetTextQueue().Items()[0];
    // Talk-mode text style, unlike text mode's font 3 in white.
    EXPECT_EQ(text.font, 2);
    EXPECT_EQ(text.colour, 0xffc3a464u);
}

// Offsets add to every rect: {50, 46, 550, 146} moved by (200, 50) is {250, 96, 750, 196}, and the
// skip rect {250, 140, 350, 170} becomes {450, 190, 550, 220}.
INSTANTIATE_TEST_SUITE_P(Dialogue, DialogueOffsets,
                         ::testing::Values(OffsetCase{0, 0, {50, 46, 550, 146}, {250, 140, 350, 170}},
                                           OffsetCase{200, 50, {250, 96, 750, 196}, {450, 190, 550, 220}}));

// Only the second row has an offset, so the rects must be recomputed when the box switches lines,
// not only when it starts.
TEST(DialogueOffsets, ALineThatMovesTheBarMovesItsTextAndItsSkipButtonToo) {
    DialogueWorld world;
    world.Start();
    world.state.m_options.soundLevel = 0;
    world.AddLine("talk", "1", "captain", "Ahoy.");
    DialogueLine& moved = world.AddLine("talk", "2", "captain", "Over here.", "mark two");
    moved.x = 200;
    moved.y = 50;
    world.Begin("conv talk show");
    world.Run(0.5f);
    // (100, 100) is outside the zero-offset skip rect, so this click advances rather than skips.
    world.Click(100, 100);
    ASSERT_EQ(world.box->GetLineIndex(), 1);
    EXPECT_TRUE(SameRect(world.box->GetTextRect(), RECT{250, 96, 750, 196}))
        << Describe(world.box->GetTextRect());
    EXPECT_TRUE(SameRect(world.box->GetSkipRect(), RECT{450, 190, 550, 220}))
        << Describe(world.box->GetSkipRect());
    world.Run(0.5f);
    world.device.Clear();
    world.box->Render();
    auto skip = world.LastDraw(kSkip);
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->X(), 450);
    EXPECT_EQ(skip->Y(), 190);

    // A click on the button where it is drawn skips: the line's script does not run.
    world.Click(500, 200);
    EXPECT_EQ(world.box->GetTextFade(), CDialogue::FadingOut);
    world.Run(0.5f);
    EXPECT_FALSE(world.box->IsActive());
    EXPECT_TRUE(world.Marks().empty());
}

// Without "show 2" a talk line has no timer, so only its voice-over ends it.
TEST(DialogueVoiceOver, ATalkLineWithoutTimerWaitsForItsVoiceOverAndTheNextLinePlaysItsOwn) {
    DialogueWorld world;
    world.Start();
    world.AddLine("talk", "1", "captain", "Ahoy.");
    world.AddLine("talk", "2", "captain", "Keep watch.");
    world.AddLine("talk", "4", "mate", "No voice for me.");
    world.Begin("conv talk show");
    EXPECT_STREQ(world.box->GetVoiceOver(), "sounds\\VO\\talk_1.ogg");
    EXPECT_TRUE(Contains(world.EffectSounds(), "sounds\\VO\\talk_1.ogg"));
    // The line holds through 0.75 s and has changed by 2.0 s, the span in which its one second of
    // voice ends.
    world.Run(0.75f);
    EXPECT_EQ(world.box->GetLineIndex(), 0);
    world.Run(1.25f);
    ASSERT_EQ(world.box->GetLineIndex(), 1) << "the line goes when its second of voice ends";
    EXPECT_STREQ(world.box->GetVoiceOver(), "sounds\\VO\\talk_2.ogg");

    // A click leaves a line whose voice (three seconds of it) still plays, and stops it.
    world.Run(0.5f);
    world.Click(100, 100);
    ASSERT_EQ(world.box->GetLineIndex(), 2);
    // Leaving the line by a click stops its voice before it would have ended.
    EXPECT_FALSE(g_pAudioManager->IsPlaying("sounds\\VO\\talk_2.ogg"));
    EXPECT_STREQ(world.box->GetVoiceOver(), "") << "a file that cannot be played is no voice-over";
    world.Run(5.0f);
    EXPECT_EQ(world.box->GetLineIndex(), 2) << "without a voice-over the line waits for a click";
}

TEST(DialogueCaption, ACaptionFadesInAtItsStartAndOutAfterItsEndWithoutClicksOrReport) {
    DialogueWorld world;
    world.Start();
    // start and end are seconds on the caption's own clock; the line shows from 2.0 and goes after
    // 4.5.
    DialogueLine& line = world.AddLine("movie1", "1", "captain", "Land ho.", "mark caption");
    line.start = 2.0f;
    line.end = 4.5f;
    // Passing true makes a caption box; the global box pointer stays on the world's box.
    CDialogue caption(true);
    EXPECT_EQ(g_pDialogue, world.box.get()) << "a caption box is never the main one";
    ASSERT_TRUE(caption.Start("movie1", true, 0));
    EXPECT_TRUE(caption.IsCaptionMode());
    // The caption's text rect lies along the bottom edge, and it has no skip button.
    EXPECT_TRUE(SameRect(caption.GetTextRect(), RECT{271, 704, 1095, 768}));
    EXPECT_TRUE(IsRectEmpty(&caption.GetSkipRect()));
    EXPECT_TRUE(world.EffectSounds().empty()) << "no blip and no voice-over under a movie";
    EXPECT_EQ(caption.GetPortrait(), nullptr);

    // The caption box is updated by hand beside each world step, 0.25 s at a time.
    auto step = [&](int times) {
        for (int i = 0; i < times; ++i) {
            caption.Update(0.25f);
            world.Step(0.25f);
        }
    };
    // Eight steps bring the clock to 2.0 s, exactly the start: the box is fading in but queues no
    // text yet.
    step(8);
    world.device.Clear();
    caption.Render();
    EXPECT_EQ(caption.GetTextFade(), CDialogue::FadingIn);
    EXPECT_TRUE(caption.GetTextQueue().Items().empty()) << "nothing before the start second";
    // The ninth step is 0.25 s past the start, so the text is at 191, as in a talk line's first
    // quarter-second.
    step(1);
    world.device.Clear();
    caption.Render();
    ASSERT_EQ(caption.GetTextQueue().Items().size(), 1u);
    const TextItem& text = *caption.GetTextQueue().Items()[0];
    EXPECT_EQ(text.alpha, 191);
    EXPECT_EQ(text.font, 3);
    EXPECT_EQ(text.colour, 0xe0ffffffu);
    EXPECT_TRUE(world.device.Draws().empty() && world.Fills().empty())
        << "a caption draws nothing but its text";

    // The click at the clock's 2.5 s lands on the caption's text rect, yet captions take no
    // clicks.
    step(1);
    caption.OnClick(600, 730);
    step(8); // the clock stands at 4.5: not past the end yet
    EXPECT_EQ(caption.GetTextFade(), CDialogue::FadeShown);
    step(1);
    // 4.75 s is past the end, so the fade-out begins; two more steps pass its third of a second.
    EXPECT_EQ(caption.GetTextFade(), CDialogue::FadingOut);
    step(2);
    EXPECT_FALSE(caption.IsActive());
    // A caption sends no "conv" report, though its row's script still runs.
    EXPECT_FALSE(Contains(world.log.TakeReports(), "conv"));
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"private mark caption"});
}

struct PortraitCase {
    // health is set as a tag before the box starts.
    int16_t health; // -1: no such tag
    const char* character;
    const char* file;
};

class DialoguePortraits : public ::testing::TestWithParam<PortraitCase> {};

// The character name may hold one whole-number conversion, filled with the health tag divided by
// 15.
TEST_P(DialoguePortraits, AHealthNamePicksOnePortraitPerBandOfFifteenPoints) {
    DialogueWorld world;
    world.Start();
    if (GetParam().health >= 0)
        world.SetTag("health", GetParam().health);
    world.AddLine("talk", "9", GetParam().character, "Ahoy.");
    ASSERT_TRUE(world.box->Start("talk", true, 0));
    ASSERT_NE(world.box->GetPortrait(), nullptr);
    EXPECT_STREQ(world.box->GetPortrait()->GetName(), GetParam().file);
}

// Worked: 44 / 15 is 2 and 45 / 15 is 3; no tag gives 0; "%02d" with 2 gives "02"; a mixed-case
// name maps to the lower-case file.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, DialoguePortraits,
    ::testing::Values(PortraitCase{44, "captain_health%d", "scenes\\characters\\captain_health2.png"},
                      PortraitCase{45, "Captain_Health%d", "scenes\\characters\\captain_health3.png"},
                      PortraitCase{-1, "captain_health%d", "scenes\\characters\\captain_health0.png"},
                      PortraitCase{44, "captain_health%02d", "scenes\\characters\\captain_health02.png"},
                      // Only one whole-number conversion is ever formatted; anything else is a plain name.
                      PortraitCase{44, "captain_health%s", "scenes\\characters\\captain_health%s.png"},
                      PortraitCase{44, "health%d%d", "scenes\\characters\\health%d%d.png"},
                      PortraitCase{44, "captain", "scenes\\characters\\captain.png"}));

// Portraits are cached by picture, not by the name as written, and a picture that cannot load
// still gets a cache entry.
TEST(DialoguePortraitCache, OneSpritePerPictureAndAMissingPictureStillTakesItsPlace) {
    DialogueWorld world;
    world.Start();
    world.state.m_options.soundLevel = 0;
    world.AddLine("talk", "1", "captain", "One.");
    world.AddLine("talk", "2", "CAPTAIN", "Two.");
    world.AddLine("talk", "3", "ghost", "Three.");
    world.Begin("conv talk show");
    CObjSprite* first = world.box->GetPortrait();
    world.Run(0.5f);
    world.Click(100, 100);
    // "CAPTAIN" reuses the captain's sprite: the same pointer.
    EXPECT_EQ(world.box->GetPortrait(), first);
    world.Run(0.5f);
    world.Click(100, 100);
    // Two entries, the captain and the ghost, though the ghost's picture is missing.
    EXPECT_EQ(world.box->GetCachedPortraitCount(), 2u);
    world.Run(0.5f);
    world.device.Clear();
    world.box->Render();
    // The missing picture draws nothing: only the bar and the skip button remain.
    EXPECT_EQ(world.device.DrawnTextures(), (std::vector<std::string>{kBar, kSkip}));
}

// "rand 3" appends a number from 1 to 3 to the id, drawn from the seeded generator.
TEST(DialogueRand, RandPicksOneOfTheNumberedConversationsFromTheSeededGenerator) {
    DialogueWorld world;
    world.Start();
    world.state.m_options.soundLevel = 0;
    for (const char* id : {"greet1", "greet2", "greet3"})
        world.AddLine(id, "1", "captain", id);
    std::vector<std::string> seen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The seed is set, one number drawn to predict the choice, then the seed is set again so
        // Begin draws the same number; a draw of 7, for example, gives 7 % 3 + 1 = 2 and "greet2".
        SeedRandom(seed);
        const std::string expected = "greet" + std::to_string(RandomNext() % 3 + 1);
        SeedRandom(seed);
        world.loop.ClearEvents();
        world.Begin("conv greet rand 3");
        ASSERT_NE(world.box->GetCurrentLine(), nullptr);
        // Each row's text is its conversation id, so the text names the conversation that was
        // picked.
        EXPECT_EQ(world.box->GetCurrentLine()->text, expected);
        EXPECT_FALSE(world.box->IsTalkMode());
        seen.push_back(expected);
    }
    // Twelve seeds must between them reach all three conversations.
    for (const char* id : {"greet1", "greet2", "greet3"})
        EXPECT_TRUE(Contains(seen, id)) << id;

    world.loop.ClearEvents();
    // "show" before "rand" still selects talk mode.
    world.Begin("conv greet show rand 3");
    EXPECT_TRUE(world.box->IsTalkMode());
}

TEST(DialogueUnknown, AnUnknownIdShowsNothingAndTheCommandCompletesAtOnce) {
    DialogueWorld world;
    world.Start();
    world.AddLine("talk", "1", "captain", "Ahoy.");
    world.Begin("conv nobody");
    EXPECT_FALSE(world.box->IsActive());
    EXPECT_FALSE(world.loop.IsBusy());

    // An unknown id while a conversation is up leaves that one as it is.
    world.Begin("conv talk");
    world.Run(0.5f);
    // Start reports false for an id with no rows and leaves the current conversation, its line and
    // its fade untouched.
    EXPECT_FALSE(world.box->Start("nobody", true, 0));
    EXPECT_EQ(world.box->GetCurrentLine()->text, "Ahoy.");
    EXPECT_EQ(world.box->GetTextFade(), CDialogue::FadeShown);
}

TEST(DialogueRestart, AConversationStartedOverAnotherStopsItsVoiceOver) {
    DialogueWorld world;
    world.Start();
    world.AddLine("talk", "1", "captain", "Ahoy.");
    world.AddLine("intro", "1", "", "Narration.");
    ASSERT_TRUE(world.box->Start("talk", true, 0));
    ASSERT_TRUE(g_pAudioManager->IsPlaying("sounds\\VO\\talk_1.ogg"));
    // Starting over a running conversation stops the old voice and plays the new line's own.
    ASSERT_TRUE(world.box->Start("intro", false, 0));
    EXPECT_FALSE(g_pAudioManager->IsPlaying("sounds\\VO\\talk_1.ogg"));
    EXPECT_STREQ(world.box->GetVoiceOver(), "sounds\\VO\\intro_1.ogg");
}

TEST(DialogueLineScripts, LineScriptsRunOnTheBoxsOwnInterpreterAndOutliveTheConversation) {
    DialogueWorld world;
    world.Start();
    // The row's script waits a second before its mark, so it outlives the box.
    world.AddLine("note", "1", "", "Wait for it.", "wait 1, mark late");
    world.Begin("conv note, mark after");
    world.Run(0.5f);
    world.Click(20, 700);
    world.Run(0.5f);
    EXPECT_FALSE(world.box->IsActive());
    EXPECT_TRUE(world.box->HasLineScripts()) << "its wait still runs";
    // The main queue went on to its own mark as soon as the box closed, while the line's
    // interpreter still waits.
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"mark after"}) << "the main queue went on";
    world.Run(0.75f);
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"mark after"});
    world.Step(0.25f);
    // The late mark arrives on the step after Run(0.75f); the box then drops its idle interpreter.
    EXPECT_EQ(world.Marks(), (std::vector<std::string>{"mark after", "private mark late"}));
    EXPECT_FALSE(world.box->HasLineScripts()) << "deleted once idle";
}

// A line's script may run a conversation or a tip of its own. The box's interpreter that ran it hears
// when that ends, goes on with the script, and runs the scripts of later lines. The main interpreter's
// conversation is over once the line's replaces it; it waits on, so the clicks reach the boxes.
TEST(DialogueLineScripts, ALineScriptsConversationOrTipReportsToTheLinesInterpreter) {
    DialogueWorld world;
    world.Start();
    world.AddLine("note", "1", "", "A voice calls.",
                  "conv aside, mark after_aside, tutorial hint, mark after_tip");
    world.AddLine("aside", "1", "", "Over here!");
    world.AddLine("later", "1", "", "Much later.", "mark later");
    world.AddPage("hint", 100, 100, "Follow the voice");
    // The main script waits 6 s after its conversation, long enough for the aside and the tip to
    // play out.
    world.Begin("conv note, wait 6, mark main");
    world.Run(0.5f);
    world.Click(20, 700); // the note is left: its script starts the aside
    world.Run(0.75f);
    ASSERT_TRUE(world.box->IsActive());
    ASSERT_STREQ(world.box->GetCurrentLine()->conversationId, "aside");
    EXPECT_TRUE(world.loop.IsCurrentCommand("wait")) << "the main interpreter's conversation was replaced";

    world.Click(20, 700); // the aside ends
    world.Run(1.0f);
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"private mark after_aside"});
    ASSERT_TRUE(world.tutorial->IsActive());
    world.Run(0.5f);
    world.Click(300, 200); // on the text of the tip's only page: it fades out and reports
    world.Run(1.0f);
    EXPECT_EQ(world.Marks(),
              (std::vector<std::string>{"private mark after_aside", "private mark after_tip"}));
    EXPECT_FALSE(world.box->HasLineScripts()) << "idle again: deleted";

    // Run(4.0f) lets the main wait end; "conv later" then shows that a later conversation's line
    // script runs on a fresh interpreter.
    world.Run(4.0f);
    ASSERT_EQ(world.Marks().back(), "mark main");
    world.Begin("conv later");
    world.Run(0.5f);
    world.Click(20, 700);
    world.Run(0.75f);
    EXPECT_EQ(world.Marks().back(), "private mark later");
}

// A new conversation replaces the line interpreter of the old one that still waits: its scripts go, and the
// new lines' scripts run when their lines are left.
TEST(DialogueLineScripts, ANewConversationReplacesTheOldLinesStillBusyInterpreter) {
    DialogueWorld world;
    world.Start();
    // A ten-second wait keeps the first line's interpreter busy when the next conversation begins.
    world.AddLine("note", "1", "", "Wait for it.", "wait 10, mark late");
    world.AddLine("next", "1", "", "Next.", "mark next");
    world.Begin("conv note");
    world.Run(0.5f);
    world.Click(20, 700);
    world.Run(0.5f);
    ASSERT_TRUE(world.box->HasLineScripts()) << "its wait still runs";
    world.Begin("conv next");
    world.Run(0.5f);
    world.Click(20, 700);
    world.Run(0.5f);
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"private mark next"});
    // Ten more seconds would have ended the old wait; no "late" mark shows it was dropped.
    world.Run(10.0f);
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"private mark next"})
        << "the old line's script is gone";
}

// A line that plays an animation without waiting ("playa") leaves the animation holding the box's own
// interpreter, which the box deletes once the conversation is over and the interpreter idle. The
// animation's end then tells nobody: not the freed interpreter, nor a new one made since.
TEST(DialogueLineScripts, AnAnimationPlayedByALineOutlivesTheLinesInterpreter) {
    DialogueWorld world;
    world.Start();
    // The world uses this local scene, so the global pointer is cleared before it goes out of
    // scope at the end.
    CScene room; // the verbs act on objects of the current scene
    room.Load(nullptr);
    g_pCurrentScene = &room;
    CObjAnim* anims[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Two one-loop animations: the fire is played by the line, the lamp by a separate loop, to
        // show one's end does not reach the other's waiter.
        anims[i] = static_cast<CObjAnim*>(room.GetObjects()->CreateObject(ObjTag::Anim));
        std::snprintf(anims[i]->m_szName, CObj::kNameSize, "%s", i == 0 ? "fire" : "lamp");
        anims[i]->m_nLoops = 1;
        anims[i]->Show();
    }
    CObjAnim& fire = *anims[0];
    world.AddLine("note", "1", "", "The fire catches.", "playa fire");
    world.Begin("conv note");
    world.Run(0.5f);
    world.Click(20, 700); // the line is left: its script runs
    world.Run(0.5f);
    ASSERT_FALSE(world.box->IsActive());
    ASSERT_FALSE(world.box->HasLineScripts()) << "idle and the conversation over: deleted";
    EXPECT_EQ(fire.m_pTweenLoop, nullptr) << "the deleted interpreter is forgotten";

    // A second event loop that waits on the lamp's play command.
    CEventLoop other; // waits for the lamp's play
    other.RunScript("play lamp", nullptr);
    other.Update(0);
    ASSERT_TRUE(other.IsCurrentCommand("play"));
    // At most ten 0.1 s updates, stopping once the fire has finished.
    for (int i = 0; i < 10 && fire.GetState() != CObjAnim::Finished; ++i)
        fire.Update(0.1f);
    EXPECT_EQ(fire.GetState(), CObjAnim::Finished);
    EXPECT_TRUE(other.IsCurrentCommand("play")) << "the fire's end is not the lamp's";
    g_pCurrentScene = nullptr;
}

TEST(DialogueNodeRows, ClearingTheNodeEndsEveryConversationAndTipThatHoldsItsRows) {
    DialogueWorld world;
    world.Start();
    world.AddLine("talk", "1", "captain", "Ahoy.");
    world.AddLine("talk", "2", "mate", "Aye.");
    // An end of 10 s keeps the caption up through the whole test.
    world.AddLine("movie1", "1", "captain", "Land ho.").end = 10.0f;
    CDialogue caption(true);
    ASSERT_TRUE(caption.Start("movie1", true, 0));
    world.Begin("conv talk show");
    world.Run(0.5f);
    world.Click(100, 100); // a cross-fade: the previous row is held as well
    // Clearing the node frees every row, including those held by the caption and by the
    // cross-fade.
    world.node.ClearNode();

    EXPECT_FALSE(world.box->IsActive());
    EXPECT_FALSE(caption.IsActive());
    EXPECT_EQ(world.box->GetCurrentLine(), nullptr);
    EXPECT_FALSE(world.loop.IsBusy()) << "the conv command does not wait for rows that are gone";
    EXPECT_STREQ(world.box->GetVoiceOver(), "");

    // Drawing and updating afterwards touch no freed row.
    world.device.Clear();
    world.box->Render();
    caption.Render();
    caption.Update(0.25f);
    world.Run(0.5f);
    // Afterwards nothing reaches the device.
    EXPECT_TRUE(world.device.calls.empty());
}

} // namespace

// A conversation or a tip that a line's script starts reports to that line's interpreter, so the main
// interpreter may be idle while it shows (its own conversation was replaced): the box and the tip still
// take the player's clicks, and the line's script goes on when they end.
TEST(DialogueLineScripts, WhatALineScriptStartsTakesClicksWhileTheMainInterpreterIsIdle) {
    // Unlike the similar test above, the main script has nothing after its conv command, so the
    // main interpreter goes idle once the aside replaces the note.
    DialogueWorld world;
    world.Start();
    world.AddLine("note", "1", "", "A voice calls.",
                  "conv aside, mark after_aside, tutorial hint, mark after_tip");
    world.AddLine("aside", "1", "", "Over here!");
    world.AddPage("hint", 100, 100, "Follow the voice");
    world.Begin("conv note");
    world.Run(0.5f);
    world.Click(20, 700); // the note is left: its script starts the aside, which replaces it
    world.Run(0.75f);
    ASSERT_TRUE(world.box->IsActive());
    ASSERT_STREQ(world.box->GetCurrentLine()->conversationId, "aside");
    // The box must still take clicks though no main command waits on it.
    ASSERT_FALSE(world.loop.IsBusy()) << "the main interpreter's conversation has ended";

    world.Click(20, 700);
    world.Run(1.0f);
    EXPECT_FALSE(world.box->IsActive()) << "the aside ends at the click";
    ASSERT_EQ(world.Marks(), std::vector<std::string>{"private mark after_aside"});
    ASSERT_TRUE(world.tutorial->IsActive());
    world.Run(0.5f);
    // (300, 200) lies on the text of the tip's page placed at (100, 100).
    world.Click(300, 200); // on the tip's text
    world.Run(1.0f);
    EXPECT_FALSE(world.tutorial->IsActive());
    EXPECT_EQ(world.Marks(),
              (std::vector<std::string>{"private mark after_aside", "private mark after_tip"}));
}
