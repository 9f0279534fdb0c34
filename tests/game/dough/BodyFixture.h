// Small bodies built in code for the dough and prop tests: bone objects with rigid bodies, a
// skinned mesh with named blend shapes and slots, and a level manager for the stage flags.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/level/LevelManager.h"

namespace knead::test {

// A one-triangle mesh per slot, with the named blend shapes at the given default weights.
inline std::shared_ptr<Mesh> BodyMesh(int slots,
                                      const std::vector<std::pair<std::string, float>>& shapes) {
    auto m = std::make_shared<Mesh>();
    for (int s = 0; s < slots; ++s) {
        uint32_t base = static_cast<uint32_t>(m->positions.size());
        m->positions.insert(m->positions.end(), {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
        m->normals.insert(m->normals.end(), {Vec3::Up(), Vec3::Up(), Vec3::Up()});
        m->subMeshes.push_back({base, base + 2, base + 1});
    }
    for (const auto& [name, weight] : shapes) {
        BlendShape b;
        b.name = name;
        b.deltaPositions.assign(m->positions.size(), Vec3{0, 0.01f, 0});
        b.defaultWeight = weight;
        m->blendShapes.push_back(b);
    }
    return m;
}

inline std::shared_ptr<Material> NamedMaterial(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
}

// A template of one empty object with this name (the level's effect templates).
inline std::shared_ptr<Template> OneObjectTemplate(const std::string& name) {
    auto t = std::make_shared<Template>();
    t->document = Json{{"name", name},
                       {"objects", Json::array({Json{{"id", 1}, {"name", name}, {"parent", 0}}})}};
    return t;
}

class BodyFixture : public ::testing::Test {
protected:
    void SetUp() override { Time::SetFixedDeltaTime(kStep); }

    static constexpr float kStep = 0.02f;

    // Bones with rigid bodies (no gravity) and small sphere colliders under `parent`.
    std::vector<RigidBody*> Bones(SceneObject* parent, const std::vector<Vec3>& positions,
                                  int layer = 0) {
        std::vector<RigidBody*> out;
        for (size_t i = 0; i < positions.size(); ++i) {
            SceneObject* o =
                world.CreateObject("Bone_" + std::to_string(i), &parent->GetTransform());
            o->layer = layer;
            o->GetTransform().SetLocalPosition(positions[i]);
            o->AddComponent<SphereCollider>()->SetRadius(0.01f);
            RigidBody* body = o->AddComponent<RigidBody>();
            body->SetUseGravity(false);
            body->SetKinematic(true);
            out.push_back(body);
        }
        return out;
    }

    template <class T>
    static std::vector<Ref<T>> Refs(const std::vector<T*>& items) {
        return std::vector<Ref<T>>(items.begin(), items.end());
    }

    // The level manager, for the stage flags the bodies and props read.
    LevelManager* Level() {
        if (!level_) level_ = world.CreateObject("Level")->AddComponent<LevelManager>();
        return level_;
    }

    // One physics step per frame.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(kStep);
    }

    World world;

private:
    LevelManager* level_ = nullptr;
};

}  // namespace knead::test
