// The generated kitchen scenes load and run cleanly: MAIN and the showroom load without errors,
// their renderers have their meshes and materials, the camera frames the bowl view, props stand
// on the counter, and the showroom's animators, blend shape, particles and painting move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/painting/TextureMorphing.h"

using namespace knead;
using namespace knead::contenttest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kCounterTop = 1.8f;
const Vec2 kScreen{1080, 1920};

class ScenesContent : public ContentTest {
  protected:
    // Loads a scene under a log capture; every error and warning is a failure.
    void Load(const std::string& scene) { ASSERT_TRUE(world_.LoadSceneNow(scene)) << scene; }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world_.RunFrame(kFrame);
    }
    void ExpectCleanLog() {
        for (LogLevel level : {LogLevel::Error, LogLevel::Warning})
            for (const std::string& line : log_.Texts(level)) ADD_FAILURE() << line;
    }
    SceneObject& Object(const std::string& name) {
        SceneObject* o = world_.Find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    // The lowest world-space point of what an object's renderer draws.
    float LowestPoint(const std::string& name) {
        SceneObject& o = Object(name);
        std::vector<Vec3> points;
        if (auto* skinned = o.GetComponent<SkinnedMesh>()) {
            skinned->ComputeWorldVertices(points);
        } else if (auto* mr = o.GetComponent<MeshRenderer>()) {
            for (Vec3 p : mr->mesh->positions) points.push_back(o.GetTransform().TransformPoint(p));
        } else if (auto* box = o.GetComponentInChildren<SkinnedMesh>()) {
            // A flour-box slot of MAIN draws the box the flour button put into it.
            box->ComputeWorldVertices(points);
        }
        float low = 1e9f;
        for (Vec3 p : points) low = std::min(low, p.y);
        return low;
    }
    // The flour boxes on the counter: in MAIN the three slots the flour buttons fill with the
    // offered flours' boxes, in the showroom the kitchen's own boxes.
    std::vector<std::string> Boxes() {
        if (world_.Find("FlourBoxes")) return {"Box_1", "Box_2", "Box_3"};
        return {"FlourBox_wheat", "FlourBox_rye", "FlourBox_corn"};
    }
    Vec2 OnScreen(const std::string& name) {
        Vec3 p =
            Camera::Main()->WorldToScreenPoint(Object(name).GetTransform().Position(), kScreen);
        return {p.x / kScreen.x, p.y / kScreen.y};  // fractions, origin bottom left
    }

    // What both scenes share: the camera rig, the light and the props' places.
    void CheckKitchen() {
        Camera* cam = Camera::Main();
        ASSERT_TRUE(cam);
        EXPECT_EQ(cam->GetSceneObject().tag, "MainCamera");
        EXPECT_NEAR(cam->fieldOfView, 40.0f, 3.0f);
        EXPECT_FALSE(cam->orthographic);
        ASSERT_TRUE(Light::Main());
        // From the upper left: the light travels right and down.
        Vec3 dir = Light::Main()->Direction();
        EXPECT_GT(dir.x, 0.1f);
        EXPECT_LT(dir.y, -0.3f);

        // The bowl view: the bowl in the lower middle, flour boxes upper left, jug upper right.
        Vec2 bowl = OnScreen("Bowl");
        EXPECT_NEAR(bowl.x, 0.5f, 0.05f);
        EXPECT_GT(bowl.y, 0.2f);
        EXPECT_LT(bowl.y, 0.5f);
        for (const std::string& box : Boxes()) {
            Vec2 p = OnScreen(box);
            EXPECT_GT(p.x, 0.0f) << box;
            EXPECT_LT(p.x, 0.5f) << box;
            EXPECT_GT(p.y, bowl.y + 0.1f) << box;
            EXPECT_LT(p.y, 1.0f) << box;
        }
        Vec2 jug = OnScreen("Jug");
        EXPECT_GT(jug.x, 0.5f);
        EXPECT_LT(jug.x, 1.0f);
        EXPECT_GT(jug.y, bowl.y + 0.1f);

        // Nothing floats and nothing sinks into the counter.
        std::vector<std::string> resting = Boxes();
        for (const char* prop : {"Bowl", "Jug", "Board", "BeaterLeft", "BeaterRight"}) resting.push_back(prop);
        for (const std::string& prop : resting) EXPECT_NEAR(LowestPoint(prop), kCounterTop, 0.01f) << prop;
        // In MAIN the knife is the knife in use beside the board (the shop's choice); no other
        // knife lies on the board. The showroom has the kitchen's own knife on it.
        if (world_.Find("FlourBoxes")) EXPECT_EQ(world_.Find("Knife"), nullptr) << "a second knife on the board";
        else EXPECT_NEAR(LowestPoint("Knife"), kCounterTop + 0.05f, 0.01f) << "on the board";
        EXPECT_NEAR(LowestPoint("Stove"), 0.0f, 0.01f);
        EXPECT_NEAR(LowestPoint("Counter"), 0.0f, 0.01f);
    }

    LogCapture log_;
    World world_;
};

