/*
 * Sets up and tears down the world the overlay tests share, and turns the files a test adds into
 * mounted packs. Added files are kept in a map of pack writers keyed by pack name. Mount hands
 * every pack to the game folder and builds a new file cache over them. The two static readers
 * decode save records straight from their files.
 */
#include "support/OverlayWorld.h"

#include "core/ProfileRecord.h"
#include "core/ViewLayers.h"
#include "sys/FontFaceFixed.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr int kFonts = 11;

// Reads the whole file, which is empty when the file cannot be opened. The read succeeds only at
// exactly the record's size, so a shorter or longer file fails like a missing one.
bool ReadRecord(const std::string& path, size_t size, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return bytes.size() == size;
}

} // namespace

OverlayWorld::OverlayWorld() {
    // The third argument 1 overwrites any value already set, so saves go to this test's temporary
    // home.
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    // Emptied first so layers left behind by an earlier test do not stay under the screen.
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    fonts = std::make_unique<CFontManager>();
    // Every one of the kFonts faces is fixed at kAdvance by kLineHeight, so text measured in a
    // test is 10 pixels per character.
    for (int i = 0; i < kFonts; ++i)
        fonts->AppendFont(
            std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(kAdvance, kLineHeight), 0), 0, 1,
            0);
}

OverlayWorld::~OverlayWorld() {
    loop.ClearEvents();
    g_ViewLayerStack.clear();
}

std::string OverlayWorld::ScenePath(const std::string& name) {
    // "menu_main" gives "scenes\menu\menu_main.kvi". A name without '_' uses the whole name as its
    // prefix, because find gives npos and substr then keeps everything.
    return "scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".kvi";
}

void OverlayWorld::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    AddFile(ScenePath(name), bytes);
}

void OverlayWorld::AddFile(const std::string& path, const std::string& text) {
    AddFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void OverlayWorld::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The pack is named after the path up to its first backslash, so "text\events.txt" goes into
    // "text.pak". A path without a backslash gets a pack named after the whole path.
    m_packs[path.substr(0, path.find('\\')) + ".pak"].Add(path, bytes);
}

void OverlayWorld::Mount() {
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    // The old cache is destroyed before the new one is built, so two caches never exist at once.
    cache.reset();
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
}

bool OverlayWorld::ReadOptionsFile(OptionsBlock& out) {
    std::vector<uint8_t> bytes;
    if (!ReadRecord(CState::GetOptionsPath(), OptionsBlock::kFileSize, bytes))
        return false;
    out.Decode(bytes.data());
    return true;
}

bool OverlayWorld::ReadProfileFile(int slot, ProfileRecord& out) {
    std::vector<uint8_t> bytes;
    if (!ReadRecord(CState::GetProfilePath(slot), ProfileRecord::kFileSize, bytes))
        return false;
    out.Decode(bytes.data());
    return true;
}
