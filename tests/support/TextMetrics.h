// Real advance widths of the game's two faces (the DejaVu files of the build's content), for
// layout tests that check a label fits its box as the renderer will draw it: advances plus
// kerning, broken at spaces the way the renderer wraps.
#pragma once

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace knead::testing {

class TextMetrics {
public:
    // Reads fonts/DejaVuSans.ttf and fonts/DejaVuSans-Bold.ttf below the content folder.
    explicit TextMetrics(const std::string& contentDir) {
        Load(contentDir + "/fonts/DejaVuSans.ttf", regular_);
        Load(contentDir + "/fonts/DejaVuSans-Bold.ttf", bold_);
    }
    bool Loaded() const { return regular_.ok && bold_.ok; }

    // One line's advance width at an em size (reference units).
    float Width(std::string_view utf8, float size, bool bold) const {
        const Face& f = bold ? bold_ : regular_;
        if (!f.ok) return 0;
        float scale = stbtt_ScaleForMappingEmToPixels(&f.info, size);
        float pen = 0;
        int prev = 0;
        for (size_t i = 0; i < utf8.size();) {
            int cp = Next(utf8, i);
            if (prev) pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, prev, cp)) * scale;
            int advance = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&f.info, cp, &advance, &lsb);
            pen += static_cast<float>(advance) * scale;
            prev = cp;
        }
        return pen;
    }
    // Distance between baselines at an em size.
    float LineHeight(float size, bool bold) const {
        const Face& f = bold ? bold_ : regular_;
        if (!f.ok) return 0;
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
        return static_cast<float>(ascent - descent + gap) * stbtt_ScaleForMappingEmToPixels(&f.info, size);
    }
    // The lines a wrapping label of this width shows (one line when `wrap` is off), each with
    // its width; words longer than the width stay whole on their own line, as in the renderer.
    std::vector<float> LineWidths(const std::string& text, float size, bool bold, bool wrap, float width) const {
        std::vector<float> lines;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string_view para(text.data() + start, end - start);
            if (!wrap) {
                lines.push_back(Width(para, size, bold));
            } else {
                std::string line;
                size_t p = 0;
                while (p <= para.size()) {
                    size_t sp = para.find(' ', p);
                    if (sp == std::string_view::npos) sp = para.size();
                    std::string word(para.substr(p, sp - p));
                    std::string tried = line.empty() ? word : line + " " + word;
                    if (!line.empty() && Width(tried, size, bold) > width) {
                        lines.push_back(Width(line, size, bold));
                        line = word;
                    } else {
                        line = tried;
                    }
                    p = sp + 1;
                }
                lines.push_back(Width(line, size, bold));
            }
            start = end + 1;
        }
        return lines;
    }

private:
    struct Face {
        std::vector<unsigned char> bytes;
        stbtt_fontinfo info{};
        bool ok = false;
    };
    static void Load(const std::string& path, Face& f) {
        std::ifstream in(path, std::ios::binary);
        f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (f.bytes.empty()) return;
        int offset = stbtt_GetFontOffsetForIndex(f.bytes.data(), 0);
        f.ok = offset >= 0 && stbtt_InitFont(&f.info, f.bytes.data(), offset) != 0;
    }
    static int Next(std::string_view s, size_t& i) {
        unsigned char c = static_cast<unsigned char>(s[i++]);
        if (c < 0x80) return c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        int cp = c & (0x3F >> extra);
        for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
        return cp;
    }
    Face regular_, bold_;
};

}  // namespace knead::testing
