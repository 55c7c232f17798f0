/*
 * Plays sounds through three kinds of source: one shared source for flat effects, two pools of
 * positioned sources for effects and gun shots, and separate carrier objects made on first use for
 * music. A positioned sound takes a slot with TakeSlot, is set up and played, gets a return time
 * and is entered with Lend; ServicePool, run from Update, puts it back. Awake has to build the
 * pools first, since an empty pool plays nothing. Loudness is set twice over: as a factor on the
 * source, and in decibels on the mixer groups.
 */
#include "core/audio/AudioPlayer.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameSignals.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "core/settings/GameSettings.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"

#include <cmath>

namespace Skarnel {

SKY_DEFINE_RECORD(AudioItem) {
    r.Field("name", &AudioItem::name);
    r.Field("volume", &AudioItem::volume);
    r.Field("MinTimeBetweenCall", &AudioItem::MinTimeBetweenCall);
    r.Field("loop", &AudioItem::loop);
    r.Field("clip", &AudioItem::clip);
    r.Field("lastTimePlayed", &AudioItem::lastTimePlayed);
}

SKY_DEFINE_COMPONENT(AudioPlayer) {
    using A = AudioPlayer;
    r.Field("AudioList", &A::AudioList);
    r.Field("fireSoundParent", &A::fireSoundParent);
    r.Field("audioSourcesList_FireSound_Count", &A::audioSourcesList_FireSound_Count);
    r.Field("audioSourcesList_3DSound_Count", &A::audioSourcesList_3DSound_Count);
    r.Field("source", &A::source);
    r.Field("musicVolume", &A::musicVolume);
    r.Field("sfxVolume", &A::sfxVolume);
    r.Field("masterAudioMixer", &A::masterAudioMixer);
    r.Field("vehiclesAudioMixer", &A::vehiclesAudioMixer);
    r.Field("sfxAudioMixer", &A::sfxAudioMixer);
    r.Field("environmentSoundAudioMixer", &A::environmentSoundAudioMixer);
    r.Field("musicAudioMixer", &A::musicAudioMixer);
    r.Field("fightingMusicAudioMixer", &A::fightingMusicAudioMixer);
    r.Field("haveSongPlayedOnce", &A::haveSongPlayedOnce);
    r.Method("PlaySFX", &A::playSFX);
    r.Method("PlayMusic", &A::playMusic);
    r.Method("PauseSong", &A::PauseSong);
    r.Method("ResumeSong", &A::ResumeSong);
    r.Method("PauseFightingMusic", &A::PauseFightingMusic);
    r.Method("ResumeFightingMusic", &A::ResumeFightingMusic);
}

namespace {

const std::string kFightingMusic = "FightingMusic";

// The result points into the item's own list, so it holds only while that list is unchanged. It is
// null for an empty list and also when the drawn entry has no clip.
const engine::AudioClipPtr* RandomClip(const AudioItem& item) {
    if (item.clip.empty()) return nullptr;
    const engine::AudioClipPtr& clip = item.clip[engine::Random::Range(0, static_cast<int>(item.clip.size()))];
    return clip ? &clip : nullptr;
}

}  // namespace

// ---- creation ----

void AudioPlayer::Awake() {
    // The gameplay scene brings a new audio player on every load; the survivor keeps its pools.
    Skarnel::AudioPlayer* existing = GlobalAudioPlayer::audioPlayer();
    // Only this component is removed, not its object. The flag is set before the removal so that a
    // Start that still follows does not write the volumes again.
    if (existing && existing != this) {
        duplicate_ = true;
        gameObject()->RemoveComponent(this);
        return;
    }
    GlobalAudioPlayer::SetAudioPlayer(this);
    // Must exist before the pools are built, because PoolParent hangs the gun-shot sources under
    // it and otherwise falls back to the player itself.
    if (!fireSoundParent) {
        engine::GameObject* parent = engine::GameObject::Create("FireSoundParent", gameObject());
        parent->transform()->SetLocalPosition(engine::Vector3(0, 0, 0));
        fireSoundParent = parent;
    }
    source = GetComponent<engine::AudioSource>();
    if (!source) {
        engine::AudioSource* own = gameObject()->AddComponent<engine::AudioSource>();
        own->playOnAwake = false;
        source = own;
    }
    if (!poolsBuilt_) {
        BuildPool(Pool::Effect);
        BuildPool(Pool::GunShot);
        poolsBuilt_ = true;
    }
    if (const GameSettings* settings = GameSettings::Load()) {
        musicVolume = settings->MusicVolume;
        sfxVolume = settings->SFXVolume;
    }
    // Detached first, so that the end of a parent object in the scene cannot take the surviving
    // player with it.
    transform()->SetParent(nullptr);
    engine::DontDestroyOnLoad(gameObject());
}

void AudioPlayer::Start() {
    if (duplicate_) return;
    LoadSavedVolumes();
}

void AudioPlayer::LoadSavedVolumes() {
    SetMasterAudioMixerVolume(PlayerPrefsHandler::MasterVolume());
    SetVehiclesAudioMixerVolume(PlayerPrefsHandler::VehiclesVolume());
    SetSFXAudioMixerVolume(PlayerPrefsHandler::SFXVolume());
    SetEnvironmentSoundAudioMixerVolume(PlayerPrefsHandler::EnvironmentSoundVolume());
    SetMusicAudioMixerVolume(PlayerPrefsHandler::MusicVolume());
    SetFightingMusicAudioMixerVolume(PlayerPrefsHandler::FightingMusicVolume());
}

void AudioPlayer::OnDestroy() {
    // A removed duplicate comes through here too; without the comparison it would clear the
    // registration of the player that survives.
    if (GlobalAudioPlayer::audioPlayer() == this) GlobalAudioPlayer::SetAudioPlayer(nullptr);
}

// ---- pools ----

engine::Transform* AudioPlayer::PoolParent(Pool pool) const {
    if (pool == Pool::Effect) return transform();
    engine::GameObject* parent = fireSoundParent.get();
    return parent ? parent->transform() : transform();
}

engine::AudioSource* AudioPlayer::MakePooledSource(Pool pool, int number) {
    const char* prefix = pool == Pool::Effect ? "3DSound_" : "FireSound_";
    engine::GameObject* go = engine::GameObject::Create(prefix + std::to_string(number), PoolParent(pool)->gameObject());
    // Inactive means free throughout the pool code, so a new source starts out available. The
    // number is the slot index plus one: slot 0 becomes "3DSound_1" or "FireSound_1".
    go->SetActive(false);
    auto* s = go->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    if (pool == Pool::GunShot) {
        s->spatialBlend = 1;
        go->transform()->SetLocalPosition(engine::Vector3(0, 0, 0));
    }
    return s;
}

void AudioPlayer::BuildPool(Pool pool) {
    int count = pool == Pool::Effect ? audioSourcesList_3DSound_Count : audioSourcesList_FireSound_Count;
    // A negative count is treated as 0, which leaves the pool empty and makes TakeSlot answer -1.
    // Sources and slots get the same length because one index addresses both.
    if (count < 0) count = 0;
    auto& sources = Sources(pool);
    sources.clear();
    sources.reserve(count);
    Slots(pool).assign(count, Slot{});
    Lent(pool).clear();
    Lent(pool).reserve(count);
    for (int i = 0; i < count; ++i) sources.emplace_back(MakePooledSource(pool, i + 1));
}

int AudioPlayer::TakeSlot(Pool pool) {
    auto& sources = Sources(pool);
    if (sources.empty()) return -1;
    ServicePool(pool);  // rebuilds sources lost with a caller's object
    // The lowest free index wins. ServicePool has replaced lost sources that were on loan; a free
    // one that was destroyed is replaced here, so whatever index comes back refers to a live
    // source.
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i].IsAlive()) sources[i] = MakePooledSource(pool, static_cast<int>(i) + 1);
        if (!sources[i]->gameObject()->activeSelf()) return static_cast<int>(i);
    }
    // All busy: cut one off at random.
    return engine::Random::Range(0, static_cast<int>(sources.size()));
}

