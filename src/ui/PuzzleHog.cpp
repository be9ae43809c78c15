/*
 * A hidden-object puzzle. At Init it restores this puzzle number's saved list of items to find, or
 * draws a new one from the scene's visible items after reserving random positions for items marked
 * always listed. A list position holds one item, or a group of up to kMaxGroupMembers items
 * sharing a label with one found bit each in m_Found. m_List and m_Found go to the state, and the
 * profile is saved as finds happen. A click either finds an entry or counts a miss. Enough misses
 * within the window start the inventory's penalty, and while it runs, clicks and drags do nothing.
 * A dragged object follows the mouse, and a script moves it back and then sends "enddrag".
 */
#include "ui/PuzzleHog.h"

#include "core/EventLoop.h"
#include "core/Random.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/ObjItem.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const char kMissSound[] = "sounds\\hog_miss.ogg";
const char kPenaltySound[] = "sounds\\demon_short.ogg";

void PlaySound(const char* name) {
    if (g_pAudioManager)
        g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}

bool Contains(const char* text, const char* part) {
    return text && part && strcasestr(text, part) != nullptr;
}

// The tag is tested first, so an object tagged otherwise is never cast.
CObjItem* AsItem(CObj* object) {
    return object && object->GetTag() == ObjTag::Item ? dynamic_cast<CObjItem*>(object) : nullptr;
}

// Items without a label cannot be joined with others, so they count as single.
bool IsGroupItem(CObj* object) {
    const CObjItem* item = AsItem(object);
    return item && item->m_nMultiPart != 0 && item->GetDefaultLabel();
}

bool SameLabel(CObj* a, CObj* b) {
    return a->GetDefaultLabel() && b->GetDefaultLabel() &&
           strcasecmp(a->GetDefaultLabel(), b->GetDefaultLabel()) == 0;
}

// A group takes in every item carrying its label, so an item sharing the label of a group (or a group
// sharing the label of an item) would be listed twice, once on its own and once inside the group.
bool SharesGroup(CObj* a, bool aInGroup, CObj* b, bool bInGroup) {
    // Two single items with the same label do not clash; the test applies only when at least one
    // side is a group.
    return (aInGroup || bInGroup) && SameLabel(a, b);
}

} // namespace

CPuzzleHog::CPuzzleHog() {
    m_bKeepState = 1;
}

CPuzzleHog::~CPuzzleHog() {
    // Entries are deleted without showing their objects again, and a running penalty is ended with
    // the hint charge emptied, so the penalty does not outlive the puzzle.
    if (g_pAudioManager)
        g_pAudioManager->StopByName(kPenaltySound, 0.0f);
    DeleteEntries(false);
    if (g_pInventory && g_pInventory->m_bPenaltyActive) {
        g_pInventory->m_bPenaltyActive = false;
        g_pInventory->m_fHintCharge = 0;
    }
}

void CPuzzleHog::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    BuildList();
    m_bHiddenObjectGame = 1;
}

CScene* CPuzzleHog::ItemScene() const {
    // Items are looked up in the owner scene, or in the current scene when the puzzle has no
    // owner.
    return m_pOwnerScene ? m_pOwnerScene : g_pCurrentScene;
}

// m_List stores indices into this vector, so a saved index stays valid only while the scene's item
// objects and their order are unchanged; RestoreList rejects lists that no longer fit.
std::vector<CObj*> CPuzzleHog::FindableItems() const {
    std::vector<CObj*> items;
    CScene* scene = ItemScene();
    if (!scene || !scene->GetObjects())
        return items;
    for (CObj* object : scene->GetObjects()->Objects())
        // Indices are saved as bytes, kNoItem marking an empty position.
        if (object->GetTag() == ObjTag::Item && items.size() < kNoItem)
            items.push_back(object);
    return items;
}

// With showObjects, items hidden as found become visible again before a rebuild; m_pJustFound is
// cleared because it points into the entries being deleted.
void CPuzzleHog::DeleteEntries(bool showObjects) {
    for (HogEntry* entry : m_entries) {
        if (showObjects && entry->object)
            entry->object->Show();
        delete entry;
    }
    m_entries.clear();
    m_pJustFound = nullptr;
}

