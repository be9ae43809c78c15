/*
 * Keeps the current node's inventory items and answers questions about them. The constructor
 * stores the new object in g_pInventory, and the destructor clears it only while it still points
 * at this object. AddNodeItem takes ownership of each record and loads icons only for items that
 * are taken. An item's state is 0 when not taken, 1 to kLastPlace for its place on the bar, and
 * kUsedUp once used. Parts are bits in partsMask, limited by partCount. Every state change is
 * written through SaveItem to g_pState. The input, drawing and command methods return fixed
 * defaults here.
 */
#include "ui/Inventory.h"

#include "core/FileCache.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "scene/ObjSprite.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Interface.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

CInventory* g_pInventory = nullptr;

namespace {

// The mask bits of the lowest n parts; a part count outside 0..32 comes from data and is clamped.
uint32_t PartBits(int16_t partCount) {
    // A count of zero or less gives an empty mask, so -3 yields 0.
    if (partCount <= 0)
        return 0;
    // Shifting a 32-bit 1u by 32 or more is undefined in C++, so a full mask is returned directly
    // instead.
    if (partCount >= CInventory::kMaxParts)
        return 0xFFFFFFFFu;
    // Example: partCount 5 gives (1 << 5) - 1 = 0x1F, the bits for parts 1 to 5.
    return (1u << partCount) - 1;
}

// The number of parts the mask can count.
int16_t CountableParts(int16_t partCount) {
    // Example: a count of 40 becomes 32, so a complete item is compared against a popcount of at
    // most 32.
    return partCount > CInventory::kMaxParts ? CInventory::kMaxParts : partCount;
}

// The sprite is returned whatever Load does with the path; the caller owns it, and DeleteItem
// frees it.
CObjSprite* LoadSprite(const char* path) {
    auto* sprite = new CObjSprite();
    sprite->Load(path);
    return sprite;
}

} // namespace

// Constructing another inventory replaces the global, so only the most recent one is reached
// through g_pInventory.
CInventory::CInventory() {
    g_pInventory = this;
}

CInventory::~CInventory() {
    // The bar scene's destructor tells the bar through g_pInventory, which must not reach a
    // half-destroyed bar.
    if (g_pInventory == this)
        g_pInventory = nullptr;
    // Items are deleted while the bar scene still exists; the bar scene is deleted last.
    CInventory::ClearItems();
    delete m_pBarScene;
    m_pBarScene = nullptr;
}

void CInventory::GetMeterCharges(float& hint, float& skip) const {
    hint = m_fHintCharge;
    skip = m_fSkipCharge;
}

void CInventory::SetMeterCharges(float hint, float skip) {
    // Example: a stored hint of 120 becomes 90, and -5 becomes 0.
    m_fHintCharge = std::clamp(hint, 0.0f, kFullCharge);
    m_fSkipCharge = std::clamp(skip, 0.0f, kFullCharge);
}

void CInventory::OnBusyClick(short x, short y) {
    // The click is handled only when the item in flight is the temporary item, and no scene is
    // passed along.
    if (m_pFlightItem && m_pFlightItem == m_pTemporaryItem)
        OnMouseDown(x, y, nullptr);
}

bool CInventory::Update(float, CScene*) {
    return false;
}

void CInventory::Render(CScene*) {}

void CInventory::OnLostDevice() {
    // Releases the same three icons per item plus the bar scene that OnResetDevice restores, so
    // the two calls pair up.
    for (InventoryItem* item : m_items)
        for (CObjSprite* sprite : {item->icon, item->partIcon, item->alternateIcon})
            if (sprite)
                sprite->ReleaseDeviceObjects();
    if (m_pBarScene)
        m_pBarScene->ReleaseDeviceObjects();
}

void CInventory::OnResetDevice() {
    for (InventoryItem* item : m_items)
        for (CObjSprite* sprite : {item->icon, item->partIcon, item->alternateIcon})
            if (sprite)
                sprite->RestoreDeviceObjects();
    if (m_pBarScene)
        m_pBarScene->RestoreDeviceObjects();
}

bool CInventory::HitTest(int16_t, int16_t) {
    return false;
}

bool CInventory::OnBeginDrag(int16_t, int16_t) {
    return false;
}

void CInventory::OnDragMove(int16_t, int16_t) {}

