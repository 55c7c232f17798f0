#pragma once
// Immediate-mode drawing: labels and textures at screen rectangles, collected during a
// frame for a front end to draw and cleared when the next frame starts. Components whose
// type registers a method "OnGUI" are called once a frame after LateUpdate to draw.
//
// Rectangles are in screen pixels from the top-left, as immediate-mode code expects.
#include "engine/Math.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class GuiItemKind { Label, Texture, Box };
enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

struct GuiItem {
    GuiItemKind kind = GuiItemKind::Label;
    Rect rect;
    std::string text;     // labels and boxes
    std::string texture;  // texture name
    Color color = Color::white();
    ScaleMode scaleMode = ScaleMode::StretchToFill;
    int depth = 0;
};

namespace GUI {

// Tint of what is drawn next (GUI.color).
Color& color();
int& depth();
void Label(const Rect& rect, std::string_view text);
void Box(const Rect& rect, std::string_view text);
void DrawTexture(const Rect& rect, std::string_view textureName, ScaleMode scaleMode = ScaleMode::StretchToFill);

// What was drawn so far this frame, in call order.
const GuiItem* Items();
int ItemCount();
// Drops this frame's items (the module does it at the start of each frame).
void Clear();

}  // namespace GUI
}  // namespace engine
