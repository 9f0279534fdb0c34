// The audio manager's sound switch, pool, music playlist routine and fade-out.
#include "game/services/AudioManager.h"

#include "engine/base/Random.h"
#include "engine/scene/Time.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(AudioManager);

namespace {
// The playlist routine looks at the pool and the music this often.
constexpr float kMusicCheckSeconds = 0.5f;
// Volume lost per frame of the fade, as a multiple of the physics step.
constexpr float kFadeRate = 0.3f;
}  // namespace

void AudioManager::Reflect(Fields& f) {
    f("AudioPoolGO", AudioPoolGO)("ui_audioSource", ui_audioSource)(
        "audioSourceBackground", audioSourceBackground)("backgroundMusic", backgroundMusic)(
        "ui_sounds", ui_sounds)("game_sounds", game_sounds);
}

bool AudioManager::SoundOn() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->playerData.soundON;
}

void AudioManager::OnEnable() {
    // The player's switch is off (without a game manager there is no switch to follow).
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->playerData.soundON) return;
    if (AudioSource* ui = ui_audioSource.Get()) ui->SetEnabled(false);
    ForceStopBackground();
}

void AudioManager::OnFirstFrame() {
    if (SoundOn()) playbackCoroutine = StartRoutine(PlaybackMusic_Coroutine());
}

void AudioManager::CopyAS(Ref<AudioSource> target, Ref<AudioSource> other) {
    AudioSource* t = target.Get();
    AudioSource* o = other.Get();
    if (!t || !o) return;
    t->clip = o->clip;
    t->volume = o->volume;
}

void AudioManager::PlaySoundUI(Ref<AudioSource> _audioSource) {
    if (!SoundOn() || !_audioSource || !ui_audioSource) return;
    CopyAS(ui_audioSource, _audioSource);
    // Play restarts the source, so a UI sound still playing is cut off by the new one.
    ui_audioSource->Play();
}

AudioSource* AudioManager::FreeAudioSource() {
    for (const Ref<AudioSource>& s : audioPool)
        if (AudioSource* source = s.Get(); source && !source->IsEnabled()) return source;
    SceneObject* carrier = AudioPoolGO.Get();
    if (!carrier) return nullptr;
    AudioSource* added = carrier->AddComponent<AudioSource>();
    added->playOnEnable = false;
    audioPool.push_back(added);
    return added;
}

void AudioManager::PlayAudioClone(Ref<AudioSource> audioSource) {
    if (!SoundOn() || !audioSource) return;
    AudioSource* a = FreeAudioSource();
    if (!a) return;
    CopyAS(a, audioSource);
    // Enabled until the music routine finds it silent, so it is not handed out twice meanwhile.
    a->SetEnabled(true);
    a->pitch = Time::TimeScale();
    a->Play();
}

void AudioManager::PlayAudioCloneRandom(const std::vector<Ref<AudioSource>>& audioSources) {
    if (audioSources.empty()) return;
    PlayAudioClone(audioSources[static_cast<size_t>(
        Random::Below(static_cast<int>(audioSources.size())))]);
}

void AudioManager::PlayAudio(Ref<AudioSource> audioSource) {
    AudioSource* a = audioSource.Get();
    if (!SoundOn() || !a) return;
    a->pitch = Time::TimeScale();
    if (!a->IsPlaying()) a->Play();
}

void AudioManager::PlayRandomAudio(const std::vector<Ref<AudioSource>>& audioSources) {
    if (audioSources.empty()) return;
    PlayAudio(audioSources[static_cast<size_t>(
        Random::Below(static_cast<int>(audioSources.size())))]);
}

void AudioManager::PlayBackgroundMusic() {
    if (!SoundOn() || !game_sounds || backgroundMusic.empty()) return;
    const int n = static_cast<int>(backgroundMusic.size());
    int pick;
    if (n > 1 && indexCurrentBackMusic >= 0 && indexCurrentBackMusic < n) {
        // A uniform pick from the indexes without the last track, made without building the
        // list: the routine calls this whenever a track ends.
        int r = Random::Below(n - 1);
        pick = r >= indexCurrentBackMusic ? r + 1 : r;
    } else {
        pick = Random::Below(n);
    }
    indexCurrentBackMusic = pick;
    CopyAS(audioSourceBackground, backgroundMusic[static_cast<size_t>(pick)]);
    if (AudioSource* bg = audioSourceBackground.Get()) bg->Play();
}

void AudioManager::UpdateSoundSettings() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (gm->playerData.soundON) {
        // A routine that has not yet noticed a quick off-and-on is still running: keep it, so
        // there is never a second one.
        if (!playbackCoroutine.IsRunning()) {
            playbackCoroutine = StartRoutine(PlaybackMusic_Coroutine());
        }
        if (AudioSource* ui = ui_audioSource.Get()) ui->SetEnabled(true);
        if (AudioSource* bg = audioSourceBackground.Get()) bg->SetEnabled(true);
    } else {
        if (AudioSource* ui = ui_audioSource.Get()) ui->SetEnabled(false);
        ForceStopBackground();
    }
}

void AudioManager::ForceStopBackground() {
    if (AudioSource* bg = audioSourceBackground.Get()) bg->SetEnabled(false);
}

void AudioManager::Pause() {
    for (const Ref<AudioSource>& s : audioPool)
        if (AudioSource* source = s.Get(); source && source->IsEnabled()) source->Pause();
}

void AudioManager::Continue() {
    for (const Ref<AudioSource>& s : audioPool)
        if (AudioSource* source = s.Get(); source && source->IsEnabled()) source->Play();
}

void AudioManager::StopBackground() {
    StartRoutine(CrossFadeBackMusic_Coroutine());
}

Routine AudioManager::PlaybackMusic_Coroutine() {
    for (;;) {
        if (!SoundOn()) {
            for (const Ref<AudioSource>& s : audioPool)
                if (AudioSource* source = s.Get()) source->SetEnabled(false);
            playbackCoroutine.Reset();
            co_return;
        }
        // Finished clones go back to the pool.
        for (const Ref<AudioSource>& s : audioPool)
            if (AudioSource* source = s.Get(); source && !source->IsPlaying())
                source->SetEnabled(false);
        AudioSource* bg = audioSourceBackground.Get();
        if (indexCurrentBackMusic >= 0 && bg && !bg->IsPlaying()) PlayBackgroundMusic();
        co_await WaitSeconds(kMusicCheckSeconds);
    }
}

Routine AudioManager::CrossFadeBackMusic_Coroutine() {
    for (;;) {
        AudioSource* bg = audioSourceBackground.Get();
        if (!bg) co_return;
        if (bg->volume <= 0) {
            bg->SetEnabled(false);
            co_return;
        }
        // Paced by the physics step rather than the frame time, so the fade lasts a fixed
        // number of frames.
        bg->volume -= kFadeRate * Time::FixedDeltaTime();
        co_await WaitFrame();
    }
}

}  // namespace knead
