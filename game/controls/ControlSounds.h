// The two ways the stage controls of the later stages play sound banks: a one-shot on the main
// camera, and a looping stage sound kept in an emitter.
#pragma once
#include <memory>
#include "game/services/SoundEmitter.h"

namespace knead {

// A random clip of the bank as a spatial sound on the main camera, removed when it ends.
void PlayCameraOneShot(const char* bank);
// Keeps a looping stage sound of the bank playing: creates the emitter when it is empty (or its
// object is gone), otherwise plays it again when it has stopped.
void KeepLoopPlaying(std::shared_ptr<SoundEmitter>& emitter, const char* bank);
// Stops the emitter's source when there is one.
void StopLoop(const std::shared_ptr<SoundEmitter>& emitter);

}  // namespace knead
