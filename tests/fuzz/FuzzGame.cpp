/*
 * Gives each fuzz input a headless copy of the game in temporary folders. The constructor reads
 * every sample pack's entries once, shrinking their pictures or linking the original files into
 * m_samplePackFolder. Start then empties the game and home folders, writes the packs through
 * WritePacks and repeats the entry point's start-up steps in order. Run and Hover drive frames,
 * and Stop shuts the singletons down. The window and device are made once and reused by every
 * Start.
 */
#include "FuzzGame.h"

#include "app/App.h"
#include "app/WinMain.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/PackFormat.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/Display.h"
#include "scene/Obj.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Device.h"
#include "sys/HeadlessWindow.h"
#include "sys/Image.h"
#include "sys/SoundDevice.h"
#include "sys/SoundDeviceHeadless.h"

#include "support/ImageWriter.h"
#include "support/SampleGameCopy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

constexpr char kFuzzPack[] = "fuzz.pak";
// A file goes into fuzz.pak when this text appears anywhere in its path, as in
// interface\\fonts\\fuzz\\title.fnt.
constexpr char kFuzzFolder[] = "fuzz\\";

// A picture becomes one of at most 16 by 16 pixels of the same kind; other files stay as they are.
void ShrinkPicture(std::vector<uint8_t>& bytes) {
    sys::ImageInfo info;
    // Bytes that ReadImageInfo does not take as a picture come back unchanged, so text and sound
    // entries pass through.
    if (!sys::ReadImageInfo(bytes.data(), bytes.size(), info))
        return;
    // Only the FF D8 start marker picks JPEG; any other picture that is recognised, TGA included,
    // is re-encoded as PNG.
    const bool jpeg = bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    // Each axis is clipped on its own, so a 640 by 8 picture becomes 16 by 8, and info.format is
    // kept.
    const sys::Image small =
        SolidImage(std::min(info.width, 16), std::min(info.height, 16), 0x80C08040, info.format);
    bytes = jpeg ? EncodeJpeg(small) : EncodePng(small);
}

bool SamePath(const std::string& a, const std::string& b) {
    // The compare ignores case but not separators, so a/b and a\\b differ.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void WritePack(const fs::path& path, const std::vector<FuzzFile>& files) {
    std::vector<uint8_t> bytes;
    std::string error;
    // A pack that cannot be built throws, which ends the constructor or Start with the builder's
    // message.
    if (!BuildPack(files, bytes, &error))
        throw std::runtime_error("cannot build " + path.string() + ": " + error);
    WriteFileBytes(path, bytes);
}

} // namespace

FuzzGame::FuzzGame(Art art) {
    // Start empties m_home before each run, so each run finds this folder empty.
    setenv("XDG_DATA_HOME", m_home.Str().c_str(), 1);
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SAMPLE_GAME_DIR) / "data")) {
        if (!entry.is_regular_file())
            continue;
        // Entries stay in memory, after any shrinking, so SampleFile and WritePacks copy exactly
        // what the linked or rebuilt packs hold.
        std::vector<FuzzFile> files = ReadPackEntries(ReadFileBytes(entry.path()));
        const std::string name = entry.path().filename().string();
        if (art == Art::Small) {
            for (FuzzFile& file : files)
                ShrinkPicture(file.data);
            WritePack(m_samplePackFolder.Path() / name, files);
        } else {
            fs::create_symlink(entry.path(), m_samplePackFolder.Path() / name);
        }
        m_samplePacks[name] = std::move(files);
    }
    if (m_samplePacks.empty())
        throw std::runtime_error("the sample game's packs are missing from " SAMPLE_GAME_DIR);
    SetGameFolder(m_folder.Str());
}

FuzzGame::~FuzzGame() {
    Stop();
    ReleaseD3D();
    g_hWnd = nullptr;
}

std::vector<uint8_t> FuzzGame::SampleFile(const std::string& path) const {
    // Packs are searched in map order, which sorts by name, so a path found in two packs comes
    // from the pack whose name sorts first.
    for (const auto& [name, files] : m_samplePacks)
        for (const FuzzFile& file : files)
            if (SamePath(file.name, path))
                return file.data;
    return {};
}

void FuzzGame::WriteLooseFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string relative = path;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    WriteFileBytes(m_folder.Path() / relative, bytes);
}

void FuzzGame::WritePacks(const std::vector<FuzzFile>& files) {
    const fs::path data = m_folder.Path() / "data";
    std::vector<FuzzFile> fuzzPack;
    std::map<std::string, std::vector<FuzzFile>> changed;
    for (const FuzzFile& file : files) {
        if (file.name.find(kFuzzFolder) != std::string::npos) {
            fuzzPack.push_back(file);
            continue;
        }
        // The pack is named after the first folder: scenes\\a.png goes into scenes.pak. A name
        // with no backslash makes its whole name plus .pak.
        const std::string packName = file.name.substr(0, file.name.find('\\')) + ".pak";
        auto [place, fresh] = changed.try_emplace(packName);
        // Only the first file of a pack copies the sample's entries, and later files edit that
        // copy; a pack the sample lacks starts empty.
        if (fresh && m_samplePacks.count(packName))
            place->second = m_samplePacks.at(packName);
        std::vector<FuzzFile>& entries = place->second;
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const FuzzFile& entry) { return SamePath(entry.name, file.name); });
        // A replaced entry keeps its place, and a new one is appended at the end.
        if (same != entries.end())
            same->data = file.data;
        else
            entries.push_back(file);
    }
    // Untouched packs are linked rather than copied, which keeps Start cheap.
    for (const auto& [name, files] : m_samplePacks)
        if (!changed.count(name))
            fs::create_symlink(m_samplePackFolder.Path() / name, data / name);
    for (const auto& [name, entries] : changed)
        WritePack(data / name, entries);
    if (!fuzzPack.empty())
        WritePack(data / kFuzzPack, fuzzPack);
}

