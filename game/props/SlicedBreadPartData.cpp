// The seam weights of one loaf part.
#include "game/props/SlicedBreadPartData.h"

#include "engine/assets/Mesh.h"

namespace knead {

namespace {
// Calls fn(mesh, index) for every blend shape of the mesh named `name`, in index order.
template <class F>
void ForEachNamedShape(SkinnedMesh& mesh, const std::string& name, F&& fn) {
    const auto& data = mesh.sharedMesh;
    if (!data) return;
    const int count = mesh.BlendShapeCount();
    for (int i = 0; i < count; ++i)
        if (data->blendShapes[i].name == name) fn(mesh, i);
}
}  // namespace

void SlicedBreadPartData::AddWeightBlendShape(float amount) {
    for (auto& ref : seam) {
        SkinnedMesh* mesh = ref.Get();
        if (!mesh) continue;
        ForEachNamedShape(*mesh, blendShapeName, [amount](SkinnedMesh& m, int i) {
            m.SetBlendShapeWeight(i, m.GetBlendShapeWeight(i) + amount);
        });
    }
}

float SlicedBreadPartData::GetBlendShapesWeightsAVG() const {
    float value = 0.0f;
    for (const auto& ref : seam) {
        SkinnedMesh* mesh = ref.Get();
        if (!mesh) continue;
        ForEachNamedShape(*mesh, blendShapeName, [&value](SkinnedMesh& m, int i) {
            const float w = m.GetBlendShapeWeight(i);
            value = value == 0.0f ? w : (value + w) / 2.0f;
        });
    }
    return value;
}

}  // namespace knead
