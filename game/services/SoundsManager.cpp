// Sound bank lookup, spatial sound objects and their per-frame upkeep.
#include "game/services/SoundsManager.h"

#include <cctype>

#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

// Picks clips from named banks, plays them on objects made from a template, and removes those
// objects when their time is up. A caller usually gets a clip from RandomClipFromBank and passes
// it to one of the two CreateSpatialSound methods, which return a shared handle and also add it to
// the static Sounds list. OnFrame then walks that list, counts lifespans, destroys finished
// objects and drops their entries. Failure travels as null: an unknown bank gives a null clip, and
// a null clip gives no emitter.
KNEAD_REGISTER_COMPONENT(SoundsManager);

// Static, so it outlasts any single manager; OnFirstFrame empties it and OnFrame prunes it.
std::vector<std::shared_ptr<SoundEmitter>> SoundsManager::Sounds;
Ref<SoundsManager> SoundsManager::_instance;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A new sound object from the manager's template with its source set to the clip; the caller
// places it and starts it. Null (and nothing left behind) when there is no template or the
// template carries no audio source.
std::shared_ptr<SoundEmitter> NewEmitter(const SoundClip& AC, int32_t Lifespan,
                                         bool KillOnSoundEnd) {
    SoundsManager* manager = SoundsManager::Instance();
    if (!manager || !manager->soundEmitterPrefab) return nullptr;
    World& world = manager->GetSceneObject().GetWorld();
    SceneObject* go = world.Instantiate(*manager->soundEmitterPrefab);
    if (!go) return nullptr;
    AudioSource* source = go->GetComponentInChildren<AudioSource>(true);
    if (!source) {
        // The object already exists in the world at this point, so it must be destroyed before
        // giving up.
        world.Destroy(go);
        return nullptr;
    }
    auto emitter = std::make_shared<SoundEmitter>();
    emitter->lifespan = Lifespan;
    emitter->AC = AC.Clip;
    emitter->KillOnSoundEnd = KillOnSoundEnd;
    source->clip = AC.Clip;
    source->volume = AC.ClipVolume;
    emitter->AS = source;
    emitter->GO = go;
    return emitter;
}

}  // namespace

SoundsManager* SoundsManager::Instance() {
    // Looked up on first use and kept; once the reference goes empty, the next call searches the
    // current world again.
    if (!_instance && World::HasCurrent()) {
        _instance = World::Current().FindComponent<SoundsManager>();
    }
    return _instance.Get();
}

std::shared_ptr<Template> SoundsManager::SoundEmitterPrefab() {
    SoundsManager* m = Instance();
    return m ? m->soundEmitterPrefab : nullptr;
}

std::shared_ptr<Template> SoundsManager::_soundEmitterPrefab() {
    return SoundEmitterPrefab();
}

void SoundsManager::Reflect(Fields& f) {
    f("Mixers", Mixers)("SoundBanks", SoundBanks)("soundEmitterPrefab", soundEmitterPrefab);
}

const SoundClip* SoundsManager::RandomClipFromList(const std::vector<SoundClip>& Arr) {
    if (Arr.empty()) return nullptr;
    // The result points into the bank's own vector, so it is valid only while that vector is left
    // unchanged.
    return &Arr[static_cast<size_t>(Random::Below(static_cast<int>(Arr.size())))];
}

const SoundClip* SoundsManager::RandomClipFromBank(const std::string& bak) {
    SoundsManager* m = Instance();
    if (!m) return nullptr;
    // The first bank with a matching name decides, even when it is empty and the result is null; a
    // later bank of the same name is never reached.
    for (const SoundBank& bank : m->SoundBanks)
        if (SameIgnoringCase(bank.Name, bak)) return RandomClipFromList(bank.Clips);
    return nullptr;
}

std::shared_ptr<SoundEmitter> SoundsManager::CreateSpatialSoundOnObject(const SoundClip* AC,
                                                                        int32_t Lifespan,
                                                                        bool KillOnSoundEnd,
                                                                        SceneObject* Obj) {
    if (!AC || !Obj) return nullptr;
    std::shared_ptr<SoundEmitter> emitter = NewEmitter(*AC, Lifespan, KillOnSoundEnd);
    if (!emitter) return nullptr;
    Transform& t = emitter->GO->GetTransform();
    // The object is placed at the target first and then parented to it, so the sound starts there
    // and follows it.
    t.SetPosition(Obj->GetTransform().Position());
    t.SetParent(&Obj->GetTransform(), true);
    // The pitch stays as the template has it.
    emitter->AS->Play();
    Sounds.push_back(emitter);
    return emitter;
}

std::shared_ptr<SoundEmitter> SoundsManager::CreateSpatialSoundOnPos(const SoundClip* AC,
                                                                     int32_t Lifespan,
                                                                     bool KillOnSoundEnd, Vec3 Pos,
                                                                     Vec2 PitchRandom) {
    if (!AC) return nullptr;
    std::shared_ptr<SoundEmitter> emitter = NewEmitter(*AC, Lifespan, KillOnSoundEnd);
    if (!emitter) return nullptr;
    emitter->GO->GetTransform().SetPosition(Pos);
    // The pitch is drawn between x and y of PitchRandom and set before Play, so the sound starts
    // with it; equal values give a fixed pitch.
    emitter->AS->pitch = Random::Range(PitchRandom.x, PitchRandom.y);
    emitter->AS->Play();
    Sounds.push_back(emitter);
    return emitter;
}

void SoundsManager::OnFirstFrame() {
    // Emitters of an earlier scene load point at objects that went with it.
    Sounds.clear();
}

void SoundsManager::OnFrame() {
    // The list is shared by all managers: only the one in charge counts lifespans down, so a
    // stray second manager cannot halve them.
    if (Instance() != this) return;
    // Survivors are packed to the front in their old order: kept is the next free slot and never
    // passes i.
    size_t kept = 0;
    for (size_t i = 0; i < Sounds.size(); ++i) {
        SoundEmitter* e = Sounds[i].get();
        bool remove = false;
        SceneObject* go = e ? e->GO.Get() : nullptr;
        // The object was destroyed elsewhere, or the entry is null, so only the entry has to go.
        if (!go) {
            remove = true;
        } else if (e->lifespan > 0) {
            // A lifespan of 3 becomes 2, then 1, and the object is destroyed on the third pass.
            // While a lifespan is running, KillOnSoundEnd is not looked at; an emitter with
            // neither stays until its object goes.
            if (--e->lifespan == 0) {
                go->GetWorld().Destroy(go);
                remove = true;
            }
        } else if (e->KillOnSoundEnd) {
            AudioSource* source = e->AS.Get();
            // A missing source or a stopped one counts as ended, and so does a position at or past
            // the clip's length. The clip may be null, hence the check before its length is read.
            bool ended = !source || !source->IsPlaying() ||
                         (e->AC && source->PlaybackTime() >= e->AC->Length());
            if (ended) {
                go->GetWorld().Destroy(go);
                remove = true;
            }
        }
        if (!remove) {
            // With entries A, B, C and B removed, A stays, C moves into slot 1 and kept ends at 2;
            // the test avoids moving an entry onto itself.
            if (kept != i) Sounds[kept] = std::move(Sounds[i]);
            ++kept;
        }
    }
    // Cuts off the slots left behind by moved and removed entries; when nothing was removed the
    // range is empty. A caller's own handle survives this, with its references empty.
    Sounds.erase(Sounds.begin() + static_cast<std::ptrdiff_t>(kept), Sounds.end());
}

}  // namespace knead