void FuzzGame::Start(const std::vector<FuzzFile>& files,
                     const std::map<std::string, std::vector<uint8_t>>& saves) {
    // Shutting down comes before the folders are deleted, because the running singletons may still
    // hold files inside them.
    Stop();
    fs::remove_all(m_folder.Path());
    fs::create_directories(m_folder.Path() / "data");
    fs::remove_all(m_home.Path());
    fs::create_directories(m_home.Path());
    WritePacks(files);

    // As the entry point does, up to its frame loop.
    new (std::nothrow) CFileCache();
    g_pFileCache->LoadPacks();
    AppGetWindowTitle(g_szGameTitle, sizeof g_szGameTitle);
    m_saveFolder = CState::GetSaveFolder();
    // Save files are written once the save folder is known and before CState is made, so
    // LoadOptions can read them.
    for (const auto& [name, bytes] : saves)
        WriteFileBytes(fs::path(m_saveFolder) / name, bytes);
    new (std::nothrow) CState();
    g_pState->LoadOptions();
    // The window and the device live as long as this object: making a device per input would cost more
    // than the input's run. What a run leaves on the device is set back here.
    if (!m_window) {
        m_window = std::make_unique<sys::HeadlessWindow>();
        sys::WindowSettings settings;
        settings.title = g_szGameTitle;
        m_window->Open(settings);
        CreateD3D(*m_window);
    }
    g_hWnd = m_window.get();
    if (g_pD3DDevice) {
        g_pD3DDevice->ResetClipRect();
        AppApplyGamma(g_pState->m_options.gammaLevel);
    }
    m_running = true;
    sys::SetHeadlessSound(true);
    AppStartUp();
    sys::SetHeadlessSound(false);
    // Events queued during start-up are dropped, so the first frame sees only what the target
    // does.
    if (g_pEventLoop)
        g_pEventLoop->ClearEvents();
}

void FuzzGame::Run(int frames, float step, Draw draw) {
    // The loop ends early once g_pD3DDevice is null, and zero or negative frames run nothing.
    for (int i = 0; i < frames && g_pD3DDevice; ++i) {
        AppUpdate(step);
        // The headless output plays only what is mixed: mixing moves the sounds on, and streams refill.
        if (g_pAudioManager)
            if (auto* output = dynamic_cast<sys::SoundDeviceHeadless*>(g_pAudioManager->GetDevice()))
                output->Mix(static_cast<uint32_t>(step * float(output->OutputRate())));
        if (draw == Draw::No)
            continue;
        if (g_bDeviceLost)
            CheckLostDevice();
        RenderFrame();
    }
}

std::vector<POINT> FuzzGame::PointerStops() {
    // A scene of many objects would make the tour long: the first ones stand for the rest.
    constexpr size_t kObjectStops = 24;
    // Column c lies at (2c+1)·W/8, so the four columns sit at W/8, 3W/8, 5W/8 and 7W/8, which are
    // cell centres; rows work the same way in thirds.
    constexpr int kColumns = 4, kRows = 3;
    auto onScreen = [](int x, int y) {
        return POINT{std::clamp(x, 0, sys::Device::kWidth - 1), std::clamp(y, 0, sys::Device::kHeight - 1)};
    };
    std::vector<POINT> stops;
    if (g_pCurrentScene && g_pCurrentScene->GetObjects())
        for (CObj* object : g_pCurrentScene->GetObjects()->Objects()) {
            // This gives at most 24 object stops plus the 12 grid stops, or 36 in all.
            if (stops.size() == kObjectStops)
                break;
            // Objects with neither a polygon nor a non-empty hit rectangle have nothing to point
            // at.
            if (!object->HasPolygon() && IsRectEmpty(&object->m_rcHit))
                continue;
            short x = 0, y = 0;
            object->GetCenter(&x, &y);
            stops.push_back(onScreen(x, y));
        }
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            stops.push_back(onScreen((2 * column + 1) * sys::Device::kWidth / (2 * kColumns),
                                     (2 * row + 1) * sys::Device::kHeight / (2 * kRows)));
    return stops;
}

void FuzzGame::Hover(int frames, float step) {
    const std::vector<POINT> stops = PointerStops();
    for (int i = 0; i < frames && g_pD3DDevice; ++i) {
        // The grid always adds stops, so the modulo never divides by zero. With 36 stops, frame 37
        // goes back to the first stop.
        const POINT& stop = stops[size_t(i) % stops.size()];
        g_MouseX = float(stop.x);
        g_MouseY = float(stop.y);
        // Mouse layers are updated before Run, so the frame sees the new pointer position.
        UpdateMouseLayers();
        Run(1, step);
    }
    for (const POINT& stop : stops)
        if (g_pCurrentScene)
            g_pCurrentScene->PickObject(int16_t(stop.x), int16_t(stop.y), 0, 0, false);
}

void FuzzGame::Stop() {
    // This guard lets the destructor, Start and the targets all call Stop, while AppShutDown runs
    // only once per Start.
    if (!m_running)
        return;
    m_running = false;
    AppShutDown();
}