void CPuzzleHog::StoreList() const {
    if (g_pState)
        g_pState->SetHogList(m_nPuzzleNumber, m_List);
}

void CPuzzleHog::StoreFound() const {
    if (g_pState)
        g_pState->SetHogFound(m_nPuzzleNumber, m_Found);
}

// ---- The list -------------------------------------------------------------------------------------

bool CPuzzleHog::IsAcceptableDraw(const std::vector<CObj*>& items, size_t index,
                                  const std::vector<size_t>& always) const {
    // Rejects reserved items, which already have positions; invisible items; items already in an
    // entry; and any item whose label would clash with a listed or reserved group.
    CObj* item = items[index];
    if (std::find(always.begin(), always.end(), index) != always.end())
        return false;
    if (!item->IsVisible() || IsListed(item))
        return false;
    // Members past a group's eighth are not listed with it, and must not be drawn as a second group.
    const bool group = IsGroupItem(item);
    for (const HogEntry* entry : m_entries)
        if (SharesGroup(item, group, entry->object, entry->multiPart != 0))
            return false;
    for (size_t other : always)
        if (SharesGroup(item, group, items[other], IsGroupItem(items[other])))
            return false;
    return true;
}

void CPuzzleHog::BuildList() {
    DeleteEntries(true);
    m_nFoundCount = 0;
    m_nListLength = kListLength;
    if (g_pState) {
        g_pState->GetHogList(m_nPuzzleNumber, m_List);
        g_pState->GetHogFound(m_nPuzzleNumber, m_Found);
    }
    // A list whose first two bytes are zero counts as never saved; any other list is tried by
    // RestoreList, and a rejected one falls through to a fresh draw.
    if ((m_List[0] != 0 || m_List[1] != 0) && RestoreList()) {
        // A list left with every position found, before its completion test ran, completes now.
        if (m_nFoundCount >= m_nListLength && g_pEventLoop)
            g_pEventLoop->RunScript("action checkdone", nullptr);
        return;
    }

    const std::vector<CObj*> items = FindableItems();
    // Found bits of an earlier list must not count toward this one's groups.
    std::memset(m_Found, 0, sizeof m_Found);

    std::vector<size_t> always;
    int16_t alwaysAt[kListLength];
    std::fill(std::begin(alwaysAt), std::end(alwaysAt), int16_t(-1));
    // At most kMaxAlwaysListed visible items flagged m_nAlwaysListed are reserved. alwaysAt maps a
    // position to an index into always, and -1 marks a free position.
    for (size_t i = 0; i < items.size() && always.size() < kMaxAlwaysListed; ++i) {
        const CObjItem* item = AsItem(items[i]);
        if (!item || item->m_nAlwaysListed == 0 || !items[i]->IsVisible())
            continue;
        // Two members of one group would list the group twice.
        const bool groupListed = std::any_of(always.begin(), always.end(), [&](size_t other) {
            return SharesGroup(items[i], IsGroupItem(items[i]), items[other], IsGroupItem(items[other]));
        });
        if (groupListed)
            continue;
        // The draw repeats until it hits a free position, so the loop ends only while a free
        // position remains.
        int16_t position = 0;
        do
            position = int16_t(RandomNext() % kListLength);
        while (alwaysAt[position] >= 0);
        alwaysAt[position] = int16_t(always.size());
        always.push_back(i);
    }
    if (items.empty())
        return;

    std::memset(m_List, kNoItem, sizeof m_List);
    // Positions stay packed from 0: when the scene runs out of items the list is shorter, never gapped.
    int16_t next = 0;
    // Example: an item is reserved at position 5, but only three items are acceptable for random
    // positions. Positions 0 to 2 fill, and positions 3 and 4 find nothing and are skipped. At
    // position 5 the reserved item lands at packed position 3, so a reserved position is not its
    // final place.
    for (int16_t p = 0; p < kListLength; ++p) {
        size_t index = 0;
        if (alwaysAt[p] >= 0) {
            index = always[size_t(alwaysAt[p])];
        } else {
            bool any = false;
            // This scan proves an acceptable item exists before the random loop below, which could
            // otherwise never end.
            for (size_t i = 0; i < items.size() && !any; ++i)
                any = IsAcceptableDraw(items, i, always);
            if (!any)
                continue;
            do
                index = size_t(RandomNext()) % items.size();
            while (!IsAcceptableDraw(items, index, always));
        }
        const int16_t position = next++;
        m_List[position] = uint8_t(index);
        // A group becomes one entry per member, all sharing the position; a single item gets one
        // entry.
        if (IsGroupItem(items[index])) {
            AddMultiPartEntry(items[index]->GetDefaultLabel(), position, 0);
        } else {
            auto* entry = new HogEntry();
            entry->object = items[index];
            entry->position = position;
            m_entries.push_back(entry);
        }
    }
    // The length is the number of positions actually filled.
    m_nListLength = next;
    if (next == 0)
        return;
    // An empty draw saves nothing; otherwise the cleared found bits, the list and the profile are
    // written.
    StoreFound();
    StoreList();
    if (g_pState)
        g_pState->SaveProfile();
}

