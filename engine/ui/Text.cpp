// Text label fields and the font-free width estimate.
#include "engine/ui/Text.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

// Holds the label's fields for the scene data and two measures that read the UTF-8 bytes directly,
// without font data.
KNEAD_REGISTER_COMPONENT(Text);

void Text::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("text", text)("fontSize", fontSize)("alignment", alignment)("bold", bold)("wordWrap",
                                                                                wordWrap);
}

int Text::CodePointCount(std::string_view utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;  // every byte but continuation bytes starts a code point
    return n;
}

// "Hi 5" at size 48 is 0.6 + 0.6 + 0.32 + 0.64 = 2.16 em, about 103.7 units. Line breaks add
// nothing, so several lines measure as one long line.
float Text::EstimateWidth(std::string_view utf8, float fontSize, bool bold) {
    float em = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Skips continuation bytes, so a multi-byte letter adds one advance.
        if ((c & 0xC0) == 0x80) continue;
        if (c == ' ')
            em += 0.32f;
        else if (c >= '0' && c <= '9')
            em += 0.64f;
        else if (c == '\n' || c == '\r')
            continue;
        else
            em += 0.6f;
    }
    return em * fontSize * (bold ? 1.08f : 1.0f);
}

}  // namespace knead
