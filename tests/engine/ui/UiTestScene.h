// Small UI scenes built in code for the UI tests, and probe components that log what the
// event system sends them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerPressHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"

namespace knead::test {

inline std::string Pos(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g,%g)", p.x, p.y);
    return buf;
}

// Logs presses and releases as "<object>.down@(x,y)" and "<object>.up@(x,y)".
class PressProbe : public Component, public IPointerPressHandler {
  public:
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData& e) override { Add("down", e.position); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e.position); }

  protected:
    void Add(const char* what, Vec2 p) {
        if (log) log->push_back(Name() + "." + what + "@" + Pos(p));
    }
};

// Also logs drags: "begin", "drag" (with the delta), "end".
class DragProbe : public PressProbe, public IDragHandler {
  public:
    void OnBeginDrag(PointerEventData& e) override { Add("begin", e.position); }
    void OnDrag(PointerEventData& e) override {
        if (log) log->push_back(Name() + ".drag@" + Pos(e.position) + "d" + Pos(e.delta));
    }
    void OnEndDrag(PointerEventData& e) override { Add("end", e.position); }
};

class ClickProbe : public Component, public IPointerClickHandler {
  public:
    std::vector<std::string>* log = nullptr;
    void OnPointerClick(PointerEventData& e) override {
        if (log) log->push_back(Name() + ".click@" + Pos(e.position));
    }
};

// A fresh world and the portrait reference screen for every test.
class UiTest : public ::testing::Test {
  protected:
    UiTest() { Screen::Reset(); }
    ~UiTest() override { Screen::Reset(); }

    SceneObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        SceneObject* o = world.CreateObject(name);
        o->AddComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }

    // A rect under `parent`; anchors and pivot default to the parent's centre.
    SceneObject* MakeRect(SceneObject* parent, const std::string& name, Vec2 position, Vec2 size,
                          Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f},
                          Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject* o = world.CreateObject(name, &parent->GetTransform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(position);
        return o;
    }

    // A rect with an image: something the pointer can hit.
    SceneObject* MakeImage(SceneObject* parent, const std::string& name, Vec2 position, Vec2 size) {
        SceneObject* o = MakeRect(parent, name, position, size);
        o->AddComponent<Image>();
        return o;
    }

    template <class Probe>
    Probe* AddProbe(SceneObject* o) {
        auto* p = o->AddComponent<Probe>();
        p->log = &log;
        return p;
    }

    UiEventSystem& Events() { return world.System<UiEventSystem>(); }
    void Frame() { world.RunFrame(1.0f / 60.0f); }
    // Feeds one event and runs the frame that dispatches it.
    void Send(PointerPhase phase, Vec2 p, int pointer = 0) {
        Events().Feed(pointer, p, phase);
        Frame();
    }

    World world;
    std::vector<std::string> log;
};

}  // namespace knead::test
