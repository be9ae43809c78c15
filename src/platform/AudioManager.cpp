/*
 * Owns every audio track and sorts tracks into channels, each with its own volume, track limit and
 * playlist. Play opens or resumes a track, possibly swapping a "00" name for a random numbered
 * variant. Update, called each frame, advances tracks, rewinds looping ones and collects ended
 * ones. It then moves running playlists to their next entry and reports finished effect sounds to
 * the event loop. m_tracks owns the tracks through unique_ptr while channels keep plain pointers,
 * so removal takes a track out of its channel before destroying it. Init must succeed before most
 * calls do anything.
 */
#include "platform/AudioManager.h"

#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/FileStream.h"
#include "core/Random.h"
#include "core/StringUtil.h"
#include "platform/AudioTrack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CAudioManager* g_pAudioManager = nullptr;

namespace {

// The numbered-variant suffix "00.ogg".
constexpr std::size_t kVariantSuffixLength = 6;
// Variants are numbered 01 to 99, so at most 99 are counted.
constexpr int kMaxVariant = 99;

// A null name on either side never matches.
bool NamesEqual(const char* a, const char* b) {
    return a && b && EqualNoCase(a, b);
}

// StrStrNoCase lower-cases both strings, so it is given copies: the caller's text may be a literal and
// a track's name is reported as it was played.
bool NameContains(const char* name, const char* text) {
    std::string nameCopy(name);
    std::string textCopy(text);
    return StrStrNoCase(nameCopy.data(), textCopy.data()) != nullptr;
}

} // namespace

size_t AudioReadCallback(void* buffer, size_t itemSize, size_t count, void* stream) {
    // FileRead counts bytes; the decoder asks for items of one byte.
    return FileRead(buffer, itemSize, count, static_cast<FileStream*>(stream));
}

int AudioSeekCallback(void* stream, int64_t offset, int origin) {
    return FileSeek(static_cast<FileStream*>(stream), offset, origin);
}

int AudioCloseCallback(void* stream) {
    return FileClose(static_cast<FileStream*>(stream));
}

long AudioTellCallback(void* stream) {
    return FileTell(static_cast<FileStream*>(stream));
}

CAudioManager::CAudioManager() {
    // The global points at the newest manager; the destructor clears it only if it still points at
    // this one.
    g_pAudioManager = this;
}

CAudioManager::~CAudioManager() {
    // The qualified call runs this class's Shutdown without virtual dispatch.
    CAudioManager::Shutdown();
    if (g_pAudioManager == this)
        g_pAudioManager = nullptr;
}

bool CAudioManager::Init() {
    Shutdown(); // a second Init starts from nothing
    m_bReady = CAudioManagerOS::Init();
    return m_bReady;
}

void CAudioManager::ResetChannels() {
    // Each channel returns to its default state, losing its volume, playlist and current entry as
    // well as its tracks.
    for (Channel& channel : m_channels)
        channel = Channel();
}

void CAudioManager::Shutdown() {
    // Channel lists are emptied before the owning tracks are destroyed, so no channel holds a
    // pointer to a freed track.
    for (Channel& channel : m_channels)
        channel.tracks.clear();
    m_tracks.clear();
    ResetChannels();
    m_bReady = false;
    CAudioManagerOS::Shutdown();
}

sys::OvCallbacks CAudioManager::GetOvCallbacks() const {
    // The decoder reads through these four functions with the FileStream as its source; closing
    // goes through FileClose.
    return sys::OvCallbacks{AudioReadCallback, AudioSeekCallback, AudioCloseCallback, AudioTellCallback};
}

void CAudioManager::ChooseVariant(char* name, std::size_t size) const {
    // A name qualifies when its sixth- and fifth-last characters are '0', as in "rain00.ogg"; its
    // last six characters are then replaced by a two-digit number and ".ogg". Variants are counted
    // from 01 upward while the file cache has them, stopping at the first gap. With rain01 to
    // rain03 present, count is 3 and RandomNext() % 3 + 1 picks 1, 2 or 3. With no 01 file the
    // name is left as given.
    const std::size_t length = std::strlen(name);
    if (length < kVariantSuffixLength || name[length - 5] != '0' || name[length - 6] != '0' || !g_pFileCache)
        return;
    const std::string stem(name, length - kVariantSuffixLength);
    char variant[kNameSize];
    auto makeVariant = [&](int k) {
        const int written = std::snprintf(variant, sizeof variant, "%s%02d.ogg", stem.c_str(), k);
        // A variant name that would not fit the caller's buffer or variant counts as missing, so
        // no cut-off name is tested or copied.
        return written > 0 && static_cast<std::size_t>(written) < std::min(size, sizeof variant);
    };
    int count = 0;
    while (count < kMaxVariant && makeVariant(count + 1) && g_pFileCache->FileExists(variant))
        ++count;
    if (count == 0)
        return;
    makeVariant(RandomNext() % count + 1);
    CopyBounded(name, size, variant);
}

