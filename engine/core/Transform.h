// Position, rotation and scale of a scene object, in a parent-child hierarchy.
// Left-handed, Y up, Z forward; Euler angles in degrees, order Z, X, Y.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace tf {

enum class Space { World, Self };

class Transform final : public Component {
    TF_COMPONENT(Transform)
public:
    Transform() = default;
    Transform(const Transform& o)
        : Component(o),
          m_localPosition(o.m_localPosition),
          m_localRotation(o.m_localRotation),
          m_localScale(o.m_localScale) {}
    // Copies the local pose only; hierarchy links stay.
    Transform& operator=(const Transform& o);
    ~Transform() override;

    Vector3 localPosition() const { return m_localPosition; }
    Quaternion localRotation() const { return m_localRotation; }
    Vector3 localScale() const { return m_localScale; }
    Vector3 localEulerAngles() const { return math::EulerAngles(m_localRotation); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 up() const;
    Vector3 right() const;
    void SetForward(const Vector3& f) { SetRotation(math::LookRotation(f)); }

    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = math::kUp);
    void LookAt(const Transform& target, const Vector3& worldUp = math::kUp) {
        LookAt(target.position(), worldUp);
    }
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void Translate(const Vector3& v, Space space = Space::Self);

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    Transform* parent() const { return m_parent; }
    // keepWorld: the object keeps its world pose; otherwise its local pose.
    void SetParent(Transform* parent, bool keepWorld = true);
    Transform* root();
    int childCount() const { return int(m_children.size()); }
    Transform* GetChild(int i) const { return m_children.at(size_t(i)); }
    const std::vector<Transform*>& children() const { return m_children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform* ancestor) const;
    // Descendant by slash-separated path of names ("Body/Arm"), or null.
    Transform* Find(const std::string& path) const;

    // Bumped whenever the world pose of this transform changes; lets systems notice moves.
    uint32_t version() const;

private:
    friend class World;
    void MarkDirty();
    void Recompute() const;

    Vector3 m_localPosition{0, 0, 0};
    Quaternion m_localRotation{1, 0, 0, 0};
    Vector3 m_localScale{1, 1, 1};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;

    mutable Matrix4 m_world{1.0f};
    mutable Quaternion m_worldRotation{1, 0, 0, 0};
    mutable bool m_dirty = true;
    mutable uint32_t m_version = 1;
};

}  // namespace tf
