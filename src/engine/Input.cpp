/*
 * Holds the buttons, axes, keys, touches and mouse state that game code polls, and takes the
 * writes that feed them. One InputState, reached through S(), owns it all. Button and touch writes
 * are stamped with the input frame they belong to, and each frame start ends the flags of older
 * stamps, ages the touches and brings in the motion gathered between frames. It sleeps when
 * nothing is left to age, so a write that leaves something to clear must wake it. Mouse buttons
 * are stored as keys and follow the same path.
 */
#include "engine/Input.hpp"

#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine::Input {
namespace {

// held lasts until a release, while down and up last for one input frame.
struct Button {
    bool held = false;
    bool down = false;
    bool up = false;
    bool releaseNext = false;  // a press: up again at the next frame
    bool tracked = false;      // in the list of buttons a frame start has to look at
    uint64_t stamp = 0;        // the input frame the last write belongs to
    uint64_t readIn = 0;       // the input frame of the last read, 0 before any
    bool Flagged() const { return down || up || releaseNext; }
};

// Buttons and keys with flags for a frame start to clear; the rest are left alone.
void Track(Button& b);

// Input frames count the starts of frames. A write inside a frame belongs to that frame; a write
// between frames (tests, a front end polling before Frame) belongs to the next one.
uint64_t Epoch() { return Runtime::Get().framesBegun(); }
// With 10 frames begun, a write inside the tenth is stamped 10. One made after it ends is stamped
// 11, so it is still fresh when frame 11 starts.
uint64_t WriteStamp() { return Runtime::Get().InFrame() ? Epoch() : Epoch() + 1; }

void EndFrame(Button& b, uint64_t epoch) {
    if (b.stamp >= epoch) return;  // written for this frame: keep its flags
    b.down = false;
    b.up = false;
    // A press stamped 10 reads as down and held in frame 10, turns into up here at the start of
    // 11, and is clear again at 12.
    if (b.releaseNext) {
        b.releaseNext = false;
        b.held = false;
        b.up = true;
    }
}

// A write for a later frame than the last one starts from clean flags.
void Restamp(Button& b) {
    uint64_t now = WriteStamp();
    // Writes for the same frame add up: a key set down and then up within one frame reports both.
    if (b.stamp != now) {
        b.down = false;
        b.up = false;
    }
    b.stamp = now;
}

void Set(Button& b, bool held) {
    Restamp(b);
    if (held && !b.held) b.down = true;
    if (!held && b.held) b.up = true;
    b.held = held;
    // A stated hold or release overrides the automatic release of an earlier press.
    b.releaseNext = false;
    // A write that changes nothing may raise no flag, and then there is nothing for a frame start
    // to clear.
    if (b.Flagged()) Track(b);
}

void Press(Button& b) {
    Restamp(b);
    // Pressing again while still held puts the release off and reports no second down.
    if (!b.held) b.down = true;
    b.held = true;
    b.releaseNext = true;
    Track(b);
}

// Lets the maps be searched by string_view.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Stored strings and searched views are both hashed as views, so a look-up builds no temporary
// string.
template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

// The touch is what callers read; the other fields decide how it ages from frame to frame.
struct TouchSlot {
    Touch touch;
    uint64_t stamp = 0;
    bool endNext = false;  // ended in the frame it began
    TouchPhase endPhase = TouchPhase::Ended;
};

constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);

