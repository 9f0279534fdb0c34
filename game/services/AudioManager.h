// The non-spatial sound player of the gameplay scene: interface sounds, background music and a
// growing pool of spare sources for overlapping copies, all behind the player's sound switch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/routine/Routine.h"
#include "game/services/Game_Sounds.h"
#include "game/services/UI_Sounds.h"

namespace knead {

// Sound counts as on while the game manager exists and its save record's soundON is set; with
// it off every play operation does nothing and the sources stay disabled.
class AudioManager : public Component {
public:
    // Carrier of the pool's sources (designer-set).
    Ref<SceneObject> AudioPoolGO;
    // The one source that plays interface sounds (designer-set).
    Ref<AudioSource> ui_audioSource;
    // The background music source (designer-set).
    Ref<AudioSource> audioSourceBackground;
    // The music tracks; each lends its clip and volume to the background source.
    std::vector<Ref<AudioSource>> backgroundMusic;
    knead::UI_Sounds ui_sounds;
    // Held by pointer because a scene may leave it out ("game_sounds": null), and music then
    // stays off.
    std::shared_ptr<knead::Game_Sounds> game_sounds = std::make_shared<knead::Game_Sounds>();
    // Sources added to AudioPoolGO so far, in the order they were made.
    std::vector<Ref<AudioSource>> audioPool;
    // The track last started by PlayBackgroundMusic; -1 before the first.
    int32_t indexCurrentBackMusic = -1;
    // The running music routine; not running stands for "none".
    RoutineHandle playbackCoroutine;

    knead::UI_Sounds& UI_Sounds() { return ui_sounds; }
    // Null when the scene left the record out.
    knead::Game_Sounds* Game_Sounds() const { return game_sounds.get(); }

    void Reflect(Fields& f) override;
    // With the player's sound switch off the UI and music sources are disabled as the scene
    // loads, before anything sounds (the music source plays on enable).
    void OnEnable() override;
    // Starts the music routine when sound is on.
    void OnFirstFrame() override;

    // Copies the source into the UI source and plays it, cutting off a UI sound still playing.
    void PlaySoundUI(Ref<AudioSource> _audioSource);
    // Plays a copy of the source on a free pool source, at the time scale as pitch.
    void PlayAudioClone(Ref<AudioSource> audioSource);
    void PlayAudioCloneRandom(const std::vector<Ref<AudioSource>>& audioSources);
    // Plays the source itself at the time scale as pitch, unless it is already playing.
    void PlayAudio(Ref<AudioSource> audioSource);
    void PlayRandomAudio(const std::vector<Ref<AudioSource>>& audioSources);
    // Starts a random track, never the last one again when there is a choice.
    void PlayBackgroundMusic();
    // Applies the sound switch: sources on and the music routine running, or everything off.
    void UpdateSoundSettings();
    // Pauses every enabled pool source.
    void Pause();
    // Plays every enabled pool source again.
    void Continue();
    // Fades the music out over whole frames, then disables the background source.
    void StopBackground();
    // The target takes the clip and volume of `other`; nothing else is copied.
    void CopyAS(Ref<AudioSource> target, Ref<AudioSource> other);

private:
    static bool SoundOn();
    // The first disabled pool source, or a new one on AudioPoolGO; null without a carrier.
    AudioSource* FreeAudioSource();
    // Silences the music at once, without the fade.
    void ForceStopBackground();
    Routine PlaybackMusic_Coroutine();
    Routine CrossFadeBackMusic_Coroutine();
};

}  // namespace knead
