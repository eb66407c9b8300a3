// A world with the UI's event system and a root canvas at a chosen screen size.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace tf::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1920, 1080);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    // A child element of `parent` (the canvas by default) with its anchors, pivot and size.
    RectTransform* Element(const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                           Vector2 pivot, Vector2 size, Vector2 pos, GameObject* parent = nullptr) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetParent((parent ? parent : canvas)->transform(), false);
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->anchoredPosition = pos;
        return rt;
    }
    void Click(Vector2 p) {
        events.PointerDown(0, p);
        events.PointerUp(0, p);
        world.Step(0.02f);
    }

    World world;
    EventSystem& events = EventSystem::Install(world);
    GameObject* canvas = nullptr;
};

}  // namespace tf::test
