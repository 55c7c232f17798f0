// The sound device's OpenAL side, and SDL's WAV loader: in the window module with the other
// platform libraries, attached to the engine's AudioDevice calls while the device is open.
#include "engine/audio/AudioDevice.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <string>

// stb_vorbis from libstb (linked with the library); only its decoder entry points.
extern "C" int stb_vorbis_decode_filename(const char* filename, int* channels, int* sample_rate, short** output);

namespace engine::AudioDevice {
namespace {

// A voice id keeps its slot number in the low byte, so this may grow to 256 at most; beyond that
// the numbers would run into the generation bits.
constexpr int kVoices = 64;

// One OpenAL source, made in Open and reused for one sound after another. The generation counts
// the plays, which is how an old voice id stops matching. A sound that ends by itself leaves busy
// set; PlayOn notices that the source has stopped and takes the slot again.
struct Slot {
    ALuint source = 0;
    uint32_t generation = 0;
    bool busy = false;
    bool paused = false;
};

// The state shared by the functions here. A non-null context is the test for "open"; device and
// context are set together and cleared together, also when Open fails half way.
struct Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    Slot slots[kVoices];
    struct Buffer {
        ALuint id = 0;  // 0 when the file failed to load
        float seconds = 0;
    };
    // Holds failures too, so a bad file is decoded and reported once and not at each play. Close
    // empties it, and files are tried afresh after the next Open.
    std::map<std::string, Buffer> buffers;  // by file
};
Device& D() {
    static Device d;
    return d;
}

// Compares backward from the last character, ignoring case, so "Hit.OGG" ends with ".ogg". The
// size check keeps the comparison from running past the front of a short name.
bool EndsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    if (s.size() < t.size()) return false;
    return std::equal(t.rbegin(), t.rend(), s.rbegin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Brings what SDL can load to 16-bit samples of one or two channels and leaves the sample rate
// alone. `out` is written only after the last step that can fail.
bool DecodeWav(const std::string& path, Pcm& out, std::string& error) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        error = SDL_GetError();
        return false;
    }
    // Mono stays mono, which matters later: OpenAL places only mono buffers in space. More than
    // two channels are mixed down to two by the converter.
    int channels = std::min<int>(spec.channels, 2);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, spec.freq) < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(data);
        return false;
    }
    // SDL converts in place, so the buffer must hold the largest intermediate form, len_mult times
    // the input, and not just the result. The floor of 1 leaves room for the plain copy.
    std::vector<Uint8> work(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
    std::copy(data, data + length, work.begin());
    SDL_FreeWAV(data);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    // len_cvt is filled in by SDL_ConvertAudio; when no conversion was needed the loaded length is
    // the answer.
    size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    out.channels = channels;
    out.sampleRate = spec.freq;
    // Two bytes make a sample, and an odd last byte is dropped: 1001 bytes give 500 samples, and
    // 1000 bytes are copied.
    out.samples.resize(bytes / 2);
    std::copy(work.data(), work.data() + out.samples.size() * 2, reinterpret_cast<Uint8*>(out.samples.data()));
    return true;
}

// The decoder returns frames, one sample per channel each, or a negative number on failure. It
// allocates the samples with malloc, so both ways out release them with std::free.
bool DecodeOgg(const std::string& path, Pcm& out, std::string& error) {
    int channels = 0, rate = 0;
    short* samples = nullptr;
    int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &samples);
    if (frames < 0 || !samples || channels <= 0) {
        error = "not an Ogg Vorbis file";
        std::free(samples);
        return false;
    }
    // More than two channels: keep the first two, as a stereo device plays them.
    int kept = std::min(channels, 2);
    out.channels = kept;
    out.sampleRate = rate;
    out.samples.resize(static_cast<size_t>(frames) * kept);
    // Samples are interleaved. With 6 channels, frame 2 is read from 12 and 13 and lands in 4 and
    // 5.
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < kept; ++c) out.samples[static_cast<size_t>(f) * kept + c] = samples[static_cast<size_t>(f) * channels + c];
    std::free(samples);
    return true;
}

