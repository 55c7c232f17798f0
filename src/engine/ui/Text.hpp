#pragma once
// A label. Rich-text tags stay in `text`; GetParsedText gives what is laid out.
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>

namespace engine {

class Text final : public Graphic {
    SKY_COMPONENT(Text, Graphic)
public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

    std::string text;
    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1.f;

    void SetText(const std::string& value) { text = value; }
    // The text without rich-text tags (unchanged when richText is off).
    std::string GetParsedText() const;
};

}  // namespace engine