void AudioPlayer::Lend(Pool pool, int index) {
    Slot& slot = Slots(pool)[index];
    // A busy source that was cut off is in the list already; a second entry would make ServicePool
    // handle the same index twice.
    if (slot.lent) return;
    slot.lent = true;
    Lent(pool).push_back(index);
}

void AudioPlayer::ReturnToPool(Pool pool, int index) {
    engine::AudioSource* s = Sources(pool)[index].get();
    // The index stays in the lent list at this point: clearing the flag is what makes ServicePool
    // drop it at the end of its pass. The slot is reset even when the source is gone.
    Slots(pool)[index].returnAt = -1;
    Slots(pool)[index].lent = false;
    if (!s) return;
    s->Stop();
    engine::GameObject* go = s->gameObject();
    go->SetActive(false);
    // Back under the pool, so that a caller's object going away cannot take it along.
    if (go->transform()->parent() != PoolParent(pool)) go->transform()->SetParent(PoolParent(pool), false);
}

// Only lent sources can be due or lost with a caller's object: the free ones are not visited.
void AudioPlayer::ServicePool(Pool pool) {
    auto& sources = Sources(pool);
    auto& slots = Slots(pool);
    auto& lent = Lent(pool);
    const float now = engine::Time::time();
    // The list is compacted in place: with {2, 5, 7} on loan and 5 returned, 7 moves to the second
    // place and the list is cut to {2, 7}. Since kept never passes k, no unread entry is
    // overwritten.
    size_t kept = 0;
    for (size_t k = 0; k < lent.size(); ++k) {
        int i = lent[k];
        if (!sources[i].IsAlive()) {
            // Destroyed with the object it was lent to: make its replacement.
            sources[i] = MakePooledSource(pool, i + 1);
            slots[i] = Slot{};
            continue;
        }
        engine::AudioSource* s = sources[i].get();
        if (!s->gameObject()->activeSelf()) {
            slots[i].lent = false;  // put away by someone else: free again
        } else if (slots[i].returnAt >= 0) {
            // A sound of 1.5 seconds started at 12 goes back on the first pass at or after 13.5.
            // Looping sounds carry -1 and so skip this branch.
            if (now >= slots[i].returnAt) ReturnToPool(pool, i);
        } else if (!s->isPlaying() && !s->isPaused()) {
            // A looping sound its caller stopped.
            ReturnToPool(pool, i);
        }
        if (slots[i].lent) lent[kept++] = i;
    }
    lent.resize(kept);
}