bool CPuzzleHog::RestoreList() {
    DeleteEntries(true);
    m_nFoundCount = 0;
    if (g_pState) {
        g_pState->GetHogList(m_nPuzzleNumber, m_List);
        g_pState->GetHogFound(m_nPuzzleNumber, m_Found);
    }
    const std::vector<CObj*> items = FindableItems();
    // A list saved for another version of the scene is dropped whole rather than played in part.
    int16_t length = 0;
    // The scan stops at the first kNoItem. Every index before it must be in range and must not
    // repeat an earlier item or clash with one by group.
    for (int16_t p = 0; p < kListLength; ++p) {
        if (m_List[p] == kNoItem)
            break;
        if (m_List[p] >= items.size())
            return false;
        for (int16_t q = 0; q < p; ++q) {
            CObj* earlier = items[m_List[q]];
            CObj* item = items[m_List[p]];
            if (earlier == item || SharesGroup(item, IsGroupItem(item), earlier, IsGroupItem(earlier)))
                return false;
        }
        length = int16_t(p + 1);
    }
    // A list of nothing but empty positions is no list: a new one is drawn.
    if (length == 0)
        return false;
    // Example: [4, 7, kNoItem, 2, ...] has length 2, but the 2 after the gap makes the whole list
    // rejected.
    for (int16_t p = length; p < kListLength; ++p)
        if (m_List[p] != kNoItem)
            return false;

    m_nListLength = length;
    // A found single item is hidden and counted at once; a group takes its saved bits and is
    // counted inside AddMultiPartEntry.
    for (int16_t p = 0; p < length; ++p) {
        CObj* item = items[m_List[p]];
        if (IsGroupItem(item)) {
            AddMultiPartEntry(item->GetDefaultLabel(), p, m_Found[p]);
            continue;
        }
        auto* entry = new HogEntry();
        entry->object = item;
        entry->position = p;
        if (m_Found[p] != 0) {
            entry->found = 1;
            item->Hide();
            ++m_nFoundCount;
        }
        m_entries.push_back(entry);
    }
    return true;
}

// Walks the objects carrying the label by index, skipping non-items, so only items use up bits.
// Member n gets bit 1 << n, so found bits 0b101 hide the first and third members. A group counts
// once toward m_nFoundCount, and only when no member remains unfound in m_Found.
void CPuzzleHog::AddMultiPartEntry(const char* label, int16_t position, uint8_t foundBits) {
    CScene* scene = ItemScene();
    if (!scene || !label || position < 0 || position >= kListLength)
        return;
    unsigned bit = 1;
    int members = 0;
    for (int16_t k = 0; members < kMaxGroupMembers; ++k) {
        CObj* object = scene->FindObjectByLabel(label, k);
        if (!object)
            break;
        if (object->GetTag() != ObjTag::Item)
            continue;
        auto* entry = new HogEntry();
        entry->object = object;
        entry->position = position;
        entry->partBit = uint8_t(bit);
        entry->multiPart = 1;
        if (foundBits & bit) {
            entry->found = 1;
            object->Hide();
        }
        m_entries.push_back(entry);
        bit <<= 1;
        ++members;
    }
    if (members > 0 && RemainingParts(position) == 0)
        ++m_nFoundCount;
}

