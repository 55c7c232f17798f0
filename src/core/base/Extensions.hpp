#pragma once
// Static helpers used across the game: numbers, objects, actions, transforms, layer
// masks, vectors and arrays. None of them holds state.
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Math.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class RectTransform;
}

class MathExtentions {
public:
    // Limited to 0..1.
    static float Clamp(float value) { return Clamp(value, 0.f, 1.f); }
    template <class T>
    static T Clamp(T value, T minValue, T maxValue) {
        if (value < minValue) return minValue;
        if (value > maxValue) return maxValue;
        return value;
    }
    // The straight line through (oldMin, newMin) and (oldMax, newMax); no limiting.
    // An empty old range maps everything to newMin.
    static float RemapValue(float value, float oldMin, float oldMax, float newMin, float newMax);
    // Wrapped into minValue..maxValue inclusive.
    static int Repeat(int value, int minValue, int maxValue);
    // Wrapped into minValue up to but excluding maxValue.
    static float Repeat(float value, float minValue, float maxValue);
    static float Abs(float value) { return std::fabs(value); }
    static int Abs(int value) { return value < 0 ? -value : value; }
    static float AbsClamp(float value) { return Clamp(Abs(value)); }
    static float AbsClamp(float value, float minValue, float maxValue) { return Clamp(Abs(value), minValue, maxValue); }
    // Nearest integer, halves to the even neighbour.
    static int ToInt(float value);
};

class OtherExtentions {
public:
    // Activates or deactivates the component's object.
    static void SetActive(engine::Component* component, bool value);
    // The object and all its descendants, depth first.
    static void SetLayerRecursively(engine::GameObject* object, int layer);
};

class ActionExtentions {
public:
    // Invokes the action when it is set.
    template <class... Args, class... P>
    static void SafeInvoke(const std::function<void(Args...)>& action, P&&... args) {
        if (action) action(std::forward<P>(args)...);
    }
};

class TransformExtensions {
public:
    // Among the T components on the transform and all its descendants (inactive included,
    // hierarchy order), the first whose object name equals `name`; null when none.
    template <class T>
    static T* GetChildComponentWithName(engine::Transform* transform, const std::string& name) {
        return FindChild<T>(transform, [&](const std::string& n) { return n == name; });
    }
    // The same search, matching the first object whose name contains `text`.
    template <class T>
    static T* GetChildComponentWithNameContains(engine::Transform* transform, const std::string& text) {
        return FindChild<T>(transform, [&](const std::string& n) { return n.find(text) != std::string::npos; });
    }

    static void SetGlobalX(engine::Transform* t, float x);
    static void SetGlobalY(engine::Transform* t, float y);
    static void SetGlobalZ(engine::Transform* t, float z);
    static void SetLocalX(engine::Transform* t, float x);
    static void SetLocalY(engine::Transform* t, float y);
    static void SetLocalZ(engine::Transform* t, float z);
    // One coordinate of an interface element's anchored position; Z is its local depth.
    static void SetAnchoredX(engine::RectTransform* t, float x);
    static void SetAnchoredY(engine::RectTransform* t, float y);
    static void SetAnchoredZ(engine::RectTransform* t, float z);

    // Whether `parent` is among the transform's ancestors (the transform itself does not count).
    static bool CheckParent(const engine::Transform* transform, const engine::Transform* parent);

    // Puts the player (or any object with a body) at a point with its speed cleared.
    static void PlacePlayer(engine::Transform* player, const engine::Vector3& position);
    // The current player back where it stood when the stunt or racing level started (nothing
    // without the game state, the scene registry or a player).
    static void PlacePlayerBackFromSideLevel();

private:
    template <class T, class Match>
    static T* FindChild(engine::Transform* transform, Match match) {
        if (!transform) return nullptr;
        for (T* c : transform->gameObject()->GetComponentsInChildren<T>(true))
            if (match(c->gameObject()->name)) return c;
        return nullptr;
    }
};

class MaskExtentions {
public:
    static bool LayerInMask(uint32_t mask, int layer) { return (mask & engine::Layers::Bit(layer)) != 0; }
};

class LayerMaskExtensions {
public:
    static bool Contains(uint32_t mask, int layer) { return (mask & engine::Layers::Bit(layer)) != 0; }
    // Unknown names and numbers outside 0..31 add nothing.
    static uint32_t Create(const std::vector<std::string>& layerNames) { return NamesToMask(layerNames); }
    static uint32_t Create(const std::vector<int>& layerNumbers) { return LayerNumbersToMask(layerNumbers); }
    static uint32_t NamesToMask(const std::vector<std::string>& layerNames);
    static uint32_t LayerNumbersToMask(const std::vector<int>& layerNumbers);
    static uint32_t Inverse(uint32_t mask) { return ~mask; }
    static uint32_t AddToMask(uint32_t mask, const std::vector<std::string>& layerNames) {
        return mask | NamesToMask(layerNames);
    }
    static uint32_t RemoveFromMask(uint32_t mask, const std::vector<std::string>& layerNames) {
        return mask & ~NamesToMask(layerNames);
    }
    // The set layers in layer order; names skip layers that have none.
    static std::vector<std::string> MaskToNames(uint32_t mask);
    static std::vector<int> MaskToNumbers(uint32_t mask);
    static std::string MaskToString(uint32_t mask, const std::string& delimiter = ", ");
};

class VectorExtentions {
public:
    static engine::Vector3 ZeroHeight(engine::Vector3 v) {
        v.y = 0;
        return v;
    }
    // Follows a moving target without lag build-up; with no elapsed time it stays put.
    static engine::Vector3 SuperSmoothLerp(const engine::Vector3& currentPos, const engine::Vector3& targetOldPos,
                                           const engine::Vector3& targetCurrentPos, float time, float speed);
};

class ArrayExtentions {
public:
    // A new array one longer with the item appended.
    template <class T>
    static std::vector<T> Add(const std::vector<T>& array, const T& item) {
        std::vector<T> out;
        out.reserve(array.size() + 1);
        out.insert(out.end(), array.begin(), array.end());
        out.push_back(item);
        return out;
    }
};
