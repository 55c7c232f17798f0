#pragma once
// The pointer side of the UI: hit tests through the canvases (higher sorting order on top, later
// siblings over earlier), then press, release, click, enter/exit and drag to the handlers.
//
// Each frame (OnFrameStart, after the input drivers) it reads touches and the left mouse button
// from engine::Input. Tests and drivers may also call the pointer functions directly, or tap an
// element by object name (installed as the handler of Input::TapElement).
#include "engine/Math.hpp"

#include <string>
#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the sorting canvas it was found in
    int sortingOrder = 0;
};

class EventSystem {
public:
    // The top graphic under a screen point that takes the pointer: active, enabled, a raycast
    // target, inside its rectangle, passing its alpha test, under canvas groups that block raycasts.
    static bool Raycast(const Vector2& screenPoint, RaycastResult& out);
    // Every such graphic, top first.
    static void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out);
    // Every graphic of every sorting canvas in drawing order, bottom first: the order the hit
    // test walks backwards (front ends draw from it; inactive or disabled ones are left out).
    static void CollectDrawOrder(std::vector<RaycastResult>& out);

    // Pointer ids: touch finger ids (0 and up), -1 the mouse, -2 taps by name.
    static void PointerDown(int pointerId, const Vector2& screenPoint);
    static void PointerMove(int pointerId, const Vector2& screenPoint);
    // `canceled`: the touch was taken away; no click.
    static void PointerUp(int pointerId, const Vector2& screenPoint, bool canceled = false);
    // Press and release at a point. True when something took the pointer there.
    static bool Tap(const Vector2& screenPoint);
    // Taps the centre of the active UI object with this name, as a finger would: false (and a
    // warning) when there is none or something else covers its centre.
    static bool ClickObject(const std::string& objectName);
    static bool ClickObject(GameObject* go);

    // Whether the pointer (mouse: -1) is over a UI element that takes it.
    static bool IsPointerOverGameObject(int pointerId = -1);
    static bool IsPointerDown(int pointerId);

    // Distance in pixels before a press becomes a drag (10).
    static void SetDragThreshold(float pixels);
    static float dragThreshold();
    // Off: the devices of engine::Input are not read (the pointer functions still work).
    static void SetProcessInput(bool on);
};

}  // namespace engine