HogEntry* CPuzzleHog::EntryAt(int16_t position) const {
    for (HogEntry* entry : m_entries)
        if (entry->position == position)
            return entry;
    return nullptr;
}

// Counts the entries at the position whose bit is not yet set in m_Found; a group is done when
// this reaches 0.
int16_t CPuzzleHog::RemainingParts(int16_t position) const {
    if (position < 0 || position >= kListLength)
        return 0;
    int16_t remaining = 0;
    for (const HogEntry* entry : m_entries)
        if (entry->position == position && !(entry->partBit & m_Found[position]))
            ++remaining;
    return remaining;
}

bool CPuzzleHog::IsHighlighted(int16_t position) const {
    return m_pJustFound && m_pJustFound->position == position;
}

bool CPuzzleHog::IsListed(const CObj* object) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [object](const HogEntry* entry) { return entry->object == object; });
}

// m_nFoundCount counts positions: a single entry counts at once, and a group counts only when its
// last member is found. The profile is saved unless this find completes the list.
void CPuzzleHog::SaveFound(HogEntry* entry) {
    if (!entry || entry->position < 0 || entry->position >= kListLength)
        return;
    m_Found[entry->position] |= entry->partBit;
    StoreFound();
    if (!entry->multiPart || RemainingParts(entry->position) == 0)
        ++m_nFoundCount;
    // The last find is saved with the completion.
    if (m_nFoundCount != m_nListLength && g_pState)
        g_pState->SaveProfile();
}

// The first listed position whose item name contains the text decides the answer; a group position
// always answers false.
bool CPuzzleHog::IsFoundByName(const char* text) {
    const std::vector<CObj*> items = FindableItems();
    for (int16_t p = 0; p < kListLength; ++p) {
        if (m_List[p] >= items.size())
            continue;
        CObj* item = items[m_List[p]];
        if (Contains(item->GetName(), text))
            return !IsGroupItem(item) && m_Found[p] != 0;
    }
    return false;
}

// Releasing Tab resets the material colour of every findable item, listed or not.
void CPuzzleHog::HideAllLabels() {
    for (CObj* item : FindableItems())
        item->m_material.diffuse = Color4{};
}

// ---- Finding ---------------------------------------------------------------------------------------

void CPuzzleHog::MarkFound(HogEntry* entry) {
    entry->found = 1;
    m_pJustFound = entry;
    m_fLabelFade = 255.0f;
    SaveFound(entry);
}

void CPuzzleHog::OnItemFound(HogEntry* entry) {
    // Completion is tested through the "checkdone" script command, which reaches OnComplete(false)
    // in OnCommand.
    MarkFound(entry);
    if (g_pEventLoop)
        g_pEventLoop->RunScript("action checkdone", nullptr);
}

void CPuzzleHog::FindObject(CObj* object) {
    if (!object)
        return;
    for (HogEntry* entry : m_entries)
        if (entry->object == object && !entry->found && CanFind(entry)) {
            OnItemFound(entry);
            return;
        }
}

CObj* CPuzzleHog::GetHintObject() {
    // Drawn among all entries, as the list was, but never for ever: with nothing left there is no hint.
    const bool any = std::any_of(m_entries.begin(), m_entries.end(),
                                 [this](HogEntry* entry) { return !entry->found && CanFind(entry); });
    if (!any)
        return nullptr;
    for (;;) {
        HogEntry* entry = m_entries[size_t(RandomNext()) % m_entries.size()];
        if (!entry->found && CanFind(entry))
            return entry->object;
    }
}

bool CPuzzleHog::PenaltyRunning() const {
    return g_pInventory && g_pInventory->m_bPenaltyActive;
}