const std::vector<std::pair<std::string, KeyCode>>& KeyNames() {
    static const std::vector<std::pair<std::string, KeyCode>> names = [] {
        std::vector<std::pair<std::string, KeyCode>> t;
        t.emplace_back("None", KeyCode::None);
        // The loops need A to Z, Alpha0 to Alpha9 and F1 to F12 to be consecutive in KeyCode: A
        // plus 25 must be Z.
        for (int i = 0; i < 26; ++i)
            t.emplace_back(std::string(1, static_cast<char>('A' + i)),
                           static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i));
        for (int i = 0; i < 10; ++i)
            t.emplace_back("Alpha" + std::to_string(i),
                           static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i));
        const std::pair<const char*, KeyCode> rest[] = {
            {"Space", KeyCode::Space},           {"Return", KeyCode::Return},
            {"Escape", KeyCode::Escape},         {"Tab", KeyCode::Tab},
            {"Backspace", KeyCode::Backspace},   {"Delete", KeyCode::Delete},
            {"Insert", KeyCode::Insert},         {"Home", KeyCode::Home},
            {"End", KeyCode::End},               {"PageUp", KeyCode::PageUp},
            {"PageDown", KeyCode::PageDown},     {"LeftShift", KeyCode::LeftShift},
            {"RightShift", KeyCode::RightShift}, {"LeftControl", KeyCode::LeftControl},
            {"RightControl", KeyCode::RightControl}, {"LeftAlt", KeyCode::LeftAlt},
            {"RightAlt", KeyCode::RightAlt},     {"UpArrow", KeyCode::UpArrow},
            {"DownArrow", KeyCode::DownArrow},   {"LeftArrow", KeyCode::LeftArrow},
            {"RightArrow", KeyCode::RightArrow}, {"Mouse0", KeyCode::Mouse0},
            {"Mouse1", KeyCode::Mouse1},         {"Mouse2", KeyCode::Mouse2},
        };
        for (auto& [n, k] : rest) t.emplace_back(n, k);
        for (int i = 0; i < 12; ++i)
            t.emplace_back("F" + std::to_string(i + 1), static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i));
        return t;
    }();
    return names;
}

class InputState final : public System {
public:
    // Registers itself with the runtime for frame starts and resets, and publishes the key and
    // phase names to the reflection tables.
    InputState() {
        Runtime::Get().AddSystem(this);
        auto& table = EnumNames<KeyCode>::Table();
        table.clear();
        for (auto& [n, k] : KeyNames()) table.emplace_back(n, k);
        RegisterEnum<TouchPhase>({{"Began", TouchPhase::Began},
                                  {"Moved", TouchPhase::Moved},
                                  {"Stationary", TouchPhase::Stationary},
                                  {"Ended", TouchPhase::Ended},
                                  {"Canceled", TouchPhase::Canceled}});
        touches.reserve(16);
        tracked.reserve(16);
    }
    int Order() const override { return -200; }
    // Flags of the previous frame end here; drivers write after this. With no flag, touch or
    // motion left, the frame start sleeps until the next write.
    void OnFrameStart() override {
        const uint64_t epoch = Epoch();
        size_t kept = 0;
        for (Button* b : tracked) {
            EndFrame(*b, epoch);
            // Buttons that still carry a flag move to the front of the list. A press that has just
            // turned into up needs one more frame start to clear it.
            if (b->Flagged()) tracked[kept++] = b;
            else b->tracked = false;
        }
        tracked.resize(kept);
        size_t w = 0;
        for (size_t i = 0; i < touches.size(); ++i) {
            TouchSlot& t = touches[i];
            TouchPhase p = t.touch.phase;
            // A touch written for this frame is kept as it is, so a Began that arrived between
            // frames is still seen.
            if (t.stamp >= epoch) {
                touches[w++] = t;
                continue;
            }
            // An ended touch has had its frame on show and is dropped by not being copied down.
            if (p == TouchPhase::Ended || p == TouchPhase::Canceled) continue;
            t.touch.deltaPosition = {0, 0};
            // A tap that begins and ends in frame 10 shows Began in 10 and its end phase in 11,
            // and is gone at 12.
            if (t.endNext) {
                t.touch.phase = t.endPhase;
                t.endNext = false;
            } else {
                t.touch.phase = TouchPhase::Stationary;
            }
            touches[w++] = t;
        }
        touches.resize(w);
        // Assigned, not added: the last frame's motion ends here and the motion gathered since
        // takes its place.
        mouseDelta = pendingMouseDelta;
        scroll = pendingScroll;
        pendingMouseDelta = {0, 0};
        pendingScroll = {0, 0};
        // Motion that is not zero needs another frame start to clear it, and a finger on the
        // screen needs ageing, so either keeps this awake.
        if (tracked.empty() && touches.empty() && mouseDelta == Vector2(0, 0) && scroll == Vector2(0, 0))
            Sleep(SystemPhase::FrameStart);
    }
    void OnReset() override {
        // The list points into buttons and keys, so it is emptied along with them. Replacing keys
        // also clears their tracked flags; left set, they would make Track ignore those keys from
        // then on. The tap handler and the pointer wakes outlast a reset.
        tracked.clear();
        buttons.clear();
        axes.clear();
        keys = {};
        touches.clear();
        mousePos = {0, 0};
        mouseDelta = {0, 0};
        scroll = {0, 0};
        pendingMouseDelta = {0, 0};
        pendingScroll = {0, 0};
        mouseSeen = false;
        touchSeen = false;
    }
    TouchSlot* FindTouch(int fingerId) {
        // Only touches that have not ended match, so a finger id can be used again while its old
        // touch is still on show. The pointer holds only until the vector next changes.
        for (auto& t : touches)
            if (t.touch.fingerId == fingerId && t.touch.phase != TouchPhase::Ended &&
                t.touch.phase != TouchPhase::Canceled)
                return &t;
        return nullptr;
    }
    NameMap<Button> buttons;  // nodes stay put, so `tracked` may point into them
    NameMap<float> axes;
    std::array<Button, kKeyCount> keys{};
    std::vector<Button*> tracked;
    std::vector<TouchSlot> touches;
    Vector2 mousePos{0, 0};
    Vector2 mouseDelta{0, 0};
    Vector2 scroll{0, 0};
    Vector2 pendingMouseDelta{0, 0};  // motion between frames, for the next frame
    Vector2 pendingScroll{0, 0};
    bool mouseSeen = false;
    bool touchSeen = false;  // a finger has touched the screen since the reset
    std::function<bool(const std::string&)> tap;
    // Held as plain pointers with no removal, so a registered system must outlive its last wake.
    std::vector<std::pair<System*, SystemPhase>> pointerWakes;
    void PointerSeen() {
        for (auto& [s, p] : pointerWakes) s->Wake(p);
    }
};