// Gives the clip's buffer, loading the file on first use. Id 0 means the clip cannot be played;
// that answer is cached like a good one.
Device::Buffer BufferFor(const AudioClip& clip) {
    if (clip.file.empty()) return {};
    auto it = D().buffers.find(clip.file);
    if (it != D().buffers.end()) return it->second;
    ALuint buffer = 0;
    float seconds = 0;
    // Clip files are data: no absolute paths or climbing out of the assets folder.
    if (std::string why = Assets::CheckDataPath(clip.file); !why.empty()) {
        Log::WarningOnce("audiofile:" + clip.file, "sound " + clip.name + ": " + why);
    } else {
        std::string path = Assets::Root() + "/" + clip.file;
        Pcm pcm;
        std::string error;
        if (!DecodeFile(path, pcm, error)) {
            Log::WarningOnce("audiofile:" + clip.file, "cannot load sound " + path + ": " + error);
        } else {
            // samples counts both channels, hence the product: 88200 stereo samples at 44100 Hz
            // last one second.
            seconds = pcm.sampleRate > 0 ? static_cast<float>(pcm.samples.size()) / (pcm.channels * pcm.sampleRate) : 0.f;
            alGenBuffers(1, &buffer);
            alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                         static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                Log::WarningOnce("audiofile:" + clip.file, "the audio device refused sound " + path);
                alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
        }
    }
    // Reached on success and on each kind of failure, so the next call returns from the lookup
    // above.
    D().buffers[clip.file] = {buffer, seconds};
    return {buffer, seconds};
}

// A voice id: the slot in the low byte, its generation above.
int IdOf(int slot) { return static_cast<int>((D().slots[slot].generation & 0x7FFFFF) << 8) | slot; }
// Resolves an id to its slot, or null when the device is closed, the id is negative, or the slot
// has been stopped or given to a newer sound. Slot 3 in generation 2 has id 515; after the next
// play there it is 771, and 515 finds nothing. The generation is cut to 23 bits so that ids stay
// non-negative and -1 can mean "no voice".
Slot* SlotOf(int voice) {
    if (!D().context || voice < 0) return nullptr;
    int index = voice & 0xFF;
    if (index >= kVoices) return nullptr;
    Slot& s = D().slots[index];
    if (!s.busy || IdOf(index) != voice) return nullptr;
    return &s;
}

// A paused source does not count as finished. The initial value makes a failed query read as
// stopped.
bool Finished(const Slot& s) {
    ALint state = AL_STOPPED;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED || state == AL_INITIAL;
}

// Negative and non-finite gains become silence; there is no upper limit.
float SafeGain(float g) { return std::isfinite(g) ? std::max(0.f, g) : 0.f; }

int PlayOn(const AudioClip& clip, bool loop, float gain) {
    if (!D().context) return -1;
    Device::Buffer buffer = BufferFor(clip);
    if (!buffer.id) return -1;
    // A clip longer than its file (a short placeholder loop for a long piece) repeats the file
    // until the clip's own clock stops the voice.
    bool repeat = loop || clip.length > buffer.seconds * 1.05f;
    for (int i = 0; i < kVoices; ++i) {
        Slot& s = D().slots[i];
        // The paused flag is asked first because pausing a source that has already ended leaves it
        // stopped; its state alone would give the slot away.
        if (s.busy && (s.paused || !Finished(s))) continue;
        s.busy = true;
        s.paused = false;
        // Must come before IdOf below: the new number is what cuts off whoever still holds the
        // slot's previous id.
        ++s.generation;
        // OpenAL refuses a new buffer on a source that is playing or paused, so the stop comes
        // first.
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, static_cast<ALint>(buffer.id));
        alSourcei(s.source, AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
        alSourcef(s.source, AL_GAIN, SafeGain(gain));
        // The source still has the pitch and position of its last sound. Reset them, and sit it on
        // the listener until an update places it.
        alSourcef(s.source, AL_PITCH, 1.f);
        alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s.source, AL_POSITION, 0, 0, 0);
        alSourcePlay(s.source);
        return IdOf(i);
    }
    return -1;  // every voice busy: this one stays silent, its clock still runs
}

void SetGainOf(int voice, float gain) {
    if (Slot* s = SlotOf(voice)) alSourcef(s->source, AL_GAIN, SafeGain(gain));
}

