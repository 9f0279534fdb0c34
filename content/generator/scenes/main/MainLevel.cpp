// The level's own objects: the stage machine with the recipe catalogue, and the feedback
// services the level lends to everything else (sound player, sound banks, haptics).
#include "lib/ContentContext.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "steps/RecipeCatalogue.h"

namespace knead::content {

namespace {

std::string Sound(const std::string& name) { return "sounds/" + name + ".wav"; }

// Music sits well under the effects so the clicks and the kitchen stay in front.
constexpr float kMusicVolume = 0.28f;

// A source that only lends its clip and volume to a player; it never plays by itself.
int AddClipSource(SceneWriter& s, int parent, const std::string& name, const std::string& clip, float volume) {
    int o = s.AddObject(name, parent);
    return s.AddComponent(o, "AudioSource",
                          Json{{"clip", Sound(clip)}, {"volume", volume}, {"playOnEnable", false}}, false);
}

// The non-spatial player: interface sounds, music and a pool for overlapping copies.
int AddAudioManager(MainScene& main) {
    SceneWriter& s = main.scene;
    int root = s.AddObject("AudioManager");
    int pool = s.AddObject("AudioPool", root);
    int uiObject = s.AddObject("UiSource", root);
    int ui = s.AddComponent(uiObject, "AudioSource", Json{{"volume", 1}, {"playOnEnable", false}});
    int musicObject = s.AddObject("Music", root);
    // The music plays from the scene's start and loops; a level's reload continues it where it
    // was (docs/sound.md).
    int music = s.AddComponent(musicObject, "AudioSource",
                               Json{{"clip", Sound("music_0")}, {"volume", kMusicVolume}, {"loop", true}, {"playOnEnable", true}});

    int tracks = s.AddObject("Tracks", root);
    Json backgroundMusic = Json::array();
    for (const char* track : {"music_0", "music_1"}) backgroundMusic.push_back(AddClipSource(s, tracks, track, track, kMusicVolume));

    int uiSounds = s.AddObject("UiSounds", root);
    Json ui_sounds{{"ButtonClick", AddClipSource(s, uiSounds, "ButtonClick", "click", 1.0f)},
                   {"Final", AddClipSource(s, uiSounds, "Final", "result_jingle", 0.9f)},
                   {"RandomizedBuyIteration", AddClipSource(s, uiSounds, "RandomizedBuyIteration", "unlock_tick", 0.7f)},
                   {"RandomizedBuyFinal", AddClipSource(s, uiSounds, "RandomizedBuyFinal", "unlock_chime", 0.9f)}};

    int gameSounds = s.AddObject("GameSounds", root);
    Json game_sounds{{"FlourFall", AddClipSource(s, gameSounds, "FlourFall", "flour_pour", 0.7f)},
                     {"WaterFall", AddClipSource(s, gameSounds, "WaterFall", "water_pour", 0.7f)},
                     {"FillingFall", AddClipSource(s, gameSounds, "FillingFall", "filling_splash_0", 0.45f)},
                     {"Mixer", AddClipSource(s, gameSounds, "Mixer", "mixer", 0.7f)},
                     {"DoughModeling", AddClipSource(s, gameSounds, "DoughModeling", "knead_0", 0.6f)},
                     {"DoughFall", AddClipSource(s, gameSounds, "DoughFall", "dough_fall_0", 0.6f)},
                     {"StoveFire", AddClipSource(s, gameSounds, "StoveFire", "stove_fire", 0.6f)},
                     {"BakingDone", AddClipSource(s, gameSounds, "BakingDone", "baking_done", 0.9f)},
                     {"BreadFall", AddClipSource(s, gameSounds, "BreadFall", "bread_fall_0", 0.6f)},
                     {"BreadSlicing", AddClipSource(s, gameSounds, "BreadSlicing", "slicing_0", 0.8f)}};

    int manager = s.AddComponent(root, "AudioManager",
                                 Json{{"AudioPoolGO", pool},
                                      {"ui_audioSource", ui},
                                      {"audioSourceBackground", music},
                                      {"backgroundMusic", backgroundMusic},
                                      {"ui_sounds", ui_sounds},
                                      {"game_sounds", game_sounds}});
    main.ids["AudioManagerObject"] = root;
    return manager;
}

// The spatial sound object the banks play on: a fully 3D source that fades out across the
// kitchen.
std::string WriteSoundEmitter(MainScene& main) {
    const std::string path = "templates/SoundEmitter.json";
    SceneWriter t("SoundEmitter");
    int o = t.AddObject("SoundEmitter");
    t.AddComponent(o, "AudioSource",
                   Json{{"playOnEnable", false}, {"spatialBlend", 1}, {"minDistance", 1.5}, {"maxDistance", 12}});
    t.Write(main.ctx, path);
    return path;
}

// The named banks the level and the props play by name, each a few interchangeable clips.
int AddSoundsManager(MainScene& main) {
    SceneWriter& s = main.scene;
    struct Bank {
        const char* name;
        std::vector<const char*> clips;
        float volume;
    };
    const std::vector<Bank> banks = {
        {"flourfall", {"flour_pour"}, 0.7f},
        {"waterfall", {"water_pour"}, 0.7f},
        {"fillingfall", {"filling_splash_0", "filling_splash_1", "filling_splash_2"}, 0.45f},
        {"mixer", {"mixer"}, 0.7f},
        {"doughmodeling", {"knead_0", "knead_1", "knead_2"}, 0.6f},
        {"doughfall", {"dough_fall_0", "dough_fall_1"}, 0.6f},
        {"stovefire", {"stove_fire"}, 0.6f},
        {"bakingdone", {"baking_done"}, 0.9f},
        {"breadfall", {"bread_fall_0", "bread_fall_1"}, 0.6f},
        {"breadslicing", {"slicing_0", "slicing_1", "slicing_2"}, 0.8f},
    };
    Json soundBanks = Json::array();
    for (const Bank& b : banks) {
        Json clips = Json::array();
        for (const char* c : b.clips) clips.push_back(Json{{"Clip", Sound(c)}, {"ClipVolume", b.volume}});
        soundBanks.push_back(Json{{"Name", b.name}, {"Clips", clips}});
    }
    int o = s.AddObject("SoundsManager");
    main.ids["SoundsManagerObject"] = o;
    return s.AddComponent(o, "SoundsManager",
                          Json{{"Mixers", Json::array({"Effects", "Music"})},
                               {"SoundBanks", soundBanks},
                               {"soundEmitterPrefab", WriteSoundEmitter(main)}});
}

// The catalogue: every flour and filling of the palette, with the data assets of the recipe
// catalogue step. The scene references (kitchen objects, shape sets, painters, stove) are
// written by LinkMain once the areas that hold them exist.
Json FlourCatalogue() {
    Json flours = Json::array();
    for (const palette::FlourDef& f : palette::Flours())
        flours.push_back(Json{{"flourObjects", Json::array()}, {"mainData", recipes::FlourAsset(f)}});
    return flours;
}

Json FillingCatalogue() {
    Json fillings = Json::array();
    for (const palette::FillingDef& f : palette::Fillings())
        fillings.push_back(Json{{"FillingGO", nullptr}, {"mainData", recipes::FillingAsset(f)}});
    return fillings;
}

}  // namespace

void BuildLevelObjects(MainScene& main) {
    SceneWriter& s = main.scene;
    // The level object comes first in the file, so its first frame (the order) runs before
    // anything else's; every object has been created by then.
    int level = s.AddObject("Level");
    main.ids["Level"] = level;
    int orderData = s.AddComponent(level, "OrderDataHandler",
                                   Json{{"flour", FlourCatalogue()}, {"filling", FillingCatalogue()}});
    main.ids["OrderDataHandler"] = orderData;
    int levelManager = s.AddComponent(level, "LevelManager",
                                      Json{{"orderDataHandler", orderData},
                                           // The camera sets off for the board while the
                                           // mixed dough is still in the air (it lands 1 s
                                           // into its hop), so the bowl is never left empty.
                                           {"timeDoughFall", 0.6},
                                           {"waitGettingDough", 2},
                                           {"waitMovementToStove", 2},
                                           {"waitMoveToSlicingTable", 2},
                                           {"waitKnifeMovementToSlicing", 2}});
    main.ids["LevelManager"] = levelManager;

    int audio = AddAudioManager(main);
    main.ids["AudioManager"] = audio;
    main.ids["SoundsManager"] = AddSoundsManager(main);
    int vibration = s.AddObject("VibrationManager");
    main.ids["VibrationManagerObject"] = vibration;
    main.ids["VibrationManager"] = s.AddComponent(vibration, "VibrationManager");

    Json& fields = s.Fields(levelManager);
    fields["audioManager"] = audio;
    fields["vibrationManager"] = main.ids["VibrationManager"];
}

}  // namespace knead::content