// This reports a drop even though there are no places, so CInterface::OnDrop returns true whenever
// an inventory exists.
bool CInventory::OnDrop(int16_t, int16_t) {
    return true;
}

bool CInventory::OnMouseDown(int16_t, int16_t, CScene*) {
    return false;
}

void CInventory::OnChar(int) {}

void CInventory::OnCommand(const char*, const char*) {}

// Every inventory condition the interpreter asks about passes with this class.
bool CInventory::TestCondition(const char*, const char*) {
    return true;
}

bool CInventory::GetItemScreenPos(const char*, int16_t*, int16_t*) {
    return false;
}

void CInventory::LoadIcons(InventoryItem* item) {
    // A name too long for this 64-byte buffer, folder and extension included, is cut by snprintf.
    char path[64];
    std::snprintf(path, sizeof path, "inventory\\%s.png", item->name);
    // Icons already loaded are kept, so a second call loads nothing new.
    if (!item->icon)
        item->icon = LoadSprite(path);
    std::snprintf(path, sizeof path, "inventory\\%s_alt.png", item->name);
    // Without a file cache, or without the file in it, the item has no alternate icon.
    if (!item->alternateIcon && g_pFileCache && g_pFileCache->FileExists(path))
        item->alternateIcon = LoadSprite(path);
}

// Items not yet taken and used-up items cost no texture until they are taken.
void CInventory::AddNodeItem(InventoryItem* item) {
    if (!item)
        return;
    // Writes a terminator into the last byte so the fixed name array works as a C string for
    // FindItem and snprintf.
    item->name[sizeof item->name - 1] = 0;
    // A negative count would make the item complete yet never held, so its "take" would run again.
    if (item->partCount < 0)
        item->partCount = 0;
    if (item->state != 0 && item->state != kUsedUp)
        LoadIcons(item);
    // Duplicate names are not checked; FindItem returns the first one in table order.
    m_items.push_back(item);
}

void CInventory::DeleteItem(InventoryItem* item) {
    if (!item)
        return;
    delete item->icon;
    delete item->partIcon;
    delete item->alternateIcon;
    delete item;
}

// The pointers into the list would dangle once their items are gone.
void CInventory::ClearItems() {
    // Every list pointer is compared against each item before deletion, so no member keeps a
    // deleted record.
    for (InventoryItem* item : m_items) {
        for (InventoryItem** field :
             {&m_pHeldItem, &m_pHoveredItem, &m_pConsumedItem, &m_pFlightItem, &m_pHighlightedItem})
            if (*field == item)
                *field = nullptr;
        DeleteItem(item);
    }
    m_items.clear();
}

// Matching ignores case, and the first record in table order wins; a null name finds nothing.
InventoryItem* CInventory::FindItem(const char* name) {
    if (!name)
        return nullptr;
    for (InventoryItem* item : m_items)
        if (EqualNoCase(item->name, name))
            return item;
    return nullptr;
}

int CInventory::CountHeldItems() {
    int count = 0;
    // Counts items whose state is nonzero and not kUsedUp.
    for (InventoryItem* item : m_items)
        if (HasItem(item->name, -1) && !IsItemUsed(item->name))
            ++count;
    return count;
}

bool CInventory::HasItem(const char* name, int16_t part) {
    InventoryItem* item = FindItem(name);
    if (!item || item->state == 0)
        return false;
    if (part == -1)
        return true;
    // Example: partCount 3 with mask 0b101 counts 2 parts, which is not 3, so the result is false;
    // with partCount 0 the result is 0 == 0, which is true.
    if (part == 0)
        return CountParts(item) == CountableParts(item->partCount);
    return HasPart(item, part);
}

bool CInventory::IsItemUsed(const char* name) {
    InventoryItem* item = FindItem(name);
    return item && item->state == kUsedUp;
}

// The item stays in m_items; only the cursor reference and the global drag flag are cleared.
void CInventory::DropHeldItem() {
    m_pHeldItem = nullptr;
    g_bDragging = false;
}

void CInventory::DrawHeldItem(int16_t x, int16_t y, float scale) {
    if (!m_pHeldItem || !m_pHeldItem->icon)
        return;
    CObjSprite* icon = m_pHeldItem->icon;
    // Centring uses the sprite's whole-pixel width and height: a 65-pixel-wide icon at x 100 is
    // drawn from x 68.
    icon->m_vScale[0].x = scale * 0.5f;
    icon->m_vScale[0].y = scale * 0.5f;
    icon->DrawAt(float(x - icon->m_nWidth / 2), float(y - icon->m_nHeight / 2), 0, -1, 0, 0);
}

