// glTF meshes (binary .glb or JSON .gltf with embedded buffers) read from memory.
#include "FuzzSupport.h"
#include "engine/assets/GltfMeshReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    (void)knead::GltfMeshReader::ReadMemory(data, size, "fuzz.glb");
    return 0;
}
