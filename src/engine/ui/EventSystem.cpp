/*
 * Turns touches, the mouse and scripted taps into pointer events on UI objects. Each frame the
 * module feeds input to PointerDown, PointerMove and PointerUp, which find the topmost graphic
 * under the point and search upwards from it for an object that handles the event. Press, click,
 * drag and hover targets are kept per pointer id between calls: -1 is the mouse, -2 a scripted
 * tap, and touches use their finger id. Handlers may call back in and change the pointer list,
 * which is why state is looked up again by id at several points.
 */
#include "engine/ui/EventSystem.hpp"

#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UiTypes.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// What one pointer remembers between events. The four targets can differ: a press on a button
// inside a scrolling list may have the button as press and click, and the list as drag.
struct PointerState {
    int id = 0;
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> press, click, drag, entered;
    Vector2 pressPos{0, 0}, lastPos{0, 0};
};

bool Live(const Component* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }

// Calls f on every live component of `go` that implements I. True when there was one.
template <class I, class F>
bool ExecuteOn(GameObject* go, F&& f) {
    if (!go || go->IsDestroying() || !go->activeInHierarchy()) return false;
    bool any = false;
    // Indexed, with the size read again each pass, because a handler may add components to this
    // object while the loop runs. Live is also tested per step, so one disabled by an earlier
    // handler is skipped.
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!Live(c)) continue;
        if (auto* h = dynamic_cast<I*>(c)) {
            any = true;
            f(*h);
        }
    }
    return any;
}

// The first object from `go` upwards with a live handler of I.
template <class I>
GameObject* HandlerOf(GameObject* go) {
    // This is how a hit on a label reaches the button around it: the label has no handler, so the
    // search moves to its parent.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        for (auto& c : g->components())
            if (Live(c.get()) && dynamic_cast<I*>(c.get())) return g;
    }
    return nullptr;
}

class UiModule final : public System {
public:
    UiModule() {
        Runtime::Get().AddSystem(this);
        Input::WakeOnPointer(this, SystemPhase::FrameStart);
        WakeOnAdd(Selectable::StaticType(), SystemPhase::AfterLateUpdate);
        Input::SetTapHandler([](const std::string& name) { return EventSystem::ClickObject(name); });
        pointers.reserve(16);
        canvases.reserve(16);
        graphics.reserve(256);
    }
    int Order() const override { return 0; }

