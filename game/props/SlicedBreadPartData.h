// One part of the sliced loaf: its body, where the knife enters and leaves it, and its seams.
#pragma once
#include <string>
#include <vector>
#include "engine/physics/RigidBody.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace knead {

// A plain record the designer fills inside the loaf's list; not a component.
struct SlicedBreadPartData {
    // Kinematic until the part is cut off; its scene object carries the part's skinned mesh.
    Ref<RigidBody> rigidbody;
    Ref<Transform> beginSlicingPoint;
    Ref<Transform> endSlicingPoint;
    // The meshes whose blend shape `blendShapeName` shows the cut opening.
    std::vector<Ref<SkinnedMesh>> seam;
    std::string blendShapeName = "SliceEffect";

    // Adds the amount to every seam blend shape of that name.
    void AddWeightBlendShape(float amount);
    // The running pairwise average of the seam weights (0 when there is none); a value of
    // exactly 0 is replaced by the next weight found.
    float GetBlendShapesWeightsAVG() const;
    bool IsMaximumBlendShapeWeightReady() const { return GetBlendShapesWeightsAVG() >= 98.0f; }

    void Reflect(Fields& f) {
        f("rigidbody", rigidbody)("beginSlicingPoint", beginSlicingPoint)(
            "endSlicingPoint", endSlicingPoint)("seam", seam)("blendShapeName", blendShapeName);
    }
};

}  // namespace knead
