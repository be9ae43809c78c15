/*
 * Turns a "sound", "sounda" or "stop" command's words into a call on the audio manager and decides
 * when the command completes. MakeSoundRequest builds the path, channel and looping from the mode
 * word. VerbSound starts playback and reports completion at once unless it should wait for an
 * effect's end. VerbStop always reports at once.
 */
#include "app/SoundCommands.h"

#include "app/CommandWords.h"
#include "core/CommandRecord.h"
#include "core/EventLoop.h"
#include "core/StringUtil.h"
#include "platform/AudioManager.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct SoundRequest {
    char file[CAudioManager::kNameSize] = {};
    int channel = AUDIO_CHANNEL_EFFECTS;
    bool stream = false;
    bool loop = false;
};

// False when the file name does not fit.
bool MakeSoundRequest(const CommandRecord& command, SoundRequest& request) {
    const char* mode = command.param2;
    const char* folder = "sounds\\";
    if (EqualNoCase(mode, "loop")) {
        request.loop = true;
    } else if (EqualNoCase(mode, "music")) {
        request.channel = AUDIO_CHANNEL_MUSIC;
        request.loop = true;
    } else if (EqualNoCase(mode, "ambient")) {
        folder = "streams\\ambient\\";
        request.channel = AUDIO_CHANNEL_AMBIENT;
        request.loop = true;
        request.stream = true;
    }
    // A name long enough that the path reaches kNameSize is cut off by snprintf. The check then
    // returns false, so no truncated path is played.
    const int written = std::snprintf(request.file, sizeof request.file, "%s%s.ogg", folder, command.param1);
    return written > 0 && static_cast<std::size_t>(written) < sizeof request.file;
}

} // namespace

void VerbSound(CEventLoop& loop, const CommandRecord& command) {
    SoundRequest request;
    const float fade = WordFloat(command.param3);
    const bool started =
        MakeSoundRequest(command, request) && g_pAudioManager &&
        g_pAudioManager->Play(request.file, request.channel, request.stream, request.loop, false, fade);
    // Only one-shot effects ever report their end; waiting on a looped sound would hold the script for good.
    const bool waits = started && !request.loop && EqualNoCase(command.verb, "sound");
    // A command that does not wait is done here. A waiting "sound" is left for the audio manager's
    // end report.
    if (!waits)
        loop.EventDone(command.verb, nullptr);
}

void VerbStop(CEventLoop& loop, const CommandRecord& command) {
    if (g_pAudioManager)
        g_pAudioManager->StopByName(command.param1, WordFloat(command.param2));
    loop.EventDone(command.verb, nullptr);
}
