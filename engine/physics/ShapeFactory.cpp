// Builds and sizes the Bullet shapes of colliders. Sizes are set directly rather than through
// Bullet's local scaling, which divides by the previous scale and so breaks on a zero scale.
#include "engine/physics/ShapeFactory.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"
#include "engine/assets/Mesh.h"

namespace knead {
namespace physics_detail {

namespace {

// Turns collider settings into Bullet shapes in two stages. Build makes a shape of the right kind
// at a default size, and the fitting step then sizes it in place for a scale, so a change of scale
// needs no new shape. Triangle meshes are baked once per mesh version and shared through
// BakedMeshes, each collider wrapping the bake with its own scale. Both stages report a shape
// without usable volume, by a null pointer or by false. PoseOf supplies the matching position and
// rotation.
constexpr float kMinExtent = ShapeFactory::kMinExtent;
// Boxes keep Bullet's usual rounding margin, thinner for small boxes; it lies inside the box.
constexpr float kBoxMargin = 0.04f;
// A hull's margin lies outside its points, so it is kept small.
constexpr float kHullMargin = 0.005f;

class FittedBox : public btBoxShape {
  public:
    FittedBox() : btBoxShape(btVector3(0.5f, 0.5f, 0.5f)) {}
    void SetHalfExtents(const btVector3& half) {
        // The margin is a tenth of the smallest half extent, at most kBoxMargin: a half extent of
        // 0.1 gives 0.01, and from 0.4 up it stays 0.04.
        btScalar margin = std::min(kBoxMargin, 0.1f * half[half.minAxis()]);
        setMargin(margin);
        // Bullet adds the margin back to these dimensions, so it is taken off here. This must
        // follow setMargin, which itself adjusts the stored dimensions to the new margin.
        setImplicitShapeDimensions(half - btVector3(margin, margin, margin));
    }
};

class FittedCapsule : public btCapsuleShape {
  public:
    explicit FittedCapsule(int axis) {
        // Set uses m_upAxis as an index, so the axis has to be in place before it.
        m_upAxis = axis;
        Set(0.5f, 0.5f);
    }
    // halfHeight: half the distance between the centres of the two caps.
    void Set(btScalar radius, btScalar halfHeight) {
        // Bullet treats a capsule as a line segment thickened by its margin, so the radius is also
        // the margin, and only the up axis holds the segment's half length.
        btVector3 d(radius, radius, radius);
        d[m_upAxis] = halfHeight;
        m_implicitShapeDimensions = d;
        m_collisionMargin = radius;
    }
};

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

// Copies the mesh's data, so later edits to the mesh leave a finished bake as it was.
std::shared_ptr<MeshShapeData> ShapeFactory::BakeMesh(const Mesh& mesh) {
    auto data = std::make_shared<MeshShapeData>();
    const size_t vertexCount = mesh.positions.size();
    data->positions.reserve(vertexCount * 3);
    for (const Vec3& p : mesh.positions) {
        data->positions.push_back(p.x);
        data->positions.push_back(p.y);
        data->positions.push_back(p.z);
    }
    // Leftover indices that do not fill a triangle are ignored: 7 indices give two triangles.
    for (const auto& sub : mesh.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            // A triangle naming a vertex the mesh lacks is dropped rather than read past the end.
            if (sub[i] >= vertexCount || sub[i + 1] >= vertexCount || sub[i + 2] >= vertexCount)
                continue;
            data->indices.push_back(static_cast<int>(sub[i]));
            data->indices.push_back(static_cast<int>(sub[i + 1]));
            data->indices.push_back(static_cast<int>(sub[i + 2]));
        }
    // Texture coordinates are kept only when there is one per vertex, so a vertex index is valid
    // for them too.
    if (mesh.uvs.size() == vertexCount) data->uvs = mesh.uvs;
    // With no triangle left, bvh stays null, which Build takes as having no shape.
    if (data->indices.empty()) return data;

    btIndexedMesh part;
    part.m_numTriangles = data->TriangleCount();
    // Bullet keeps these pointers and copies nothing, so both vectors must stay unchanged while
    // the shape lives.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(vertexCount);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->positions.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    data->triangles = std::make_unique<btTriangleIndexVertexArray>();
    data->triangles->addIndexedMesh(part, PHY_INTEGER);
    // The flags ask for quantized bounds and for the tree to be built right away.
    data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->triangles.get(), true, true);
    return data;
}

std::shared_ptr<MeshShapeData> BakedMeshes::Get(const std::shared_ptr<Mesh>& owner, const Mesh& mesh,
                                                uint64_t version) {
    // Without an owner of this very mesh its lifetime can't be watched, so the bake is made for
    // this caller alone and not stored.
    if (!owner || owner.get() != &mesh) {
        ++bakesMade_;
        return ShapeFactory::BakeMesh(mesh);
    }
    // Entries of meshes that are gone go first: a new mesh may live where one of them did.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.mesh.expired(); }),
                   entries_.end());
    for (Entry& e : entries_)
        if (e.address == &mesh) {
            if (e.version != version) {  // edited since: the old bake stays with its colliders
                e.data = ShapeFactory::BakeMesh(mesh);
                e.version = version;
                ++bakesMade_;
            }
            return e.data;
        }
    // The entry holds the mesh weakly, so the cache doesn't keep it alive, but shares the bake
    // with the colliders.
    Entry e;
    e.mesh = owner;
    e.address = &mesh;
    e.version = version;
    e.data = ShapeFactory::BakeMesh(mesh);
    ++bakesMade_;
    entries_.push_back(e);
    return e.data;
}

SlotPtr<btCollisionShape> ShapeFactory::Build(const ColliderShapeParams& params, bool hull,
                                                      std::shared_ptr<MeshShapeData>& meshData, BakedMeshes& baked,
                                                      const std::shared_ptr<Mesh>& meshOwner) {
    meshData.reset();
    switch (params.shape) {
        case ColliderShape::Sphere:
            return MakeInSlot<btSphereShape>(ShapeSlots(), 0.5f);
        case ColliderShape::Box:
            return MakeInSlot<FittedBox>(ShapeSlots());
        case ColliderShape::Capsule:
            return MakeInSlot<FittedCapsule>(ShapeSlots(), std::clamp(params.direction, 0, 2));
        case ColliderShape::Mesh: {
            if (!params.mesh || params.mesh->positions.empty()) return nullptr;
            if (hull) {
                auto shape = std::make_unique<btConvexHullShape>();
                for (const Vec3& p : params.mesh->positions) shape->addPoint(ToBt(p), false);
                shape->optimizeConvexHull();
                shape->setMargin(kHullMargin);
                shape->recalcLocalAabb();
                return SlotPtr<btCollisionShape>(shape.release());
            }
            std::shared_ptr<MeshShapeData> data = baked.Get(meshOwner, *params.mesh, params.meshVersion);
            if (!data->bvh) return nullptr;
            auto shape =
                std::make_unique<btScaledBvhTriangleMeshShape>(data->bvh.get(), btVector3(1, 1, 1));
            meshData = std::move(data);
            return SlotPtr<btCollisionShape>(shape.release());
        }
    }
    return nullptr;
}

// False means too thin to simulate, and the box, capsule and mesh cases then leave the shape as it
// was. The casts rely on the shape having been built for the same params.shape.
bool ShapeFactory::FitOther(btCollisionShape& shape, const ColliderShapeParams& params, Vec3 s) {
    switch (params.shape) {
        case ColliderShape::Sphere:
            return Fit(shape, params, s);
        case ColliderShape::Box: {
            // Absolute values let a mirrored scale work: size (2, 1, 1) at scale (1, -3, 1) gives
            // half extents (1, 1.5, 0.5).
            btVector3 half(std::fabs(params.size.x * s.x) * 0.5f,
                           std::fabs(params.size.y * s.y) * 0.5f,
                           std::fabs(params.size.z * s.z) * 0.5f);
            if (half[half.minAxis()] < kMinExtent) return false;
            static_cast<FittedBox&>(shape).SetHalfExtents(half);
            return true;
        }
        case ColliderShape::Capsule: {
            auto& capsule = static_cast<FittedCapsule&>(shape);
            int axis = capsule.getUpAxis();
            float along = std::fabs(s[axis]);
            // The larger of the two cross scales sets the radius, as a capsule stays round.
            float across = MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float r = std::fabs(params.radius) * across;
            // The height includes the caps. Radius 0.5 and height 2 at scale 1 give a half length
            // of 1, so the cap centres lie 0.5 from the middle; a height of 0.6 is raised to a
            // plain sphere.
            float halfLength = std::max(std::fabs(params.height) * along * 0.5f, r);
            if (r < kMinExtent) return false;
            capsule.Set(r, halfLength - r);
            return true;
        }
        case ColliderShape::Mesh:
            if (std::fabs(s.x) < kMinExtent || std::fabs(s.y) < kMinExtent ||
                std::fabs(s.z) < kMinExtent)
                return false;
            // The sign is kept here, so a negative scale mirrors the mesh.
            shape.setLocalScaling(ToBt(s));
            return true;
    }
    return false;
}

// The pose carries no scale of its own; the scale acts only on where the centre lands, and the
// shape's size is the fitting's task.
btTransform ShapeFactory::PoseOf(const Transform& t, Vec3 center) {
    return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(center)));
}

}  // namespace physics_detail
}  // namespace knead
