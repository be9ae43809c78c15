#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/CommandRecord.h"
#include "core/EventLoop.h"
#include "scene/ConceptFrame.h"
#include "scene/ObjConcept.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"
#include "support/RecordingDevice.h"

namespace {

using Flags = CObjConcept::Flags;

// A keyframe showing "kf\<letter>.png" with its offset x and segment duration.
KeyframeRecord Key(char letter, float offsetX, float duration = 1.0f, const char* script = nullptr) {
    KeyframeRecord key;
    key.record.name = std::string("kf\\") + letter + ".png";
    key.record.offsetX = offsetX;
    if (script)
        key.record.action = script;
    key.frame.duration = duration;
    return key;
}

// Keyframe objects read from records, over fake images a to e, with a main interpreter. "note" is no verb
// of the game: the interpreters' log shows which ones ran and on which interpreter.
class KeyframeTest : public ::testing::Test {
protected:
    KeyframeTest() {
        for (char letter : std::string("abcde"))
            textures.Add(std::string("kf\\") + letter + ".png", 10, 10);
    }
    std::vector<std::string> Notes() const { return log.Started({"note"}); }

    std::unique_ptr<CObjConcept> Read(const ConceptChunk& chunk, ObjectRecord base = {}) {
        base.x = 100;
        base.y = 50;
        MemoryStream stream(ObjectWriter::Concept(base, chunk));
        stream->position = 4; // after the type tag
        auto object = std::make_unique<CObjConcept>();
        object->Read(stream);
        object->Show();
        return object;
    }

    // The letter of the current keyframe's image.
    static char Current(const CObjConcept& object) {
        return object.GetCurrentKey() < 0 ? '-' : object.Keys()[size_t(object.GetCurrentKey())]->GetName()[3];
    }
    static char Next(const CObjConcept& object) {
        return object.GetNextKey() < 0 ? '-' : object.Keys()[size_t(object.GetNextKey())]->GetName()[3];
    }
    static CConceptFrame& KeyAt(const CObjConcept& object, int index) {
        return *object.Keys()[size_t(index)];
    }

    // Runs updates of step seconds and returns the current keyframe's letter each time it changes.
    static std::string Sequence(CObjConcept& object, int updates, float step) {
        std::string letters(1, Current(object));
        for (int i = 0; i < updates; ++i) {
            object.Update(step);
            if (Current(object) != letters.back())
                letters += Current(object);
        }
        return letters;
    }

    FakeTextures textures;
    RecordingDevice device;
    InterpreterLog log;
    CEventLoop mainLoop;
};

} // namespace

TEST_F(KeyframeTest, TwoKeysEaseTowardEachOtherEndlessly) {
    ConceptChunk chunk;
    chunk.timeScale = 2.0f;
    chunk.keys = {Key('a', 0), Key('b', 100)};
    chunk.keys[1].record.offsetY = -40;
    chunk.keys[1].sprite.rotZ = 1.0f; // the sprite chunk's angle is the one read
    chunk.keys[1].record.scaleX = 3.0f;
    chunk.keys[1].record.scaleY = 3.0f;
    chunk.keys[1].record.tintR = 0.0f;
    chunk.keys[1].record.tintG = 0.5f;
    chunk.keys[1].record.tintA = 0.5f;
    auto object = Read(chunk);
    CConceptFrame& a = KeyAt(*object, 0);

    object->Update(0.5f);
    object->Update(0.5f); // halfway through a segment of 1.0 x 2.0 s
    EXPECT_EQ(Current(*object), 'a');
    EXPECT_NEAR(a.m_vOffset.x, 50, 1e-3);
    EXPECT_NEAR(a.m_vOffset.y, -20, 1e-3);
    EXPECT_NEAR(a.m_vRot[0].z, 0.5, 1e-4);
    EXPECT_NEAR(a.m_vScale[0].x, 2, 1e-4);
    EXPECT_NEAR(a.m_vScale[0].y, 2, 1e-4);
    EXPECT_NEAR(a.m_material.diffuse.r, 0.5, 1e-4);
    EXPECT_NEAR(a.m_material.diffuse.g, 0.75, 1e-4);
    EXPECT_NEAR(a.m_material.diffuse.b, 1.0, 1e-4);
    EXPECT_NEAR(a.m_material.diffuse.a, 0.75, 1e-4);
    // The keyframes stand where the object is.
    EXPECT_EQ(a.m_vPos.x, 100);
    EXPECT_EQ(KeyAt(*object, 1).m_vPos.y, 50);

    object->Update(1.5f); // 2.5 s: b eases back toward a
    EXPECT_EQ(Current(*object), 'b');
    EXPECT_NEAR(KeyAt(*object, 1).m_vOffset.x, 75, 1e-3);
    EXPECT_EQ(Sequence(*object, 16, 0.5f), "babab"); // changes at 4, 6, 8 and 10 s
    EXPECT_TRUE(object->IsRunning());
}