bool CAudioManager::Play(const char* name, int channel, bool stream, bool loop, bool forceNew, float fade) {
    if (!m_bReady || !name || !ValidChannel(channel))
        return false;
    char fileName[kNameSize];
    CopyBounded(fileName, sizeof fileName, name);
    ChooseVariant(fileName, sizeof fileName);

    Channel& target = m_channels[channel];
    // The variant is drawn before this search, so a paused track resumes only when the same
    // variant comes up again. Resuming uses the channel's current volume and is not held to the
    // channel's limit.
    if (!forceNew) {
        for (CAudioTrack* track : target.tracks) {
            const int state = track->GetState();
            if (NamesEqual(track->GetName(), fileName) &&
                (state == AUDIO_TRACK_PAUSED || state == AUDIO_TRACK_FADING_TO_PAUSE)) {
                track->Play(target.volume, fade);
                return true;
            }
        }
    }
    // A full channel refuses the new track, and a track that fails to open is freed by its
    // unique_ptr.
    if (target.tracks.size() >= target.limit)
        return false;
    auto track = std::make_unique<CAudioTrack>();
    if (!track->Open(track.get(), fileName, stream, loop))
        return false;
    track->SetChannel(channel);
    track->Play(target.volume, fade);
    // The channel gets a plain pointer; m_tracks keeps ownership.
    target.tracks.push_back(track.get());
    m_tracks.push_back(std::move(track));
    return true;
}

void CAudioManager::Update(float dt) {
    // A track already stopped is collected without a report. When a track's Update reports its
    // end, a looping non-streamed track is rewound and a looping stream is left as it is. Any
    // other ended track is collected, with one report if it played on the effects channel.
    if (!m_bReady)
        return;
    std::vector<CAudioTrack*> ended;
    int soundReports = 0;
    for (const auto& owned : m_tracks) {
        CAudioTrack* track = owned.get();
        if (track->GetState() == AUDIO_TRACK_STOPPED) {
            ended.push_back(track);
        } else if (!track->Update(dt)) {
            if (track->IsLooping()) {
                if (!track->IsStream())
                    track->Rewind();
            } else {
                if (track->GetChannel() == AUDIO_CHANNEL_EFFECTS)
                    ++soundReports;
                ended.push_back(track);
            }
        }
    }
    for (CAudioTrack* track : ended)
        RemoveFromChannel(track);

    // The tracks that ended above are still there to be found finished.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const Channel& playing = m_channels[channel];
        if (playing.playlistRunning && playing.current && IsFinished(playing.current->c_str()))
            PlayPlaylistEntry(channel, 0.0f);
    }

    // Ended tracks are destroyed only after the playlist check; each has already left its channel.
    std::erase_if(m_tracks, [&](const std::unique_ptr<CAudioTrack>& track) {
        return std::find(ended.begin(), ended.end(), track.get()) != ended.end();
    });

    // Reported last: the interpreter may run script that plays or stops sounds.
    for (int i = 0; i < soundReports && g_pEventLoop; ++i)
        g_pEventLoop->EventDone("sound", nullptr);
}

void CAudioManager::RemoveFromChannel(CAudioTrack* track) {
    // Every copy of the pointer in its channel's list is removed.
    std::vector<CAudioTrack*>& tracks = m_channels[track->GetChannel()].tracks;
    std::erase(tracks, track);
}

// Destroys the track, taking it out of its channel first so the channel never keeps a freed
// pointer.
void CAudioManager::DeleteTrack(CAudioTrack* track) {
    RemoveFromChannel(track);
    std::erase_if(m_tracks,
                  [track](const std::unique_ptr<CAudioTrack>& owned) { return owned.get() == track; });
}

void CAudioManager::StopByName(const char* text, float fade) {
    // An empty text would match every track.
    if (!m_bReady || !text || !text[0])
        return;
    std::vector<CAudioTrack*> matching;
    for (const auto& track : m_tracks)
        if (NameContains(track->GetName(), text))
            matching.push_back(track.get());
    for (CAudioTrack* track : matching) {
        track->Stop(fade);
        if (fade <= 0.0f) {
            DeleteTrack(track);
            return;
        }
    }
}

void CAudioManager::RewindByName(const char* name) {
    // Only exact names, ignoring case, are rewound, and every such track is rewound whatever its
    // state.
    if (!m_bReady)
        return;
    for (const auto& track : m_tracks)
        if (NamesEqual(track->GetName(), name))
            track->Rewind();
}

CAudioTrack* CAudioManager::FindTrack(const char* name, bool (*test)(const CAudioTrack&)) const {
    // Returns the first track, in order of creation, that has that name and passes the test; the
    // callers' captureless lambdas convert to the function pointer.
    for (const auto& track : m_tracks)
        if (NamesEqual(track->GetName(), name) && test(*track))
            return track.get();
    return nullptr;
}

bool CAudioManager::IsPlaying(const char* name) const {
    return FindTrack(name, [](const CAudioTrack& track) { return track.IsPlaying(); }) != nullptr;
}

