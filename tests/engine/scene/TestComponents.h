// Small components that record what the runtime calls on them.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/World.h"

namespace knead::test {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public Component {
public:
    std::string label = "r";
    Ref<SceneObject> target;
    Ref<Recorder> peer;
    int count = 0;
    void Reflect(Fields& f) override {
        f("label", label)("target", target)("peer", peer)("count", count);
        f.Event("Ping", [this] { Calls().push_back(label + ".Ping"); });
    }
    void OnCreate() override { Calls().push_back(label + ".create"); }
    void OnEnable() override { Calls().push_back(label + ".enable"); }
    void OnDisable() override { Calls().push_back(label + ".disable"); }
    void OnFirstFrame() override { Calls().push_back(label + ".first"); }
    void OnPhysicsStep() override { Calls().push_back(label + ".physics"); }
    void OnFrame() override { Calls().push_back(label + ".frame"); }
    void OnLateFrame() override { Calls().push_back(label + ".late"); }
    void OnDestroy() override { Calls().push_back(label + ".destroy"); }
    void OnQuit() override { Calls().push_back(label + ".quit"); }
    void OnAppPause(bool p) override { Calls().push_back(label + (p ? ".pause" : ".resume")); }
};

}  // namespace knead::test