// The keyframe's easing settings shape its segment: a quarter of the way through.
TEST_F(KeyframeTest, EasingOfTheCurrentKeyframe) {
    struct Case {
        int16_t easeIn, easeOut;
        float power, offset;
    } cases[] = {{0, 0, 2, 25}, {1, 0, 2, 6.25f}, {0, 1, 2, 43.75f}, {1, 1, 2, 15.625f}, {1, 0, 0, 25}};
    for (const Case& c : cases) {
        ConceptChunk chunk;
        chunk.keys = {Key('a', 0, 2.0f), Key('b', 100)};
        chunk.keys[0].frame.easeIn = c.easeIn;
        chunk.keys[0].frame.easeOut = c.easeOut;
        chunk.keys[0].frame.easePower = c.power;
        auto object = Read(chunk);
        object->Update(0.5f);
        EXPECT_NEAR(KeyAt(*object, 0).m_vOffset.x, c.offset, 1e-3) << c.easeIn << c.easeOut << c.power;
    }
}

TEST_F(KeyframeTest, BackAndForthRepeatsCountAtBothEnds) {
    ConceptChunk chunk;
    chunk.flags = Flags::BackAndForth;
    chunk.repeats = 1;
    chunk.keys = {Key('a', 10, 0.5f), Key('b', 60, 0.5f), Key('c', 90, 0.5f)};
    auto object = Read(chunk);
    EXPECT_EQ(object->GetRepeatCount(), 2);
    EXPECT_EQ(Sequence(*object, 20, 0.25f), "abcba");
    EXPECT_FALSE(object->IsRunning());
    EXPECT_EQ(object->GetCyclesDone(), 2);
    // Stopped on a with a's own values back, and shown.
    EXPECT_EQ(KeyAt(*object, 0).m_vOffset.x, 10);
    EXPECT_TRUE(object->IsVisible());
    object->Update(1.0f);
    EXPECT_EQ(Current(*object), 'a');
}

TEST_F(KeyframeTest, HideWhenDone) {
    struct Case {
        const char* what;
        uint32_t flags;
        int16_t repeats;
        int updatesToHide; // of 0.25 s; segments of 0.5 s
    } cases[] = {
        {"one forward cycle of two keys", Flags::HideWhenDone, 1, 2},
        {"one back-and-forth cycle of three keys", Flags::HideWhenDone | Flags::BackAndForth, 1, 8},
        {"endless: one segment", Flags::HideWhenDone, 0, 2},
    };
    for (const Case& c : cases) {
        ConceptChunk chunk;
        chunk.flags = c.flags;
        chunk.repeats = c.repeats;
        chunk.keys = {Key('a', 0, 0.5f), Key('b', 10, 0.5f), Key('c', 20, 0.5f)};
        if (!(c.flags & Flags::BackAndForth) && c.repeats > 0)
            chunk.keys.pop_back();
        auto object = Read(chunk);
        for (int i = 0; i < c.updatesToHide - 1; ++i)
            object->Update(0.25f);
        EXPECT_TRUE(object->IsVisible()) << c.what;
        object->Update(0.25f);
        EXPECT_FALSE(object->IsVisible()) << c.what;
    }
}

