// Copies the interface fonts (DejaVu Sans and Sans Bold) into fonts/.
#include <fstream>
#include <iterator>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"

namespace knead::content {

namespace {

void CopyFonts(ContentContext& ctx) {
    const char* dir = "/usr/share/fonts/truetype/dejavu/";
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        std::string rel = std::string("fonts/") + name;
        if (ctx.HasOverride(rel)) {
            ctx.WriteBytes(rel, {});  // recorded; the override is copied in at the end
            continue;
        }
        std::ifstream in(std::string(dir) + name, std::ios::binary);
        if (!in) {
            ctx.Error(std::string("font ") + dir + name + " not found (install fonts-dejavu-core)");
            continue;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        ctx.WriteBytes(rel, bytes);
    }
}

}  // namespace

KNEAD_CONTENT_STEP("fonts", 100, CopyFonts);

}  // namespace knead::content