InputState& S() {
    static InputState s;
    return s;
}

void Track(Button& b) {
    // A button already listed needs no wake either, as the frame start does not sleep while the
    // list has entries.
    if (b.tracked) return;
    b.tracked = true;
    S().tracked.push_back(&b);
    S().Wake(SystemPhase::FrameStart);
}

// Key and phase names are readable from data before any input arrives.
[[maybe_unused]] const bool kNamesRegistered = (S(), true);

Button* Key(KeyCode k) {
    auto i = static_cast<size_t>(k);
    // A negative code would become a huge index and fail the same bound check. Callers read null
    // as not pressed and write nothing.
    if (k == KeyCode::None || i >= kKeyCount) return nullptr;
    return &S().keys[i];
}

float KeyAxis(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    // Opposite directions cancel: both sides held give 0, while two keys for the same side still
    // count once.
    float v = 0.f;
    if (GetKey(pos1) || GetKey(pos2)) v += 1.f;
    if (GetKey(neg1) || GetKey(neg2)) v -= 1.f;
    return v;
}

bool ValidPoint(const Vector2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// A button that some driver wrote, marked as read in this input frame.
static Button* Read(std::string_view name) {
    // find rather than [] keeps a read from creating a button that no one wrote.
    auto it = S().buttons.find(name);
    if (it == S().buttons.end()) return nullptr;
    it->second.readIn = Epoch();
    return &it->second;
}

bool GetButton(std::string_view name) {
    const Button* b = Read(name);
    // down counts as well, so a button set and released within one frame still reads as held in
    // it.
    return b && (b->held || b->down);
}
bool GetButtonDown(std::string_view name) {
    const Button* b = Read(name);
    return b && b->down;
}
bool GetButtonUp(std::string_view name) {
    const Button* b = Read(name);
    return b && b->up;
}
bool ButtonReadSince(std::string_view name, uint64_t frame) {
    auto it = S().buttons.find(name);
    // The test for 0 matters when frame is 0: a button never read would otherwise pass.
    return it != S().buttons.end() && it->second.readIn >= frame && it->second.readIn != 0;
}
float GetAxis(std::string_view name) {
    auto it = S().axes.find(name);
    float v = it == S().axes.end() ? 0.f : it->second;
    // Keys add to the written value before the clamp: an axis at 0.6 with D held makes 1.6, which
    // is returned as 1.
    if (name == "Horizontal")
        return Mathf::Clamp(v + KeyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow), -1.f, 1.f);
    if (name == "Vertical")
        return Mathf::Clamp(v + KeyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow), -1.f, 1.f);
    // Mouse axes are scaled but not clamped: a motion of 25 gives 2.5.
    if (name == "Mouse X") return v + S().mouseDelta.x * 0.1f;
    if (name == "Mouse Y") return v + S().mouseDelta.y * 0.1f;
    if (name == "Mouse ScrollWheel") return v + S().scroll.y * 0.1f;
    return v;
}
// GetAxis applies no smoothing, so the raw value is the same.
float GetAxisRaw(std::string_view name) { return GetAxis(name); }

