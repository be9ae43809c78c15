#pragma once
#include "core/PackFormat.h"
#include "core/Rect.h"
#include "support/TempDir.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sys {
class HeadlessWindow;
}

// A file a fuzz target puts into the game: its path in the packs (backslashes) and its bytes.
using FuzzFile = PackSourceFile;

// The game started the way its entry point starts it, headless: the sample game's packs with the target's
// files put into them, a save folder of its own, the window, the device, the silent sound output and every
// singleton of the application start-up. Each input gets a game of its own (Start to Stop), so an input
// that fails fails alone, whatever ran before it.
//
// A target's file whose path holds a folder named "fuzz" goes into a pack of that name, which answers for
// it before the sample's packs do; any other file replaces (or joins) the entry of that path in the
// sample's pack of its first folder.
class FuzzGame {
public:
    // Decoding the sample's pictures would take most of each run, so by default each is replaced by a
    // small picture of the same kind (PNG or JPEG, with or without alpha); the image target tests decoding.
    enum class Art { Small, AsSampled };
    explicit FuzzGame(Art art = Art::Small);
    ~FuzzGame();
    FuzzGame(const FuzzGame&) = delete;
    FuzzGame& operator=(const FuzzGame&) = delete;

    // Starts the game with the files in its packs and the save files (names in the save folder) on disk.
    // The splash's start-up script is dropped, so only what the target asks for runs.
    void Start(const std::vector<FuzzFile>& files,
               const std::map<std::string, std::vector<uint8_t>>& saves = {});
    // Frames of the frame loop: the update by step seconds, then (unless only updates are asked for) the
    // frame drawn and presented.
    enum class Draw { Yes, No };
    void Run(int frames, float step, Draw draw = Draw::Yes);
    // Frames as Run's, each with the pointer moved to the next stop of a tour: the middle of each object of
    // the current scene that has a hit area, then a coarse grid over the screen (held to the screen, as the
    // window holds the pointer). At the end the scene is asked what lies under each stop, as a click asks,
    // whether or not the interface took the pointer's moves.
    void Hover(int frames, float step);
    // Shuts the game down as the entry point does (the window and the device stay for the next Start).
    void Stop();

    // The bytes of a file of the sample game's packs (empty when there is none).
    std::vector<uint8_t> SampleFile(const std::string& path) const;
    // Writes a loose file at a path relative to the game folder (backslashes or slashes).
    void WriteLooseFile(const std::string& path, const std::vector<uint8_t>& bytes);

    const std::string& SaveFolder() const { return m_saveFolder; }

private:
    static std::vector<POINT> PointerStops();
    void WritePacks(const std::vector<FuzzFile>& files);

    TempDir m_folder;           // the game folder: data/ and the loose files
    TempDir m_home;             // $XDG_DATA_HOME
    TempDir m_samplePackFolder; // the sample's packs as the game reads them
    std::string m_saveFolder;
    // The sample's packs by file name, each as its entries in directory order.
    std::map<std::string, std::vector<FuzzFile>> m_samplePacks;
    std::unique_ptr<sys::HeadlessWindow> m_window;
    bool m_running = false;
};