// The hold delays the first segment and each return from the last keyframe to the first.
TEST_F(KeyframeTest, HoldWaitsAtTheStartAndAtTheLastKeyframe) {
    ConceptChunk chunk;
    chunk.flags = Flags::Hold;
    chunk.hold = 5;
    chunk.keys = {Key('a', 0), Key('b', 100)};
    auto object = Read(chunk);
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds - 1e-3f; t += 0.5f)
            object->Update(0.5f);
    };
    run(4.5f);
    EXPECT_EQ(Current(*object), 'a');
    EXPECT_EQ(object->GetElapsed(), 0.0f);
    run(1.0f); // 5.5 s
    EXPECT_EQ(Current(*object), 'a');
    EXPECT_GT(object->GetElapsed(), 0.3f);
    run(1.5f); // 7 s: b has become current and holds
    EXPECT_EQ(Current(*object), 'b');
    float heldAt = object->GetElapsed();
    EXPECT_LT(heldAt, 0.2f);
    run(3.5f); // 10.5 s
    EXPECT_EQ(Current(*object), 'b');
    EXPECT_EQ(object->GetElapsed(), heldAt);
    run(1.0f); // 11.5 s: on its way back to a
    EXPECT_EQ(Current(*object), 'b');
    EXPECT_GT(object->GetElapsed(), heldAt + 0.2f);
    run(1.0f); // 12.5 s: no hold at the first keyframe
    EXPECT_EQ(Current(*object), 'a');
    float movingAt = object->GetElapsed();
    run(0.5f);
    EXPECT_NEAR(object->GetElapsed(), movingAt + 0.5f, 1e-4);
}

TEST_F(KeyframeTest, CrossFadeDrawsBothImagesInOnePlace) {
    ConceptChunk chunk;
    chunk.keys = {Key('a', 10), Key('b', 50)};
    chunk.keys[0].frame.crossFade = 1;
    chunk.keys[1].record.tintA = 0.6f;
    auto object = Read(chunk);
    object->Update(0.5f);
    CConceptFrame& a = KeyAt(*object, 0);
    CConceptFrame& b = KeyAt(*object, 1);
    EXPECT_NEAR(a.m_vOffset.x, 30, 1e-3);
    EXPECT_NEAR(b.m_vOffset.x, 30, 1e-3);
    EXPECT_NEAR(a.m_material.diffuse.a, 0.5f, 1e-4);
    EXPECT_NEAR(b.m_material.diffuse.a, 0.3f, 1e-4);

    object->Render();
    std::vector<DrawCall> draws = device.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, "kf\\a.png");
    EXPECT_EQ(draws[1].texture, "kf\\b.png");
    EXPECT_EQ(draws[0].Alpha(), 127);
    EXPECT_EQ(draws[1].Alpha(), 76);
    EXPECT_NEAR(draws[0].X(), 130, 1e-3);
    EXPECT_NEAR(draws[1].X(), 130, 1e-3);

    // The object's own alpha fades what it shows, and leaves the keyframes' values alone.
    device.Clear();
    object->m_nAlpha = 51;
    object->Render();
    EXPECT_EQ(device.Draws()[0].Alpha(), 25);
    EXPECT_NEAR(a.m_material.diffuse.a, 0.5f, 1e-4);

    // At the segment end a is whole again and only b is drawn.
    object->m_nAlpha = 255;
    object->Update(0.6f);
    EXPECT_EQ(Current(*object), 'b');
    EXPECT_EQ(a.m_material.diffuse.a, 1.0f);
    device.Clear();
    object->Render();
    EXPECT_EQ(device.DrawnTextures(), std::vector<std::string>{"kf\\b.png"});
}

// Keyframe scripts run on the object's own interpreter: the first one at the first visible update,
// then each time its keyframe becomes current, also while the object is hidden.
TEST_F(KeyframeTest, KeyframeScriptsRunOnThePrivateInterpreter) {
    ConceptChunk chunk;
    chunk.keys = {Key('a', 0, 0.5f, "note a"), Key('b', 0, 0.5f, "note b"), Key('c', 0, 0.5f)};
    auto object = Read(chunk);
    EXPECT_EQ(object->GetKeyInterpreter(), nullptr);
    object->Update(0.25f);
    ASSERT_NE(object->GetKeyInterpreter(), nullptr);
    EXPECT_TRUE(Notes().empty()); // queued; it starts at the interpreter's next update
    object->Update(0.25f);        // b becomes current
    object->Update(0.25f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"private note a", "private note b"}));
    object->Update(1.0f); // c (no script), then a
    object->Update(0.25f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"private note a", "private note b", "private note a"}));
    EXPECT_FALSE(mainLoop.IsBusy());

    // Hidden: the keys stand still and nothing is drawn, but a queued script still runs.
    object->Update(0.25f); // b becomes current and queues its script
    ASSERT_EQ(Current(*object), 'b');
    object->Hide();
    object->m_vPos.x = 300;
    object->Update(0.25f);
    object->Update(5.0f);
    EXPECT_EQ(Current(*object), 'b');
    EXPECT_EQ(Notes().back(), "private note b");
    EXPECT_EQ(KeyAt(*object, 2).m_vPos.x, 300); // the keys follow the object
    object->Render();
    EXPECT_TRUE(device.Draws().empty());
}