void SetButton(const std::string& name, bool held) { Set(S().buttons[name], held); }

void PressButton(const std::string& name) { Press(S().buttons[name]); }

void SetAxis(const std::string& name, float value) {
    // A NaN or infinity would otherwise spread into the sums in GetAxis.
    if (!std::isfinite(value)) value = 0.f;
    S().axes[name] = value;
}

void ResetAll() { S().OnReset(); }

void SetTapHandler(std::function<bool(const std::string&)> handler) { S().tap = std::move(handler); }

bool TapElement(const std::string& objectName) {
    if (!S().tap) {
        Log::WarningOnce("input-no-ui", "no UI to tap " + objectName + " on");
        return false;
    }
    return S().tap(objectName);
}

// ---------------------------------------------------------------- keys

bool GetKey(KeyCode key) {
    Button* b = Key(key);
    return b && (b->held || b->down);
}
bool GetKeyDown(KeyCode key) {
    Button* b = Key(key);
    return b && b->down;
}
bool GetKeyUp(KeyCode key) {
    Button* b = Key(key);
    return b && b->up;
}
bool anyKey() {
    // Mouse buttons are among the keys, so a click counts here; named buttons do not.
    for (auto& k : S().keys)
        if (k.held || k.down) return true;
    return false;
}
bool anyKeyDown() {
    for (auto& k : S().keys)
        if (k.down) return true;
    return false;
}
void SetKey(KeyCode key, bool held) {
    if (Button* b = Key(key)) Set(*b, held);
}
void PressKey(KeyCode key) {
    if (Button* b = Key(key)) Press(*b);
}
bool KeyCodeFromName(const std::string& name, KeyCode& out) {
    // The match is exact, case included, and out is left alone when no name fits.
    for (auto& [n, k] : KeyNames())
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}
std::string KeyCodeName(KeyCode key) {
    for (auto& [n, k] : KeyNames())
        if (k == key) return n;
    return "None";
}

// ---------------------------------------------------------------- touches

int touchCount() { return static_cast<int>(S().touches.size()); }

Touch GetTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        Log::ErrorOnce("touch-index", "GetTouch: no touch at index " + std::to_string(index));
        return {};
    }
    // The caller gets a copy. Indexes shift when a frame start drops ended touches, so follow a
    // finger by its fingerId.
    return S().touches[static_cast<size_t>(index)].touch;
}

void BeginTouch(int fingerId, const Vector2& position) {
    if (!ValidPoint(position)) return;
    if (S().FindTouch(fingerId)) {
        // A finger that was never lifted: treat the new contact as a move.
        MoveTouch(fingerId, position);
        return;
    }
    S().touchSeen = true;
    TouchSlot s;
    s.stamp = WriteStamp();
    s.touch.fingerId = fingerId;
    s.touch.position = position;
    s.touch.phase = TouchPhase::Began;
    S().touches.push_back(s);
    S().Wake(SystemPhase::FrameStart);
    S().PointerSeen();
}

