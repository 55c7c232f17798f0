/*
 * Registers the label's enums, fields and setter for reflection, and derives the string to lay out
 * from the stored one. The parsed string is built anew on each call and not cached, so changes to
 * `text` or `richText` show at the next call.
 */
#include "engine/ui/Text.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/RichText.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Text) {
    RegisterEnum<Text::FontStyle>({{"Normal", Text::FontStyle::Normal},
                                   {"Bold", Text::FontStyle::Bold},
                                   {"Italic", Text::FontStyle::Italic},
                                   {"BoldAndItalic", Text::FontStyle::BoldAndItalic}});
    // TextAnchor is not nested in Text, unlike FontStyle; it is registered here because
    // `alignment` uses it.
    RegisterEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                              {"UpperCenter", TextAnchor::UpperCenter},
                              {"UpperRight", TextAnchor::UpperRight},
                              {"MiddleLeft", TextAnchor::MiddleLeft},
                              {"MiddleCenter", TextAnchor::MiddleCenter},
                              {"MiddleRight", TextAnchor::MiddleRight},
                              {"LowerLeft", TextAnchor::LowerLeft},
                              {"LowerCenter", TextAnchor::LowerCenter},
                              {"LowerRight", TextAnchor::LowerRight}});
    r.Field("text", &Text::text);
    r.Field("font", &Text::font);
    r.Field("fontSize", &Text::fontSize);
    r.Field("fontStyle", &Text::fontStyle);
    r.Field("alignment", &Text::alignment);
    r.Field("richText", &Text::richText);
    r.Field("lineSpacing", &Text::lineSpacing);
    r.Method("SetText", &Text::SetText);
}

// With richText on, "<b>Hi</b><br>you" becomes "Hi", a line break and "you"; with it off, the tags
// come back as written.
std::string Text::GetParsedText() const { return richText ? RichText::Strip(text) : text; }

}  // namespace engine