void CInventory::TakeItem(const char*, CEventLoop*, bool, int16_t, int16_t, int16_t) {}

void CInventory::UseItem(const char*) {}

// An item taken out of the bar leaves no gap: a gap would hide the places after it, and the next take
// would give its place to a second item.
void CInventory::UnuseItem(const char* name) {
    InventoryItem* item = FindItem(name);
    if (!item)
        return;
    // The old state is the bar place that has to be closed.
    const int16_t place = item->state;
    item->state = 0;
    // The item is written as untaken before the items above it move down.
    SaveItem(item);
    // Only a real bar place moves other items. Example: with items at 2, 3 and 5, unusing the one
    // at 3 moves 5 to 4 and leaves 2 alone.
    if (place >= 1 && place <= kLastPlace)
        ClosePlace(place);
    if (m_pHeldItem == item)
        m_pHeldItem = nullptr;
    if (m_pConsumedItem == item)
        m_pConsumedItem = nullptr;
}

void CInventory::OnNodeLoaded() {}

// The scenes this bar keeps would dangle once deleted.
void CInventory::OnSceneDestroyed(CScene* scene) {
    if (m_pCurrentScene == scene)
        m_pCurrentScene = nullptr;
    if (m_pPenaltyScene == scene)
        m_pPenaltyScene = nullptr;
}

int16_t CInventory::CountParts(const InventoryItem* item) {
    // Bits above partCount are masked off. Example: partCount 3 with mask 0b1011 keeps 0b011,
    // which is 2 parts.
    return item ? int16_t(std::popcount(item->partsMask & PartBits(item->partCount))) : 0;
}

bool CInventory::IsComplete(const InventoryItem* item) {
    if (!item)
        return false;
    // An item with zero or one parts counts as complete whatever its mask.
    return item->partCount <= 1 || CountParts(item) == CountableParts(item->partCount);
}

// Parts 0 and 1 both stand for the first bit; a negative part names no part at all.
bool CInventory::HasPart(const InventoryItem* item, int16_t part) {
    if (!item || part < 0 || part > kMaxParts)
        return false;
    // Part 1 maps to bit 0, part 2 to bit 1, and part 32 to bit 31.
    const int bit = part <= 1 ? 0 : part - 1;
    return (item->partsMask >> bit) & 1u;
}

void CInventory::AddPart(InventoryItem* item, int16_t part) {
    if (!item)
        return;
    // Part n sets bit n - 1, so part 3 sets 0b100; a negative part or one above 32 changes
    // nothing.
    if (part == 0)
        item->partsMask |= PartBits(item->partCount);
    else if (part > 0 && part <= kMaxParts)
        item->partsMask |= 1u << (part - 1);
}

void CInventory::SetHighlight(const char* name) {
    // An unknown or null name clears the highlight, because FindItem returns null.
    m_pHighlightedItem = FindItem(name);
}

void CInventory::ClearHighlight() {
    m_pHighlightedItem = nullptr;
}

namespace {

bool LiesAbove(const InventoryItem* item, int16_t place) {
    // True only for bar places above the given one; untaken and used-up items never count.
    return item->state > place && item->state <= CInventory::kLastPlace;
}

} // namespace

// Each moved item is written to the profile right away.
void CInventory::ClosePlace(int16_t place) {
    for (InventoryItem* item : m_items)
        if (LiesAbove(item, place)) {
            --item->state;
            SaveItem(item);
        }
}

// Each item keeps its state in memory; only the profile receives state - 1.
void CInventory::SaveClosedPlace(int16_t place) const {
    for (const InventoryItem* item : m_items)
        if (LiesAbove(item, place))
            SaveItem(item, int16_t(item->state - 1));
}

void CInventory::SaveItem(const InventoryItem* item) {
    if (item)
        SaveItem(item, item->state);
}

void CInventory::SaveItem(const InventoryItem* item, int16_t state) {
    // Without a profile nothing is stored; the record is identified by the item's index.
    if (g_pState && item)
        g_pState->SetItem(item->index, state, item->partsMask, item->partCount);
}