    // Asleep without touches or a mouse; the first of either wakes it.
    void OnFrameStart() override {
        if (Input::touchCount() == 0 && !Input::mousePresent()) {
            Sleep(SystemPhase::FrameStart);
            return;
        }
        // Turns off only the polling of devices; direct calls such as Tap still work.
        if (!processInput) return;
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            switch (t.phase) {
                case TouchPhase::Began: EventSystem::PointerDown(t.fingerId, t.position); break;
                case TouchPhase::Moved: EventSystem::PointerMove(t.fingerId, t.position); break;
                case TouchPhase::Stationary: break;
                case TouchPhase::Ended: EventSystem::PointerUp(t.fingerId, t.position); break;
                // A cancelled touch still sends up and end-drag, so pressed objects can recover,
                // but no click.
                case TouchPhase::Canceled: EventSystem::PointerUp(t.fingerId, t.position, true); break;
            }
        }
        if (Input::mousePresent()) {
            Vector2 p = Input::mousePosition();
            // Down already updates the hover target, so no move is needed in that frame. Up is
            // tested separately below, so a press and release within one frame gives both events
            // in order.
            if (Input::GetMouseButtonDown(0)) EventSystem::PointerDown(-1, p);
            else if (Input::mouseDelta() != Vector2(0, 0)) EventSystem::PointerMove(-1, p);
            if (Input::GetMouseButtonUp(0)) EventSystem::PointerUp(-1, p);
        }
    }

    // Canvas groups and scripts change interactivity without telling: refresh the tints once a frame.
    void OnAfterLateUpdate() override {
        if (Selectable::StaticType().instances.empty()) {
            Sleep(SystemPhase::AfterLateUpdate);  // till one is added
            return;
        }
        for (Selectable* s : Selectable::Enabled())
            if (!s->IsDestroying()) s->ApplyTint();
    }

    void OnReset() override {
        // Pointers are dropped without sending up or exit events.
        pointers.clear();
        dragThreshold = 10.f;
        processInput = true;
    }

    PointerState* Find(int id) {
        for (auto& p : pointers)
            if (p.id == id) return &p;
        return nullptr;
    }
    // Finds or creates the state. The reference points into a vector, so it is good only until a
    // pointer is added or forgotten, which a handler can cause.
    PointerState& Get(int id) {
        if (PointerState* p = Find(id)) return *p;
        pointers.push_back({});
        pointers.back().id = id;
        return pointers.back();
    }
    void Forget(int id) {
        pointers.erase(std::remove_if(pointers.begin(), pointers.end(), [&](const PointerState& p) { return p.id == id; }),
                       pointers.end());
    }

    // Sorting canvases, lowest order first; ties keep creation order (later on top).
    void CollectCanvases() {
        canvases.clear();
        for (Component* c : Canvas::StaticType().instances) {
            auto* cv = static_cast<Canvas*>(c);
            if (!Live(cv)) continue;
            // A nested canvas that follows its parent's order is left out here; CollectGraphics
            // reaches it while walking the parent's tree.
            if (cv->sortingCanvas() == cv) canvases.push_back(cv);
        }
        std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
            return a->sortingOrder < b->sortingOrder;
        });
    }

    // Graphics of a canvas in drawing order, leaving out nested canvases that sort on their own.
    void CollectGraphics(GameObject* go, const Canvas* root) {
        if (!go->activeInHierarchy()) return;
        for (auto& c : go->components()) {
            Component* comp = c.get();
            if (comp->IsDestroying()) continue;
            if (comp->GetType().IsA(Canvas::StaticType())) {
                auto* cv = static_cast<Canvas*>(comp);
                // Tested before any graphic is added, so the object's own graphics are left out
                // with its children. An overriding canvas is walked separately from its own entry
                // in the list; a disabled one hides its whole subtree.
                if (cv != root && (cv->overrideSorting || !cv->enabled())) return;
            }
        }
        for (auto& c : go->components())
            if (!c->IsDestroying() && c->GetType().IsA(Graphic::StaticType()))
                graphics.push_back(static_cast<Graphic*>(c.get()));
        Transform* t = go->transform();
        // Parents come before children and earlier siblings before later ones, so what is last in
        // the list is drawn on top.
        for (int i = 0; i < t->childCount(); ++i) CollectGraphics(t->GetChild(i)->gameObject(), root);
    }

    template <class F>
    void Hits(const Vector2& p, F&& onHit) {
        CollectCanvases();
        // Both lists are in drawing order, so walking them backwards meets the topmost graphic
        // first. They are shared members refilled by each query, so onHit must not start another
        // raycast.
        for (size_t ci = canvases.size(); ci-- > 0;) {
            Canvas* cv = canvases[ci];
            graphics.clear();
            CollectGraphics(cv->gameObject(), cv);
            for (size_t gi = graphics.size(); gi-- > 0;) {
                Graphic* g = graphics[gi];
                if (!g->Raycast(p) || !CanvasGroup::GroupsBlockRaycasts(g->gameObject())) continue;
                RaycastResult r{g->gameObject(), g, cv, cv->sortingOrder};
                if (!onHit(r)) return;
            }
        }
    }

    void SetEntered(PointerState& s, GameObject* hit, const PointerEventData& e) {
        GameObject* now = HandlerOf<IPointerEnterHandler>(hit);
        GameObject* before = s.entered.get();
        // Compares handlers, not hit graphics: moving from a button's image to its label resolves
        // to the same button and sends nothing. On a real change, exit goes out before enter.
        if (now == before) return;
        if (before) ExecuteOn<IPointerExitHandler>(before, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
        s.entered = now;
        if (now) ExecuteOn<IPointerEnterHandler>(now, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    }

    std::vector<PointerState> pointers;
    std::vector<Canvas*> canvases;
    std::vector<Graphic*> graphics;
    float dragThreshold = 10.f;
    bool processInput = true;
};

UiModule& M() {
    // Built on first use, so it works during static initialisation, whichever caller comes first.
    static UiModule m;
    return m;
}

GameObject* HitObject(const Vector2& p) {
    RaycastResult r;
    return EventSystem::Raycast(p, r) ? r.gameObject : nullptr;
}

PointerEventData MakeData(const PointerState& s, const Vector2& p, GameObject* current) {
    PointerEventData e;
    e.pointerId = s.id;
    e.position = p;
    // Measured from lastPos, so this must run before the caller stores the new position; otherwise
    // the delta is zero.
    e.delta = p - s.lastPos;
    e.pressPosition = s.pressPos;
    e.pointerPress = s.press.get();
    e.pointerCurrentRaycast = current;
    e.dragging = s.dragging;
    return e;
}

// NaN or infinite positions are refused at each entry point, before they can reach lastPos or the
// drag distance.
bool ValidPoint(const Vector2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void UI::EnsureInstalled() { M(); }

// Installed with the library, so taps by name work before any UI object exists.
[[maybe_unused]] static const bool kInstalled = (UI::EnsureInstalled(), true);

bool EventSystem::Raycast(const Vector2& p, RaycastResult& out) {
    bool found = false;
    if (!ValidPoint(p)) return false;
    M().Hits(p, [&](const RaycastResult& r) {
        out = r;
        found = true;
        // Stops at the first hit, which is the topmost. On a miss `out` is left as it was.
        return false;
    });
    return found;
}

// Results run from top to bottom, the reverse of CollectDrawOrder.
void EventSystem::RaycastAll(const Vector2& p, std::vector<RaycastResult>& out) {
    out.clear();
    if (!ValidPoint(p)) return;
    M().Hits(p, [&](const RaycastResult& r) {
        out.push_back(r);
        return true;
    });
}

void EventSystem::CollectDrawOrder(std::vector<RaycastResult>& out) {
    out.clear();
    UiModule& m = M();
    m.CollectCanvases();
    for (Canvas* cv : m.canvases) {
        m.graphics.clear();
        m.CollectGraphics(cv->gameObject(), cv);
        // CollectGraphics also gathers disabled graphics, so they are filtered here.
        for (Graphic* g : m.graphics)
            if (Live(g)) out.push_back({g->gameObject(), g, cv, cv->sortingOrder});
    }
}

void EventSystem::PointerDown(int id, const Vector2& p) {
    if (!ValidPoint(p)) return;
    UiModule& m = M();
    PointerState& s = m.Get(id);
    // A second down without an up counts as a move and keeps the original press targets.
    if (s.down) {
        PointerMove(id, p);
        return;
    }
    s.lastPos = p;
    s.pressPos = p;
    GameObject* hit = HitObject(p);
    PointerEventData e = MakeData(s, p, hit);
    m.SetEntered(s, hit, e);
    GameObject* press = HandlerOf<IPointerDownHandler>(hit);
    GameObject* click = HandlerOf<IPointerClickHandler>(hit);
    // State first: a handler may press again or end the pointer.
    PointerState* found = m.Find(id);
    if (!found) return;
    PointerState& st = *found;
    st.down = true;
    st.dragging = false;
    st.eligibleForClick = true;
    // An object that handles clicks but not downs still becomes the press target, so a drag by
    // another object can take its press away. The down event itself goes only to a real down
    // handler.
    st.press = press ? press : click;
    st.click = click;
    st.drag = HandlerOf<IDragHandler>(hit);
    // The event was built before the targets were known, so its press object is filled in now.
    e.pointerPress = st.press.get();
    if (press) ExecuteOn<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::PointerMove(int id, const Vector2& p) {
    if (!ValidPoint(p)) return;
    UiModule& m = M();
    PointerState* s = m.Find(id);
    if (!s) {
        // A hovering mouse.
        if (id != -1) return;
        // The mouse gets a state on its first hover and keeps it after release; moves of an
        // unknown touch are ignored.
        s = &m.Get(id);
        s->lastPos = p;
    }
    GameObject* hit = HitObject(p);
    PointerEventData e = MakeData(*s, p, hit);
    if (!s->down) {
        m.SetEntered(*s, hit, e);
        s->lastPos = p;
        return;
    }
    // While held, only the mouse changes its hover target. A touch keeps the one from its press
    // until it is lifted.
    if (id == -1) m.SetEntered(*s, hit, e);
    s->lastPos = p;
    GameObject* drag = s->drag.get();
    // Distance is taken from the press point, so slow movement adds up. With the default threshold
    // of 10, a press at (100, 100) starts a drag at (106, 108), exactly 10 away. The same move
    // then also sends the first OnDrag below.
    if (drag && !s->dragging && glm::length(p - s->pressPos) >= m.dragThreshold) {
        s->dragging = true;
        e.dragging = true;
        ExecuteOn<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        s = m.Find(id);
        if (!s) return;
        // A drag that another object handles takes the press away: no click.
        if (GameObject* press = s->press.get(); press && press != drag) {
            // Cleared before the handler runs, so PointerUp will not send a second up. When press
            // and drag are the same object this is skipped, and a release over it can still click.
            s->press.Reset();
            s->eligibleForClick = false;
            ExecuteOn<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            s = m.Find(id);
            if (!s) return;
        }
    }
    if (s->dragging && drag) ExecuteOn<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(int id, const Vector2& p, bool canceled) {
    if (!ValidPoint(p)) return;
    UiModule& m = M();
    PointerState* s = m.Find(id);
    if (!s || !s->down) return;
    // Plays the last stretch as a move first, so a swipe reported only as down and up can still
    // begin a drag. Handlers run in there, hence the new lookup.
    if (p != s->lastPos) PointerMove(id, p);
    s = m.Find(id);
    if (!s) return;
    GameObject* hit = HitObject(p);
    PointerEventData e = MakeData(*s, p, hit);
    // Copy what is needed: handlers may start new presses.
    GameObject* press = s->press.get();
    GameObject* click = s->click.get();
    GameObject* drag = s->dragging ? s->drag.get() : nullptr;
    bool eligible = s->eligibleForClick && !canceled;
    // The pointer is released before any handler is called, so a handler that presses again meets
    // a clean state. The calls below use the copies, in the order up, click, end of drag.
    s->down = false;
    s->dragging = false;
    s->press.Reset();
    s->click.Reset();
    s->drag.Reset();
    if (press) ExecuteOn<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The release must resolve to the same click handler as the press: sliding off a button
    // cancels its click, while moving from its label to its image does not.
    if (eligible && click && HandlerOf<IPointerClickHandler>(hit) == click) {
        e.clickCount = 1;
        ExecuteOn<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (drag) ExecuteOn<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    if (id != -1) {
        // A lifted finger leaves what it was over.
        if (PointerState* st = m.Find(id)) {
            if (GameObject* before = st->entered.get())
                ExecuteOn<IPointerExitHandler>(before, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
        }
        m.Forget(id);
    }
}

bool EventSystem::Tap(const Vector2& p) {
    // Asked before the press, since handlers may open or close UI. True means a graphic was hit,
    // not that anything handled the tap.
    bool over = HitObject(p) != nullptr;
    PointerDown(-2, p);
    PointerUp(-2, p);
    return over;
}

bool EventSystem::ClickObject(GameObject* go) {
    if (!go || go->IsDestroying() || !go->activeInHierarchy()) return false;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) {
        Log::Warning(go, "tap: " + go->name + " is not a UI element");
        return false;
    }
    // The third component of 1 makes the matrix apply its translation as well as its rotation and
    // scale.
    Vector2 centre = Vector2(rt->LocalToScreen() * glm::vec3(rt->rect().center(), 1.f));
    GameObject* hit = HitObject(centre);
    // The tap is sent only if the topmost hit belongs to this object's tree; otherwise it would
    // land on whatever covers it. The warning names the cover when there is one.
    if (!hit || !hit->transform()->IsChildOf(go->transform())) {
        Log::Warning(go, "tap: " + go->name + (hit ? " is covered by " + hit->name : " does not take the pointer"));
        return false;
    }
    PointerDown(-2, centre);
    PointerUp(-2, centre);
    return true;
}

bool EventSystem::ClickObject(const std::string& name) {
    // Several objects may share the name: the first one a finger can reach wins.
    GameObject* candidate = nullptr;
    for (Component* c : RectTransform::StaticType().instances) {
        if (!c || c->IsDestroying() || c->gameObject()->name != name || !c->gameObject()->activeInHierarchy()) continue;
        GameObject* go = c->gameObject();
        RectTransform* rt = static_cast<RectTransform*>(c);
        Vector2 centre = Vector2(rt->LocalToScreen() * glm::vec3(rt->rect().center(), 1.f));
        GameObject* hit = HitObject(centre);
        // Returns straight after the click, because handlers may create or destroy elements and so
        // change the list being walked.
        if (hit && hit->transform()->IsChildOf(go->transform())) return ClickObject(go);
        if (!candidate) candidate = go;
    }
    if (candidate) return ClickObject(candidate);  // reports why it cannot be tapped
    Log::Warning("tap: no active UI element named " + name);
    return false;
}

bool EventSystem::IsPointerOverGameObject(int id) {
    Vector2 p;
    if (id == -1) {
        if (!Input::mousePresent()) return false;
        p = Input::mousePosition();
    } else if (PointerState* s = M().Find(id)) {
        p = s->lastPos;
    } else {
        bool found = false;
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            if (t.fingerId == id) {
                p = t.position;
                found = true;
            }
        }
        if (!found) return false;
    }
    return HitObject(p) != nullptr;
}

bool EventSystem::IsPointerDown(int id) {
    PointerState* s = M().Find(id);
    return s && s->down;
}

void EventSystem::SetDragThreshold(float pixels) {
    // Negative and non-finite values leave the old threshold in place. Zero is accepted and makes
    // the first move after a press start the drag.
    if (std::isfinite(pixels) && pixels >= 0) M().dragThreshold = pixels;
}
float EventSystem::dragThreshold() { return M().dragThreshold; }
void EventSystem::SetProcessInput(bool on) { M().processInput = on; }

}  // namespace engine