// A keyframe script that moves another object leaves that object holding the keyframe object's own
// interpreter, which goes with the keyframe object. The move's end then tells nobody: not the freed
// interpreter, nor a new one made since.
TEST_F(KeyframeTest, AMoveStartedByAKeyframeScriptOutlivesTheKeyframeObject) {
    CScene room; // the verbs act on objects of the current scene
    room.Load(nullptr);
    g_pCurrentScene = &room;
    CObj* door = room.GetObjects()->CreateObject(ObjTag::Sprite);
    std::snprintf(door->m_szName, CObj::kNameSize, "door");
    CObj* lamp = room.GetObjects()->CreateObject(ObjTag::Sprite);
    std::snprintf(lamp->m_szName, CObj::kNameSize, "lamp");
    ConceptChunk chunk;
    chunk.keys = {Key('a', 0, 10.0f, "move door 10 20 1")};
    auto object = Read(chunk);
    object->Update(0.25f); // the script is queued
    object->Update(0.25f); // and starts
    ASSERT_TRUE(door->m_bMoveActive);
    ASSERT_EQ(door->m_pTweenLoop, object->GetKeyInterpreter());
    object.reset();
    EXPECT_EQ(door->m_pTweenLoop, nullptr) << "the deleted interpreter is forgotten";

    CEventLoop other; // waits for the lamp's move
    other.RunScript("move lamp 5 5 10", nullptr);
    other.Update(0);
    ASSERT_TRUE(other.IsCurrentCommand("move"));
    door->Update(2.0f);
    EXPECT_FLOAT_EQ(door->m_vPos.x, 10);
    EXPECT_TRUE(other.IsCurrentCommand("move")) << "the door's arrival is not the lamp's";
    g_pCurrentScene = nullptr;
}

TEST_F(KeyframeTest, FrameTimeIsCutIntoSteps) {
    // A hold of 0.15 s takes two steps of 0.1 s out of 0.25 s; only the last 0.05 s moves the keys.
    ConceptChunk chunk;
    chunk.flags = Flags::Hold;
    chunk.hold = 0.15f;
    chunk.keys = {Key('a', 0), Key('b', 100)};
    auto held = Read(chunk);
    held->Update(0.25f);
    EXPECT_NEAR(held->GetElapsed(), 0.05f, 1e-4);

    // Each step ends at most one segment.
    chunk = ConceptChunk{};
    chunk.keys = {Key('a', 0, 0.001f), Key('b', 0, 0.001f), Key('c', 0, 0.001f), Key('d', 0, 0.001f),
                  Key('e', 0, 0.001f)};
    struct Case {
        float frame;
        char current;
    } cases[] = {{0.25f, 'd'}, {0.1f, 'b'}, {0.05f, 'b'}, {10.0f, 'a'}, {12.0f, 'a'}, {-1.0f, 'a'}};
    for (const Case& c : cases) {
        auto object = Read(chunk);
        object->Update(c.frame);
        EXPECT_EQ(Current(*object), c.current) << c.frame;
    }
}

TEST_F(KeyframeTest, StartKeyAndStartingStopped) {
    struct Case {
        int16_t startKey;
        char current, next;
    } cases[] = {{0, 'a', 'b'}, {1, 'b', 'c'}, {2, 'c', 'a'}, {3, 'a', 'b'}, {9, 'a', 'b'}, {-2, 'a', 'b'}};
    for (const Case& c : cases) {
        ConceptChunk chunk;
        chunk.startKey = c.startKey;
        chunk.keys = {Key('a', 1), Key('b', 2), Key('c', 3)};
        chunk.keys[size_t(c.current - 'a')].record.rotZ = 0.25f;
        auto object = Read(chunk);
        EXPECT_EQ(Current(*object), c.current) << c.startKey;
        EXPECT_EQ(Next(*object), c.next) << c.startKey;
        // The object takes the current keyframe's offset and angle, and never takes the cursor.
        EXPECT_EQ(object->m_vOffset.x, float(c.current - 'a' + 1)) << c.startKey;
        EXPECT_EQ(object->m_vRot[0].z, 0.25f) << c.startKey;
        EXPECT_EQ(object->m_bNotPickable, 1);
    }

    ConceptChunk chunk;
    chunk.flags = Flags::StartStopped;
    chunk.startKey = 1;
    chunk.keys = {Key('a', 0), Key('b', 0), Key('c', 0)};
    auto object = Read(chunk);
    EXPECT_FALSE(object->IsRunning());
    object->Update(3.0f);
    EXPECT_EQ(Current(*object), 'b');
    EXPECT_EQ(object->GetElapsed(), 0.0f);
    // A click (only a script could send one) starts it from the first keyframe.
    object->OnClick();
    EXPECT_TRUE(object->IsRunning());
    EXPECT_EQ(Current(*object), 'a');
    EXPECT_EQ(Next(*object), 'b');
}

