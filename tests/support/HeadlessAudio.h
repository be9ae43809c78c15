#pragma once
#include <memory>
#include <string>
#include <vector>

class CAudioManager;

// The game's audio manager for worlds that bring their own packs: initialised on the headless sound
// output, whose time moves only as a test mixes it. Throws when the output does not open.
std::unique_ptr<CAudioManager> MakeHeadlessAudio();
// The names of a channel's tracks, oldest first; a track stays listed until it has ended and an update
// has removed it.
std::vector<std::string> TrackNames(const CAudioManager& audio, int channel);
// Mixes the headless output for the seconds and updates the manager, so sounds end as they would.
void RunAudio(CAudioManager& audio, float seconds);
