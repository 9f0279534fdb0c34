// The named sound banks of the gameplay scene: a random clip of a bank played as a short-lived
// spatial sound object, and the per-frame upkeep that removes those objects again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/services/SoundBank.h"
#include "game/services/SoundClip.h"
#include "game/services/SoundEmitter.h"

namespace knead {

// Every operation is static and finds the manager in the scene by itself, so a missing manager,
// bank or clip just means no sound (null results).
class SoundsManager : public Component {
public:
    // Output group names; designer-set and read by nothing yet.
    std::vector<std::string> Mixers;
    std::vector<SoundBank> SoundBanks;
    // The emitters under upkeep; emptied on each manager's first frame.
    static std::vector<std::shared_ptr<SoundEmitter>> Sounds;
    // The sound object to instantiate; it must carry an audio source.
    std::shared_ptr<Template> soundEmitterPrefab;

    // The manager found in the scene (looked up again once the last one is gone), or null.
    static SoundsManager* Instance();
    static std::shared_ptr<Template> SoundEmitterPrefab();
    static std::shared_ptr<Template> _soundEmitterPrefab();

    // A uniformly chosen entry, or null for an empty list. The pointer is into the list.
    static const SoundClip* RandomClipFromList(const std::vector<SoundClip>& Arr);
    // A random clip of the first bank whose name matches without regard to case, or null.
    static const SoundClip* RandomClipFromBank(const std::string& bak);

    // Plays the clip on a new sound object at Obj's position, parented to Obj so it follows
    // it. Null when the clip or the object is missing, or there is no manager or template.
    static std::shared_ptr<SoundEmitter> CreateSpatialSoundOnObject(const SoundClip* AC,
                                                                    int32_t Lifespan,
                                                                    bool KillOnSoundEnd,
                                                                    SceneObject* Obj);
    // Plays the clip on a new root sound object at Pos, at a random pitch in
    // [PitchRandom.x, PitchRandom.y].
    static std::shared_ptr<SoundEmitter> CreateSpatialSoundOnPos(const SoundClip* AC,
                                                                 int32_t Lifespan,
                                                                 bool KillOnSoundEnd, Vec3 Pos,
                                                                 Vec2 PitchRandom);

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    // The upkeep: lifespans count down, finished one-shots and vanished objects leave.
    void OnFrame() override;

private:
    static Ref<SoundsManager> _instance;
};

}  // namespace knead