// Every renderer has a mesh and a loaded material for each sub-mesh; skinned ones have all
// their bones.
void ExpectRenderersComplete(World& world) {
    int renderers = 0, skinned = 0;
    for (Renderer* r : world.FindComponents<Renderer>()) {
        ++renderers;
        const std::string who = r->GetSceneObject().name;
        std::shared_ptr<Mesh> mesh;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) mesh = mr->mesh;
        if (auto* sm = dynamic_cast<SkinnedMesh*>(r)) {
            mesh = sm->sharedMesh;
            ++skinned;
            ASSERT_TRUE(mesh) << who;
            ASSERT_EQ(sm->bones.size(), mesh->boneNames.size()) << who;
            for (size_t i = 0; i < sm->bones.size(); ++i) {
                ASSERT_TRUE(sm->bones[i]) << who << " bone " << i;
                EXPECT_EQ(sm->bones[i]->GetSceneObject().name, mesh->boneNames[i]) << who;
            }
        }
        ASSERT_TRUE(mesh) << who << " has no mesh";
        ASSERT_GE(r->sharedMaterials.size(), mesh->subMeshes.size()) << who;
        for (size_t i = 0; i < mesh->subMeshes.size(); ++i) {
            ASSERT_TRUE(r->sharedMaterials[i]) << who << " slot " << i;
            // A slot holds its own material or another finish of it: meshes that differ in
            // their materials only share one file, named with the first one's.
            const std::string& slot = mesh->materialNames[i];
            EXPECT_EQ(r->sharedMaterials[i]->name.rfind(slot.substr(0, slot.find_last_of('_')), 0), 0u)
                << who << " slot " << i << " holds " << r->sharedMaterials[i]->name;
        }
    }
    EXPECT_GE(renderers, 15);
    EXPECT_GE(skinned, 4);  // three flour boxes and the dough at least
}

}  // namespace

TEST_F(ScenesContent, MainLoadsAndShowsTheKitchenUnderTheStartWindow) {
    Load("MAIN");
    Run(120);
    ExpectCleanLog();
    EXPECT_TRUE(world_.Find("Level")) << "the level's object stays";
    ExpectRenderersComplete(world_);
    CheckKitchen();

    // The start window: a canvas at the phone's reference size and a bold primary Start button
    // big enough to touch (tests/game/ui checks the rest of the screens).
    auto* canvas = world_.FindComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->referenceResolution.x, 1080.0f);
    EXPECT_EQ(canvas->referenceResolution.y, 1920.0f);
    SceneObject& start = Object("StartButton");
    ASSERT_TRUE(start.GetComponent<Button>());
    Vec2 size = start.GetComponent<RectTransform>()->Size();
    EXPECT_GE(size.x, 140.0f);
    EXPECT_GE(size.y, 140.0f);
    Transform* labelObject = start.GetTransform().Find("Label");
    ASSERT_TRUE(labelObject);
    auto* label = labelObject->GetSceneObject().GetComponent<Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "Start");
    EXPECT_TRUE(label->bold);
}

TEST_F(ScenesContent, ShowroomMovesEverything) {
    Load("showroom");
    Run(10);
    Vec3 mixerAt10 = Object("Mixer").GetTransform().LocalPosition();
    Quat beaterAt10 = Object("BeaterLeft").GetTransform().LocalRotation();
    auto* box = Object("FlourBox_wheat").GetComponent<SkinnedMesh>();
    ASSERT_TRUE(box);
    int close1 = box->BlendShapeIndex("Close 1");
    ASSERT_GE(close1, 0);
    float flapAt10 = box->GetBlendShapeWeight(close1);
    auto* surface = Object("PaintSurface").GetComponent<TextureMorphing>();
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->Txture);
    const Texture& tex = *surface->Txture;
    const size_t bytes = static_cast<size_t>(tex.Width()) * tex.Height() * tex.BytesPerPixel();
    std::vector<uint8_t> paintAt10(tex.Data(), tex.Data() + bytes);
    Run(90);

    ExpectCleanLog();
    ExpectRenderersComplete(world_);
    CheckKitchen();

    Vec3 mixerAt100 = Object("Mixer").GetTransform().LocalPosition();
    EXPECT_GT((mixerAt100 - mixerAt10).Length(), 0.005f) << "the mixer bobs";
    Quat beaterAt100 = Object("BeaterLeft").GetTransform().LocalRotation();
    EXPECT_LT(std::fabs(Dot(beaterAt10, beaterAt100)), 0.999f) << "the beater spins";
    EXPECT_GT(std::fabs(box->GetBlendShapeWeight(close1) - flapAt10), 5.0f) << "the flap moves";

    auto* dust = Object("FlourDust").GetComponent<ParticleEffect>();
    ASSERT_TRUE(dust);
    EXPECT_TRUE(dust->IsPlaying());
    EXPECT_GT(dust->ParticleCount(), 5);

    // Paint has landed on the surface, and the surface shows the painted texture.
    int changed = 0;
    for (size_t i = 0; i < paintAt10.size(); ++i)
        if (tex.Data()[i] != paintAt10[i]) ++changed;
    EXPECT_GT(changed, 200);
    auto* shown = Object("PaintSurface").GetComponent<MeshRenderer>();
    ASSERT_TRUE(shown->SharedMaterial());
    EXPECT_EQ(shown->SharedMaterial()->MainTexture(), surface->Txture);
}
