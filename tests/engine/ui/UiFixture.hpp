#pragma once
// A few UI objects on the default 1920x1080 screen, built the way scenes build them.
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

#include <gtest/gtest.h>

namespace uitest {

using namespace engine;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
    }
    void TearDown() override {
        Runtime::Get().Reset();
        Log::SetQuiet(false);
    }

    static GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // A rect with fixed anchors at the parent's lower left: `pos` is then its lower-left corner.
    static RectTransform* MakeRect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    template <class T>
    static T* MakeElement(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        RectTransform* rt = MakeRect(name, parent, pos, size);
        if (!rt->gameObject()->GetComponent<Image>()) rt->gameObject()->AddComponent<Image>();
        if constexpr (std::is_same_v<T, Image>)
            return rt->gameObject()->GetComponent<Image>();
        else
            return rt->gameObject()->AddComponent<T>();
    }
};

}  // namespace uitest
