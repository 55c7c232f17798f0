/*
 * Collects draw requests into one process-wide list that is read back through Items and ItemCount.
 * Each draw call takes a slot from Next, which stamps it with the current colour and depth, so
 * those must be set before drawing.
 */
#include "engine/render/GUI.hpp"

#include "engine/render/RenderModule.hpp"

namespace engine::GUI {
namespace {

struct State {
    // Slots are kept between frames so their strings keep their buffers.
    std::vector<GuiItem> items;
    int count = 0;
    Color color = Color::white();
    int depth = 0;
};

State& S() {
    static State s;
    return s;
}

// Resets what a reused slot may still hold; kind and rect are left for the caller. The reference
// lasts until a later call grows the vector.
GuiItem& Next() {
    RenderModule::GuiTouched();
    State& s = S();
    if (s.count == static_cast<int>(s.items.size())) s.items.emplace_back();
    GuiItem& item = s.items[static_cast<size_t>(s.count++)];
    item.color = s.color;
    item.depth = s.depth;
    item.scaleMode = ScaleMode::StretchToFill;
    item.text.clear();
    item.texture.clear();
    return item;
}

}  // namespace

Color& color() {
    RenderModule::GuiTouched();
    return S().color;
}
int& depth() {
    RenderModule::GuiTouched();
    return S().depth;
}

void Label(const Rect& rect, std::string_view text) {
    GuiItem& item = Next();
    item.kind = GuiItemKind::Label;
    item.rect = rect;
    item.text.assign(text);
}

void Box(const Rect& rect, std::string_view text) {
    GuiItem& item = Next();
    item.kind = GuiItemKind::Box;
    item.rect = rect;
    item.text.assign(text);
}

void DrawTexture(const Rect& rect, std::string_view textureName, ScaleMode scaleMode) {
    GuiItem& item = Next();
    item.kind = GuiItemKind::Texture;
    item.rect = rect;
    item.texture.assign(textureName);
    item.scaleMode = scaleMode;
}

// Only the first ItemCount() entries belong to this frame; later ones are stale slots.
const GuiItem* Items() { return S().items.data(); }
int ItemCount() { return S().count; }

void Clear() {
    // Only the count drops, so the slots survive for reuse.
    S().count = 0;
    S().color = Color::white();
    S().depth = 0;
}

}  // namespace engine::GUI
