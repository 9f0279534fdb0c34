// PNG pictures, decoded into textures.
#include "FuzzSupport.h"
#include "engine/assets/Texture.h"

// Decodes the input in memory and, on success, reads the pixel with the highest column and row.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    if (auto tex = knead::DecodePng(data, size, "fuzz.png")) (void)tex->GetPixel32(tex->Width() - 1, tex->Height() - 1);
    return 0;
}
