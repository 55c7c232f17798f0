#pragma once
// Draws the UI tree with Dear ImGui's draw lists, in the order the event system hit-tests it:
// sorting canvases bottom first, each canvas's graphics in tree order, with the canvas scaler,
// rotation and scale of the rect transforms. Images (colour, sprite, fill), raw images, texts
// (rich-text colours and sizes, alignment, wrapping), the tints of buttons and other controls,
// canvas-group alpha, open dropdown lists, the focused input field's caret and the
// immediate-mode labels, boxes and textures. Font: DejaVu Sans.
#include "engine/Math.hpp"
#include "engine/ui/EventSystem.hpp"

#include <string>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace engine {
class Dropdown;
class Graphic;
class Image;
class RawImage;
class Text;
}  // namespace engine

namespace engine::window {

class TextureCache;

class UiDrawer {
public:
    explicit UiDrawer(TextureCache& textures) : textures_(textures) {}
    // Loads the fonts into ImGui's atlas (before the renderer makes its font texture).
    void LoadFonts();
    // Draws into the background list of the current ImGui frame; screen of `height` pixels.
    void Draw(ImDrawList* list, int width, int height);
    // A press on an open dropdown's list picks that option; true when it took the press.
    static bool PressOpenDropdown(const Vector2& screenPoint);

private:
    void DrawImage(const Image& image);
    void DrawRawImage(const RawImage& image);
    void DrawText(const Text& text);
    // Recolours the vertices the text just added, when it carries a TextColorGradient.
    void ShadeText(const Text& text, int firstVertex);
    void DrawDropdownList(const Dropdown& dropdown);
    void DrawImmediate();
    ImFont* FontFor(float pixels) const;

    TextureCache& textures_;
    ImDrawList* list_ = nullptr;
    int height_ = 0;
    std::vector<RaycastResult> order_;
    std::vector<std::pair<float, ImFont*>> fonts_;
    bool fontFailed_ = false;
};

}  // namespace engine::window