void AudioPlayer::Update() {
    ServicePool(Pool::Effect);
    ServicePool(Pool::GunShot);
}

// A destroyed source is not counted as free, although TakeSlot would rebuild it when needed.
int AudioPlayer::FreeEffectSources() const {
    int n = 0;
    for (auto& s : audioSourcesList_3DSound)
        if (s.IsAlive() && !s->gameObject()->activeSelf()) ++n;
    return n;
}

int AudioPlayer::FreeGunShotSources() const {
    int n = 0;
    for (auto& s : fireAudioSourceList3D)
        if (s.IsAlive() && !s->gameObject()->activeSelf()) ++n;
    return n;
}

// ---- effects ----

void AudioPlayer::playSFX(const std::string& soundName) {
    bool found = false;
    engine::AudioSource* s = source.get();
    for (const AudioItem& item : AudioList) {
        // Items may share a name, and each match is played, so one call can layer several sounds.
        // They go through one source, whose volume ends up as that of the last match. A known name
        // without a usable clip stays silent and is not logged as missing.
        if (item.name != soundName) continue;
        found = true;
        const engine::AudioClipPtr* clip = RandomClip(item);
        if (!clip || !s) continue;
        s->PlayOneShot(*clip);
        s->volume = sfxVolume * item.volume;
        s->loop = item.loop;
    }
    if (!found) engine::Log::Info(this, "no sfx found with name: " + soundName);
}

// Each matching item takes its own source, but only the last one is returned, or null if none
// could play. The source is on loan: after its return time it may carry another sound, so callers
// should not hold on to it. For a looping sound the caller has to keep it, since stopping it is
// what frees the slot.
engine::AudioSource* AudioPlayer::playSFXAtPosition(const std::string& soundName, const engine::Vector3& position,
                                                    engine::Transform* parent) {
    engine::AudioSource* last = nullptr;
    bool found = false;
    for (const AudioItem& item : AudioList) {
        if (item.name != soundName) continue;
        found = true;
        const engine::AudioClipPtr* clip = RandomClip(item);
        if (!clip) continue;
        int index = TakeSlot(Pool::Effect);
        if (index < 0) continue;
        engine::AudioSource* s = audioSourcesList_3DSound[index].get();
        engine::GameObject* go = s->gameObject();
        engine::Transform* under = parent ? parent : transform()->root();
        if (go->transform()->parent() != under) go->transform()->SetParent(under);
        go->name = item.name;
        // Set after the change of parent, so the world position holds whatever the new parent's
        // transform is.
        go->transform()->SetPosition(position);
        go->SetActive(true);
        s->clip = *clip;
        s->spatialBlend = 1;
        s->minDistance = 4;
        s->maxDistance = 100;
        s->volume = item.volume * sfxVolume;
        s->outputAudioMixerGroup = sfxAudioMixer;
        s->loop = item.loop;
        s->Play();
        // A looping sound keeps its source until it is stopped.
        effectSlots_[index].returnAt = item.loop ? -1.f : engine::Time::time() + (*clip)->length;
        Lend(Pool::Effect, index);
        last = s;
    }
    if (!found) engine::Log::Error(this, "no sfx found with name: " + soundName);
    return last;
}