// The first miss opens a window of kMissWindow seconds, and when it runs out Update drops the
// count. Reaching kMissesPunished resets the count; only when the state's mode is not 0 does this
// play the penalty sound and start the penalty for kPenaltySeconds, tied to the current scene.
void CPuzzleHog::Miss() {
    PlaySound(kMissSound);
    ++m_nMisses;
    if (m_nMisses == 1)
        m_fMissWindow = kMissWindow;
    if (m_nMisses < kMissesPunished)
        return;
    m_nMisses = 0;
    if (!g_pState || g_pState->GetMode() == 0)
        return;
    PlaySound(kPenaltySound);
    if (g_pInventory) {
        g_pInventory->m_bPenaltyActive = true;
        g_pInventory->m_pPenaltyScene = g_pCurrentScene;
        g_pInventory->m_fPenaltyTimer = kPenaltySeconds;
    }
}

// The base handling always runs first, and nothing else happens while a penalty runs. A click on a
// listed, unfound, findable item finds it and clears the misses. While an object is dragged, any
// click sends it home instead of counting a miss.
void CPuzzleHog::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    if (PenaltyRunning())
        return;
    bool found = false;
    CScene* scene = ItemScene();
    if (CObj* item = scene ? scene->PickItem(x, y) : nullptr) {
        for (HogEntry* entry : m_entries)
            if (entry->object == item && !entry->found && CanFind(entry)) {
                OnItemFound(entry);
                m_nMisses = 0;
                found = true;
                break;
            }
    }
    if (m_pDragged)
        SendDraggedHome();
    else if (!found)
        Miss();
}

// ---- Dragging --------------------------------------------------------------------------------------

void CPuzzleHog::StartDrag(CObj* object) {
    // The full home position is kept; enddrag restores it, z included, after the lift to
    // kDragDepth.
    if (!object)
        return;
    m_pDragged = object;
    m_DragHome[0] = object->m_vPos.x;
    m_DragHome[1] = object->m_vPos.y;
    m_DragHome[2] = object->m_vPos.z;
    object->m_vPos.z = kDragDepth;
}

void CPuzzleHog::SendDraggedHome() {
    if (!m_pDragged || !g_pEventLoop)
        return;
    // The script names the object by the part after its last backslash, moves it back to the saved
    // x and y over .4 seconds, then runs enddrag.
    const char* name = m_pDragged->GetName();
    if (const char* slash = std::strrchr(name, '\\'))
        name = slash + 1;
    char line[CObj::kNameSize + 64];
    std::snprintf(line, sizeof line, "move %s %d %d .4, action enddrag", name, int(m_DragHome[0]),
                  int(m_DragHome[1]));
    g_pEventLoop->RunScript(line, nullptr);
}

// A drag starts only on an object whose default action contains "action drag"; a second begin-drag
// while one is held sends the held object home instead.
bool CPuzzleHog::OnBeginDrag(int16_t x, int16_t y) {
    if (PenaltyRunning())
        return false;
    CScene* scene = ItemScene();
    CObj* object = scene ? scene->PickObject(x, y, 0, 0, false) : nullptr;
    if (!object || !Contains(object->GetDefaultAction(), "action drag"))
        return false;
    if (m_pDragged)
        SendDraggedHome();
    else
        StartDrag(object);
    return true;
}

// Without a drag nothing happens. Without an interface, the drop is handled as a click.
bool CPuzzleHog::OnDrop(int16_t x, int16_t y) {
    if (!m_pDragged)
        return true;
    if (!g_pInterface) {
        OnClick(x, y);
        return true;
    }
    // The interface takes window-space points and maps them into the scene's layer itself.
    CScene* scene = ItemScene();
    // The close-up layer is used when the scene has a "_border" object.
    const int layer = scene && scene->FindObject("_border") ? VIEW_LAYER_CLOSEUP : VIEW_LAYER_SCENE;
    const float scale = g_ViewScale[layer] != 0 ? g_ViewScale[layer] : 1.0f;
    // Example: scale 2 and offset 100 turn x = 300 into 300 * 2 - 100 = 500; a negative result is
    // clamped to 0 before the cast to unsigned.
    const float screenX = std::max(0.0f, x * scale - g_ViewOffsetX[layer]);
    const float screenY = std::max(0.0f, y * scale - g_ViewOffsetY[layer]);
    g_pInterface->OnClick(uint16_t(screenX), uint16_t(screenY));
    return true;
}