// A write for a later frame first moves the touch on to that frame, as the frame start would.
static void Roll(TouchSlot& t) {
    uint64_t now = WriteStamp();
    // A new stamp makes the frame start keep the touch untouched, so a write made between frames
    // has to do the ageing here. Within the same frame nothing moves on.
    if (t.stamp >= now) return;
    t.stamp = now;
    t.touch.deltaPosition = {0, 0};
    if (t.endNext) {
        t.touch.phase = t.endPhase;
        t.endNext = false;
    } else {
        t.touch.phase = TouchPhase::Stationary;
    }
}

void MoveTouch(int fingerId, const Vector2& position) {
    if (!ValidPoint(position)) return;
    TouchSlot* t = S().FindTouch(fingerId);
    if (!t) {
        // BeginTouch looks the finger up in the same way and finds none, so the two cannot call
        // each other in a loop.
        BeginTouch(fingerId, position);
        return;
    }
    Roll(*t);
    // Roll may just have applied a waiting end, and an ended touch takes no more motion.
    if (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) return;
    // Moves within one frame add up: x from 10 to 14 and then to 20 gives a delta of 10.
    t->touch.deltaPosition += position - t->touch.position;
    t->touch.position = position;
    // Began is kept even if the finger moves in its first frame, and a move to the same spot
    // leaves the touch Stationary.
    if (t->touch.phase == TouchPhase::Stationary && t->touch.deltaPosition != Vector2(0, 0))
        t->touch.phase = TouchPhase::Moved;
}

static void FinishTouch(int fingerId, TouchPhase phase) {
    TouchSlot* t = S().FindTouch(fingerId);
    if (!t) return;
    Roll(*t);
    if (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) return;
    // Still Began after Roll means the end belongs to the same frame. An end written for a later
    // frame finds the touch Stationary and applies at once.
    if (t->touch.phase == TouchPhase::Began) {
        // Began in the frame it ends in: seen as Began first.
        t->endNext = true;
        t->endPhase = phase;
    } else {
        t->touch.phase = phase;
    }
}

void EndTouch(int fingerId) { FinishTouch(fingerId, TouchPhase::Ended); }
void CancelTouch(int fingerId) { FinishTouch(fingerId, TouchPhase::Canceled); }

// ---------------------------------------------------------------- pointer

Vector2 mousePosition() { return S().mousePos; }
Vector2 mouseDelta() { return S().mouseDelta; }
Vector2 mouseScrollDelta() { return S().scroll; }

static KeyCode MouseKey(int button) {
    // Other buttons map to None, for which reads are false and writes do nothing.
    if (button < 0 || button > 2) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
bool GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }
bool mousePresent() { return S().mouseSeen; }
bool touchUsed() { return S().touchSeen; }

void SetMousePosition(const Vector2& position) {
    if (!ValidPoint(position)) return;
    // The first position has nothing to be measured from and gives no motion. Later ones add their
    // difference, to the current frame when inside one and otherwise to the pending sum, because
    // the next frame start overwrites mouseDelta.
    if (S().mouseSeen) {
        (Runtime::Get().InFrame() ? S().mouseDelta : S().pendingMouseDelta) += position - S().mousePos;
        S().Wake(SystemPhase::FrameStart);
    }
    S().mousePos = position;
    if (!S().mouseSeen) S().PointerSeen();
    S().mouseSeen = true;
}
void WarpMousePosition(const Vector2& position) {
    if (!ValidPoint(position)) return;
    // Unlike SetMousePosition, this adds no motion, so the frame start need not be woken.
    S().mousePos = position;
    if (!S().mouseSeen) S().PointerSeen();
    S().mouseSeen = true;
}
void SetMouseButton(int button, bool held) { SetKey(MouseKey(button), held); }
// The wake comes at each new touch, but for the mouse only at its first position since the start
// or a reset.
void WakeOnPointer(System* system, SystemPhase phase) { S().pointerWakes.emplace_back(system, phase); }

void AddMouseScroll(const Vector2& delta) {
    if (!ValidPoint(delta)) return;
    (Runtime::Get().InFrame() ? S().scroll : S().pendingScroll) += delta;
    // Scroll of either kind needs a frame start: to bring in the pending sum, or to clear what was
    // shown.
    S().Wake(SystemPhase::FrameStart);
}

}  // namespace engine::Input