engine::AudioSource* AudioPlayer::PlayGunSoundAtPosition(const engine::AudioClipPtr& clip,
                                                         const engine::Vector3& position) {
    if (!clip) return nullptr;
    int index = TakeSlot(Pool::GunShot);
    if (index < 0) return nullptr;
    engine::AudioSource* s = fireAudioSourceList3D[index].get();
    engine::GameObject* go = s->gameObject();
    engine::Transform* under = PoolParent(Pool::GunShot);
    if (go->transform()->parent() != under) go->transform()->SetParent(under);
    go->transform()->SetPosition(position);
    go->SetActive(true);
    s->clip = clip;
    // The pitch varies between 0.9 and 1, so that repeated shots differ slightly; a random value
    // of 0.5 gives 0.95.
    s->pitch = 0.9f + 0.1f * engine::Random::Value();
    s->spatialBlend = 1;
    s->minDistance = 4;
    s->maxDistance = 60;
    s->volume = sfxVolume;
    s->outputAudioMixerGroup = sfxAudioMixer;
    s->loop = false;
    s->Play();
    gunSlots_[index].returnAt = engine::Time::time() + clip->length;
    Lend(Pool::GunShot, index);
    return s;
}

void AudioPlayer::playSFXAudioClip(const engine::AudioClipPtr& clip, bool loop) {
    engine::AudioSource* s = source.get();
    if (!s || !clip) return;
    s->PlayOneShot(clip);
    s->volume = sfxVolume;
    s->loop = loop;
}

// ---- music ----

engine::AudioSource* AudioPlayer::MakeCarrier(const char* name, ObjectRef& carrier, engine::AudioMixerGroup* output) {
    // The carrier is made on first use and then reused, so a new track replaces the old one on the
    // same source. The output group is applied only at creation; a later call with another group
    // would not change it.
    if (!carrier) {
        engine::GameObject* go = engine::GameObject::Create(name, gameObject());
        auto* s = go->AddComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->outputAudioMixerGroup = output;
        carrier = go;
    }
    return carrier->GetComponent<engine::AudioSource>();
}

void AudioPlayer::playMusic(const std::string& musicName) {
    engine::AudioSource* s = MakeCarrier("Music", music, nullptr);
    if (!s) return;
    for (const AudioItem& item : AudioList) {
        // Takes the first clip rather than a random one, and loops it whatever the item says. An
        // unknown name leaves the present music playing; with several matches the last one
        // remains.
        if (item.name != musicName || item.clip.empty() || !item.clip.front()) continue;
        s->clip = item.clip.front();
        s->loop = true;
        s->volume = item.volume * musicVolume;
        s->Play();
    }
}

void AudioPlayer::PlaySong(const engine::AudioClipPtr& clip, bool loop) {
    engine::AudioSource* s = MakeCarrier("RadioSong", songAudioSourceObject, musicAudioMixer);
    songAudioSource = s;
    if (!s) return;
    s->clip = clip;
    s->loop = loop;
    // Full volume on the source, unlike playMusic: here the loudness is left to the music mixer
    // group given to the carrier.
    s->volume = 1;
    s->Play();
}

void AudioPlayer::PauseSong() {
    if (engine::AudioSource* s = songAudioSource.get()) s->Pause();
}

void AudioPlayer::ResumeSong() {
    if (engine::AudioSource* s = songAudioSource.get()) s->UnPause();
}

void AudioPlayer::PlayFightingMusic(const engine::AudioClipPtr& clip, bool loop) {
    engine::AudioSource* s = MakeCarrier("FightingMusic", fightingMusicAudioSourceObject, fightingMusicAudioMixer);
    fightingMusicAudioSource = s;
    if (!s) return;
    s->clip = clip;
    s->loop = loop;
    s->volume = 1;
    s->Play();
}