// ---- Per frame and input ---------------------------------------------------------------------------

void CPuzzleHog::Update(float seconds) {
    CPuzzle::Update(seconds);
    // The object follows the mouse, centred on it, only while the event loop is idle, so it does
    // not fight the scripted move home.
    if (m_pDragged && (!g_pEventLoop || !g_pEventLoop->IsBusy())) {
        m_pDragged->m_vPos.x = float(int(g_MouseX) - m_pDragged->m_nWidth / 2);
        m_pDragged->m_vPos.y = float(int(g_MouseY) - m_pDragged->m_nHeight / 2);
    }
    if (m_fMissWindow > 0) {
        m_fMissWindow -= seconds;
        if (m_fMissWindow <= 0) {
            m_fMissWindow = 0;
            m_nMisses = 0;
        }
    }
    if (m_pJustFound) {
        m_fLabelFade -= kLabelFadeRate * seconds;
        if (m_fLabelFade <= 0) {
            m_fLabelFade = 0;
            m_pJustFound = nullptr;
        }
    }
}

void CPuzzleHog::RenderTop() {
    CPuzzle::RenderTop();
    DrawItemList();
}

void CPuzzleHog::OnKeyUp(int key) {
    if (key == kTabKey)
        HideAllLabels();
}

void CPuzzleHog::OnCommand(const char* command, const char* argument) {
    if (!command)
        return;
    CScene* scene = ItemScene();
    if (strcasecmp(command, "finish") == 0) {
        // Each unfound entry, group members included, is saved and hidden one by one before
        // completion is forced with true.
        for (HogEntry* entry : m_entries)
            if (!entry->found) {
                entry->found = 1;
                SaveFound(entry);
                if (entry->object)
                    entry->object->Hide();
            }
        OnComplete(true);
    } else if (strcasecmp(command, "find") == 0) {
        FindObject(scene && argument ? scene->FindObject(argument) : nullptr);
    } else if (strcasecmp(command, "checkdone") == 0) {
        OnComplete(false);
    } else if (strcasecmp(command, "drag") == 0) {
        // Like a begin-drag: a held object goes home, otherwise the named object is lifted.
        if (m_pDragged)
            SendDraggedHome();
        else
            StartDrag(scene && argument ? scene->FindObject(argument) : nullptr);
    } else if (strcasecmp(command, "enddrag") == 0) {
        if (m_pDragged) {
            m_pDragged->m_vPos = Vec3{m_DragHome[0], m_DragHome[1], m_DragHome[2]};
            m_pDragged = nullptr;
        }
    } else if (strcasecmp(command, "cleardrag") == 0) {
        if (m_pDragged) {
            m_pDragged->Hide();
            m_pDragged = nullptr;
        }
    }
    // "hog_param": the profile has nowhere to keep it.
}

bool CPuzzleHog::TestCondition(const char* keyword, const char* argument) {
    if (!keyword)
        return false;
    CScene* scene = ItemScene();
    if (strcasecmp(keyword, "find") == 0) {
        CObj* object = scene && argument ? scene->FindObject(argument) : nullptr;
        // True while the named object is listed, unfound and findable now.
        return object && std::any_of(m_entries.begin(), m_entries.end(), [&](HogEntry* entry) {
                   return entry->object == object && !entry->found && CanFind(entry);
               });
    }
    if (strcasecmp(keyword, "dragging") == 0)
        return m_pDragged && Contains(m_pDragged->GetName(), argument);
    if (strcasecmp(keyword, "found") == 0)
        return IsFoundByName(argument);
    // Always false, matching the ignored "hog_param" command.
    if (strcasecmp(keyword, "hog_param") == 0)
        return false;
    return CPuzzle::TestCondition(keyword, argument);
}
