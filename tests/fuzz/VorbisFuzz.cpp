// Ogg Vorbis through the audio manager and its tracks: the input, its pages' checksums set, is played whole
// from the packs as an effect and streamed from a loose file as looping music, for a few seconds of output.
#include "FuzzGame.h"
#include "OggChecksums.h"

#include "platform/AudioManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame game;
    std::vector<uint8_t> bytes(data, data + size);
    SetOggChecksums(bytes);
    game.Start({{"sounds\\fuzz\\sound.ogg", bytes}});
    game.WriteLooseFile("streams/fuzz/stream.ogg", bytes);
    if (g_pAudioManager) {
        g_pAudioManager->Play("sounds\\fuzz\\sound.ogg", AUDIO_CHANNEL_EFFECTS, false, false, true, 0.0f);
        g_pAudioManager->Play("streams\\fuzz\\stream.ogg", AUDIO_CHANNEL_MUSIC, true, true, true, 0.5f);
    }
    game.Run(12, 0.25f);
    if (g_pAudioManager)
        g_pAudioManager->RewindByName("streams\\fuzz\\stream.ogg");
    game.Run(4, 0.25f);
    game.Stop();
    return 0;
}
