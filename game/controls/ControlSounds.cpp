// Sound-bank playback shared by the modeling, baking and slicing controls.
#include "game/controls/ControlSounds.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "game/services/SoundsManager.h"

namespace knead {

namespace {
// Plays random clips of a named bank as spatial sounds on the main camera's object, passing null
// when there is no camera. One-shots are started and not kept, while a loop lives in an emitter
// held by the caller, which KeepLoopPlaying fills or resumes and StopLoop silences without
// releasing.
SceneObject* MainCameraObject() {
    Camera* camera = Camera::Main();
    return camera ? &camera->GetSceneObject() : nullptr;
}
}  // namespace

void PlayCameraOneShot(const char* bank) {
    SoundsManager::CreateSpatialSoundOnObject(SoundsManager::RandomClipFromBank(bank), -1, true,
                                              MainCameraObject());
}

void KeepLoopPlaying(std::shared_ptr<SoundEmitter>& emitter, const char* bank) {
    if (!emitter || !emitter->GO) {
        emitter = SoundsManager::CreateSpatialSoundOnObject(SoundsManager::RandomClipFromBank(bank),
                                                            -1, false, MainCameraObject());
        if (emitter && emitter->AS) emitter->AS->loop = true;
        return;
    }
    // No new clip is drawn here, and a source that is still playing is left alone, so this can be
    // called on every step.
    if (AudioSource* source = emitter->AS.Get())
        if (!source->IsPlaying()) source->Play();
}

void StopLoop(const std::shared_ptr<SoundEmitter>& emitter) {
    if (!emitter) return;
    if (AudioSource* source = emitter->AS.Get()) source->Stop();
}

}  // namespace knead
