// A renderer whose mesh is deformed by bones (scene-object transforms) and blend shapes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/render/Renderer.h"

namespace knead {

class SkinnedMesh : public Renderer {
  public:
    void Reflect(Fields& f) override;

    std::shared_ptr<Mesh> sharedMesh;
    // In the order of the mesh's skin joints (bind poses).
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    int BlendShapeCount() const;
    int BlendShapeIndex(const std::string& name) const;  // through sharedMesh; -1 if none
    // 0..100 (values outside are kept and extrapolate). An index out of range reads 0 and is
    // ignored on write. Weights never set read the mesh's default weight.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);

    // World-space vertices: blend shapes applied to the mesh, then skinned by the bones (each
    // bone's world matrix times its bind pose). Vertices without weights, and weights on bones
    // that are missing, follow this renderer's own transform. The output vectors are resized to
    // the vertex count; reuse them to avoid allocation.
    void ComputeWorldVertices(std::vector<Vec3>& out) const;
    void ComputeWorldVertices(std::vector<Vec3>& positions, std::vector<Vec3>* normals,
                              std::vector<Vec4>* tangents = nullptr) const;

  private:
    std::vector<float> blendShapeWeights_;
    mutable std::vector<Mat4> skin_;  // scratch: one skinning matrix per bone
};

}  // namespace knead