void AudioPlayer::PauseFightingMusic() {
    // The music plays on under the loading picture.
    if (FadeInOutController::IsLoadingPanelShown()) return;
    // Nor while the running task opens with a cut-scene.
    bool cutScene = false;
    // Listeners answer through the argument, which is read back afterwards. If none sets it, it
    // stays false and the music is paused.
    GameSignals::TaskStartsWithCutSceneAsked().Invoke(cutScene);
    if (cutScene) return;
    if (engine::AudioSource* s = fightingMusicAudioSource.get()) s->Pause();
}

void AudioPlayer::ResumeFightingMusic() {
    if (engine::AudioSource* s = fightingMusicAudioSource.get()) {
        s->UnPause();
        return;
    }
    // Reached when there is no fighting source yet, so resuming also serves as the first start. Of
    // several items with this name the last one is used, with a random clip from its list.
    const AudioItem* last = nullptr;
    for (const AudioItem& item : AudioList)
        if (item.name == kFightingMusic) last = &item;
    if (!last) return;
    if (const engine::AudioClipPtr* clip = RandomClip(*last)) PlayFightingMusic(*clip, last->loop);
}

// ---- mixer volumes ----

float AudioPlayer::ReadVolume(engine::AudioMixerGroup* group, const std::string& parameter) const {
    // An unassigned group falls back to the master group's mixer, still under the channel's own
    // parameter name. A failed read gives 0 dB, which looks the same as a stored 0.
    engine::AudioMixerGroup* g = group ? group : masterAudioMixer;
    float db = 0;
    if (g && g->audioMixer && g->audioMixer->GetFloat(parameter, db)) return db;
    return 0;
}

void AudioPlayer::WriteVolume(engine::AudioMixerGroup* group, const std::string& parameter, float db) {
    // Checked before the clamp because NaN compares false with both limits and could pass through
    // it. Infinite values are refused as well, and the mixer keeps its level.
    if (!std::isfinite(db)) {
        engine::Log::Error(this, "volume " + parameter + " is not a number; kept as it was");
        return;
    }
    engine::AudioMixerGroup* g = group ? group : masterAudioMixer;
    if (!g || !g->audioMixer) return;
    g->audioMixer->SetFloat(parameter, engine::Mathf::Clamp(db, kMinVolumeDb, kMaxVolumeDb));
}

// The accessors from here on differ only in mixer group and parameter name; reading and writing
// must use the same pair, or a settings screen would show another channel's level.
float AudioPlayer::MasterAudioMixerVolume() const { return ReadVolume(masterAudioMixer, _masterVolumeParameter); }
void AudioPlayer::SetMasterAudioMixerVolume(float db) { WriteVolume(masterAudioMixer, _masterVolumeParameter, db); }
float AudioPlayer::VehiclesAudioMixerVolume() const { return ReadVolume(vehiclesAudioMixer, _vehicleVolumeParameter); }
void AudioPlayer::SetVehiclesAudioMixerVolume(float db) { WriteVolume(vehiclesAudioMixer, _vehicleVolumeParameter, db); }
float AudioPlayer::SFXAudioMixerVolume() const { return ReadVolume(sfxAudioMixer, _sfxVolumeParameter); }
void AudioPlayer::SetSFXAudioMixerVolume(float db) { WriteVolume(sfxAudioMixer, _sfxVolumeParameter, db); }
float AudioPlayer::EnvironmentSoundAudioMixerVolume() const {
    return ReadVolume(environmentSoundAudioMixer, _environmentVolumeParameter);
}
void AudioPlayer::SetEnvironmentSoundAudioMixerVolume(float db) {
    WriteVolume(environmentSoundAudioMixer, _environmentVolumeParameter, db);
}
float AudioPlayer::MusicAudioMixerVolume() const { return ReadVolume(musicAudioMixer, _musicVolumeParameter); }
void AudioPlayer::SetMusicAudioMixerVolume(float db) { WriteVolume(musicAudioMixer, _musicVolumeParameter, db); }
float AudioPlayer::FightingMusicAudioMixerVolume() const {
    return ReadVolume(fightingMusicAudioMixer, _fightingMusicVolumeParameter);
}
void AudioPlayer::SetFightingMusicAudioMixerVolume(float db) {
    WriteVolume(fightingMusicAudioMixer, _fightingMusicVolumeParameter, db);
}

}  // namespace Skarnel
