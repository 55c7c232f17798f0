#include "engine/audio/AudioDevice.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace engine::AudioDevice {
namespace {

struct Device {
    bool open = false;
    std::map<std::string, Mix_Chunk*> chunks;  // by file
};
Device& D() {
    static Device d;
    return d;
}

Mix_Chunk* ChunkFor(const AudioClip& clip) {
    if (clip.file.empty()) return nullptr;
    auto it = D().chunks.find(clip.file);
    if (it != D().chunks.end()) return it->second;
    // Clip files are data: no absolute paths or climbing out of the assets folder.
    Mix_Chunk* chunk = nullptr;
    if (std::string why = Assets::CheckDataPath(clip.file); !why.empty()) {
        Log::WarningOnce("audiofile:" + clip.file, "sound " + clip.name + ": " + why);
    } else {
        std::string path = Assets::Root() + "/" + clip.file;
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) Log::WarningOnce("audiofile:" + clip.file, "cannot load sound " + path + ": " + Mix_GetError());
    }
    D().chunks[clip.file] = chunk;
    return chunk;
}

int Volume(float gain) { return std::clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

}  // namespace

bool Open() {
    if (D().open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("audio: no device (") + SDL_GetError() + "), sounds stay silent");
        return false;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Info(std::string("audio: no device (") + Mix_GetError() + "), sounds stay silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(64);
    D().open = true;
    return true;
}

void Close() {
    if (!D().open) return;
    Mix_HaltChannel(-1);
    for (auto& [f, c] : D().chunks)
        if (c) Mix_FreeChunk(c);
    D().chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    D().open = false;
}

bool IsOpen() { return D().open; }

int Play(const AudioClip& clip, bool loop, float gain) {
    if (!D().open) return -1;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return -1;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch >= 0) Mix_Volume(ch, Volume(gain));
    return ch;
}

void SetGain(int voice, float gain) {
    if (D().open && voice >= 0) Mix_Volume(voice, Volume(gain));
}
void Pause(int voice) {
    if (D().open && voice >= 0) Mix_Pause(voice);
}
void Resume(int voice) {
    if (D().open && voice >= 0) Mix_Resume(voice);
}
void Stop(int voice) {
    if (D().open && voice >= 0) Mix_HaltChannel(voice);
}

}  // namespace engine::AudioDevice
