// Copies the terms of use and the privacy policy (hand-written, content/data/legal/) into
// legal/, where the desktop opens them from and the web build serves them beside its page.
#include <fstream>
#include <iterator>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"

namespace knead::content {

namespace {

void CopyLegalPages(ContentContext& ctx) {
    for (const char* name : {"terms.html", "privacy.html"}) {
        std::string rel = std::string("legal/") + name;
        std::filesystem::path source = ctx.DataDir() / "legal" / name;
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            ctx.Error("legal page " + source.string() + " not found");
            continue;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        ctx.WriteBytes(rel, bytes);
    }
}

}  // namespace

KNEAD_CONTENT_STEP("legal pages", 110, CopyLegalPages);

}  // namespace knead::content