void UpdateVoice(int voice, float gain, float pitch, const Vector3& position, bool positional) {
    Slot* s = SlotOf(voice);
    if (!s) return;
    alSourcef(s->source, AL_GAIN, SafeGain(gain));
    // OpenAL wants a positive pitch, so the sign is dropped and the size limited: -1.5 plays at
    // 1.5, 0 at 0.01, 9 at 4, and NaN at normal speed.
    float p = std::isfinite(pitch) ? std::clamp(std::fabs(pitch), 0.01f, 4.f) : 1.f;
    alSourcef(s->source, AL_PITCH, p);
    // A position that is not finite falls back to the listener's own place, like a sound that is
    // not positional.
    if (positional && std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) {
        alSourcei(s->source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(s->source, AL_POSITION, position.x, position.y, -position.z);
    } else {
        alSourcei(s->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s->source, AL_POSITION, 0, 0, 0);
    }
}

// The flag does two things: it keeps PlayOn from taking the slot and makes Sounding answer false.
void PauseVoice(int voice) {
    if (Slot* s = SlotOf(voice)) {
        alSourcePause(s->source);
        s->paused = true;
    }
}
void ResumeVoice(int voice) {
    // Playing a source that already plays would restart it from the beginning, so only a paused
    // voice is resumed.
    if (Slot* s = SlotOf(voice); s && s->paused) {
        s->paused = false;
        alSourcePlay(s->source);
    }
}
void StopVoice(int voice) {
    if (Slot* s = SlotOf(voice)) {
        alSourceStop(s->source);
        // Frees the slot at once and makes the id stale without waiting for the next play.
        s->busy = false;
        s->paused = false;
    }
}

bool Sounding(int voice) {
    Slot* s = SlotOf(voice);
    return s && !s->paused && !Finished(*s);
}

// No voice is looked up here, so the open check that SlotOf makes for the others has to be made
// directly.
void PlaceListener(const Vector3& p, const Vector3& f, const Vector3& u) {
    if (!D().context) return;
    // The game's +Z forward is OpenAL's -Z: mirror z for the ears and the sources alike.
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    // OpenAL reads six floats, forward and then up.
    float orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// Passes the engine's calls on to the functions above. It has no state of its own; everything is
// in D().
class OpenAlOutput final : public Output {
public:
    int Play(const AudioClip& clip, bool loop, float gain) override { return PlayOn(clip, loop, gain); }
    void SetGain(int voice, float gain) override { SetGainOf(voice, gain); }
    void Update(int voice, float gain, float pitch, const Vector3& position, bool positional) override {
        UpdateVoice(voice, gain, pitch, position, positional);
    }
    void Pause(int voice) override { PauseVoice(voice); }
    void Resume(int voice) override { ResumeVoice(voice); }
    void Stop(int voice) override { StopVoice(voice); }
    void SetListener(const Vector3& p, const Vector3& f, const Vector3& u) override { PlaceListener(p, f, u); }
    bool IsSounding(int voice) override { return Sounding(voice); }
};
// A static object, because Attach is given its address and it must live until Close detaches it.
OpenAlOutput gOutput;

}  // namespace

// Chooses the decoder by extension alone and needs no open device. `out` is emptied first and the
// decoders fill it only on success, so a failure leaves it empty.
bool DecodeFile(const std::string& path, Pcm& out, std::string& error) {
    out = Pcm();
    if (EndsWith(path, ".ogg")) return DecodeOgg(path, out, error);
    if (EndsWith(path, ".wav")) return DecodeWav(path, out, error);
    error = "not a .wav or .ogg file";
    return false;
}

// Calling it again while open does nothing. A failure leaves both pointers null, so a later call
// may try again.
bool Open() {
    Device& d = D();
    if (d.context) return true;
    // The sound libraries print their own complaints when there is no card; the one line below says it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Descriptor 2 points at /dev/null while the device opens and is restored right after. This
    // affects the whole process, so other threads' error output is dropped for that moment too. If
    // dup fails nothing is redirected, since it could not be undone.
    int savedErr = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (savedErr >= 0 && null >= 0) dup2(null, 2);
    d.device = alcOpenDevice(nullptr);
    if (savedErr >= 0) {
        dup2(savedErr, 2);
        close(savedErr);
    }
    if (null >= 0) close(null);
    if (!d.device) {
        Log::Info("audio: no sound device, sounds stay silent");
        return false;
    }
    d.context = alcCreateContext(d.device, nullptr);
    if (!d.context || !alcMakeContextCurrent(d.context)) {
        Log::Info("audio: the sound device failed to start, sounds stay silent");
        if (d.context) alcDestroyContext(d.context);
        alcCloseDevice(d.device);
        d.context = nullptr;
        d.device = nullptr;
        return false;
    }
    // Distance fades come from the sources' own rolloff; the device only places the sound.
    alDistanceModel(AL_NONE);
    for (Slot& s : d.slots) {
        alGenSources(1, &s.source);
        alSourcef(s.source, AL_ROLLOFF_FACTOR, 0.f);
    }
    // Clears errors left by the set-up, which BufferFor's first check would otherwise blame on a
    // sound file.
    alGetError();
    Attach(&gOutput);
    return true;
}

// The order matters. The engine is detached first, sources go before buffers because OpenAL will
// not delete a buffer still attached to a source, and the context goes last because the deletions
// need it.
void Close() {
    Device& d = D();
    if (!d.context) return;
    Attach(nullptr);
    for (Slot& s : d.slots) {
        alSourceStop(s.source);
        alDeleteSources(1, &s.source);
        s = Slot();
    }
    for (auto& [file, buffer] : d.buffers)
        if (buffer.id) alDeleteBuffers(1, &buffer.id);
    d.buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d.context);
    alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
}

}  // namespace engine::AudioDevice