TEST_F(KeyframeTest, ReadingKeyframeRecords) {
    // The keyframe chunk's fields by its count; a keyframe's own tag is not looked at, and a sprite
    // chunk that stops early leaves the keyframe chunk's bytes to it.
    struct Case {
        int16_t count;
        float duration;
        uint8_t tween, crossFade;
        float power;
        uint8_t easeIn, easeOut;
    } cases[] = {
        {1, 2.5f, 1, 0, 0, 0, 0}, {3, 2.5f, 0, 1, 0, 0, 0}, {5, 2.5f, 0, 1, 3, 1, 0},
        {0, 2.5f, 0, 1, 3, 1, 1}, {8, 2.5f, 0, 1, 3, 1, 1},
    };
    for (const Case& c : cases) {
        KeyframeRecord key = Key('a', 0);
        key.tag = ByteWriter::Tag("XXXX");
        key.sprite.count = 2;
        key.frame = FrameChunk{c.count, 2.5f, 0x300, 0x101, 3.0f, 1, 1};
        ConceptChunk chunk;
        chunk.keys = {key, Key('b', 0)};
        auto object = Read(chunk);
        ASSERT_EQ(object->Keys().size(), 2u) << c.count;
        const CConceptFrame& a = KeyAt(*object, 0);
        EXPECT_EQ(a.m_fDuration, c.duration) << c.count;
        EXPECT_EQ(a.m_bTweenToNext, c.tween) << c.count;
        EXPECT_EQ(a.m_bCrossFade, c.crossFade) << c.count;
        EXPECT_EQ(a.m_fKeyEasePower, c.power) << c.count;
        EXPECT_EQ(a.m_bKeyEaseIn, c.easeIn) << c.count;
        EXPECT_EQ(a.m_bKeyEaseOut, c.easeOut) << c.count;
        EXPECT_EQ(a.GetTag(), ByteWriter::Tag("CNFR"));
        EXPECT_NE(a.GetTexture(), nullptr);
        EXPECT_TRUE(KeyAt(*object, 1).IsVisible());
    }

    // Without the key list: no keyframes, nothing moves or draws.
    ConceptChunk noKeys;
    noKeys.count = 8;
    noKeys.keys = {Key('a', 0)};
    auto empty = Read(noKeys);
    EXPECT_TRUE(empty->Keys().empty());
    empty->Update(0.5f);
    empty->Render();
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_FALSE(empty->HitTestImage(105, 55, false, true));

    // A key list cut short keeps the keyframes that are there.
    ConceptChunk three;
    three.keys = {Key('a', 0), Key('b', 0), Key('c', 0)};
    ByteWriter record;
    ObjectWriter::Common(record, ObjectRecord{});
    ObjectWriter::Concept(record, three);
    std::vector<uint8_t> bytes = record.Data();
    bytes.resize(bytes.size() - 2);
    MemoryStream cut(bytes);
    CObjConcept truncated;
    truncated.Read(cut);
    EXPECT_EQ(truncated.Keys().size(), 3u);

    // A data-only read takes no images.
    g_bDataOnlyLoad = true;
    auto dataOnly = Read(three);
    g_bDataOnlyLoad = false;
    ASSERT_EQ(dataOnly->Keys().size(), 3u);
    for (const CConceptFrame* key : dataOnly->Keys())
        EXPECT_EQ(key->GetTexture(), nullptr);
}

TEST_F(KeyframeTest, HitTestIsTheCurrentKeyframes) {
    ConceptChunk chunk;
    chunk.keys = {Key('a', 0), Key('b', 0)};
    auto object = Read(chunk);
    EXPECT_TRUE(object->HitTestImage(105, 55, false, true));
    EXPECT_FALSE(object->HitTestImage(95, 55, false, true));
}