bool CAudioManager::IsFinished(const char* name) const {
    // Update runs its playlist check while ended tracks are still held, and that is when this
    // finds them.
    return FindTrack(name, [](const CAudioTrack& track) { return track.IsFinished(); }) != nullptr;
}

CAudioTrack* CAudioManager::GetTrack(int channel, int index) const {
    // The index counts within the channel's list in the order tracks were added; out of range
    // gives null.
    if (!ValidChannel(channel) || index < 0)
        return nullptr;
    const std::vector<CAudioTrack*>& tracks = m_channels[channel].tracks;
    return static_cast<std::size_t>(index) < tracks.size() ? tracks[static_cast<std::size_t>(index)]
                                                           : nullptr;
}

const char* CAudioManager::GetTrackName(int channel, int index) const {
    const CAudioTrack* track = GetTrack(channel, index);
    return track ? track->GetName() : nullptr;
}

void CAudioManager::PauseAll() {
    // Every track is suspended whatever its channel, even before Init.
    for (const auto& track : m_tracks)
        track->SuspendBuffer();
}

void CAudioManager::ResumeAll() {
    for (const auto& track : m_tracks)
        track->ResumeSuspendedBuffer();
}

void CAudioManager::SetChannelVolume(float volume, int channel) {
    if (!m_bReady || !ValidChannel(channel))
        return;
    // Example: 1.4 is stored as 1.0 and -0.2 as 0.0. Setting the effects channel also gives every
    // channel from index 2 upward the same volume. Playing tracks take the volume now; later ones
    // get it from Play.
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (channel == AUDIO_CHANNEL_EFFECTS)
        for (int shared = 2; shared < kChannelCount; ++shared)
            SetChannelVolume(volume, shared);
    m_channels[channel].volume = volume;
    for (CAudioTrack* track : m_channels[channel].tracks)
        track->SetVolume(volume);
}

float CAudioManager::GetChannelVolume(int channel) const {
    return ValidChannel(channel) ? m_channels[channel].volume : 0.0f;
}

void CAudioManager::RemoveIdleTracks(int channel) {
    if (!m_bReady || !ValidChannel(channel))
        return;
    // The list is copied because DeleteTrack edits the channel's list during the loop.
    const std::vector<CAudioTrack*> tracks = m_channels[channel].tracks;
    for (CAudioTrack* track : tracks)
        if (!track->IsPlaying())
            DeleteTrack(track);
}

void CAudioManager::AddToPlaylist(const char* name, int channel) {
    // Entries are appended as given, duplicates included. Order matters because PickPlaylistEntry
    // splits the list into halves.
    if (m_bReady && name && ValidChannel(channel))
        m_channels[channel].playlist.emplace_back(name);
}

// The list is split in two halves of n / 2 entries and the music half picks one of them; with an odd count
// the last entry is never picked. A single entry is always the pick.
const std::string* CAudioManager::PickPlaylistEntry(const Channel& channel) const {
    const std::size_t count = channel.playlist.size();
    if (count == 0)
        return nullptr;
    // Example: five entries give half = 2; music half 0 draws index 0 or 1, music half 1 draws 2
    // or 3.
    const std::size_t half = count / 2;
    if (half == 0)
        return &channel.playlist.front();
    const std::size_t index =
        half * (m_nMusicHalf != 0 ? 1 : 0) + static_cast<std::size_t>(RandomNext()) % half;
    return &channel.playlist[index];
}

void CAudioManager::PlayPlaylistEntry(int channel, float fade) {
    // The entry is recorded as current before it plays as a new streamed, non-looping track, so
    // Update sees it finish and draws the next one.
    Channel& playing = m_channels[channel];
    const std::string* entry = PickPlaylistEntry(playing);
    if (!entry)
        return;
    playing.current = *entry;
    Play(playing.current->c_str(), channel, true, false, true, fade);
}

void CAudioManager::StartPlaylist(int channel, float fade) {
    // A running playlist is left alone, so a repeated start does not cut the music.
    if (!m_bReady || !ValidChannel(channel) || m_channels[channel].playlistRunning)
        return;
    m_channels[channel].playlistRunning = true;
    PlayPlaylistEntry(channel, fade);
}

void CAudioManager::StopPlaylist(int channel, float fade) {
    if (!m_bReady || !ValidChannel(channel))
        return;
    Channel& playing = m_channels[channel];
    // The current entry is kept. The stop matches by substring, so any track whose name contains
    // that entry stops too.
    playing.playlistRunning = false;
    if (playing.current)
        StopByName(playing.current->c_str(), fade);
}

void CAudioManager::SetMusicHalf(int half) {
    // A running music playlist restarts at once, without fade, only when the half changes; a
    // stopped one starts with the new half.
    if (!m_bReady)
        return;
    if (m_channels[AUDIO_CHANNEL_MUSIC].playlistRunning) {
        if (half == m_nMusicHalf)
            return;
        m_nMusicHalf = half;
        StopPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
        StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    } else {
        m_nMusicHalf = half;
        StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    }
}
