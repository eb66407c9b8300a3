/*
 * Keeps a local pose per object and derives the world matrix and rotation from it on demand.
 * Setters change the local values, then MarkDirty flags the object and its subtree; the next world
 * read goes through Recompute, which pulls clean values from the parent chain. World-space setters
 * convert into the parent's space first, so only local values are ever stored. A link has two
 * ends, the child's parent pointer and the parent's child list, and they must change together.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace tf {

// The cached world values are not copied, because this object may hang under a different parent;
// marking it dirty rebuilds them on the next read.
Transform& Transform::operator=(const Transform& o) {
    m_localPosition = o.m_localPosition;
    m_localRotation = o.m_localRotation;
    m_localScale = o.m_localScale;
    MarkDirty();
    return *this;
}

Transform::~Transform() {
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    // Children are not owned here: they are only unlinked, so that none keeps a pointer to freed
    // memory.
    for (Transform* c : m_children) c->m_parent = nullptr;
}

// Does not stop at descendants that are already dirty: their version must still rise, or a system
// comparing versions would miss the move.
void Transform::MarkDirty() {
    m_dirty = true;
    ++m_version;
    if (m_children.empty()) return;  // the common case: no walk
    // Walk the subtree iteratively so deep hierarchies cannot overflow the stack. Moving an
    // object with children happens every frame for every projectile with a trail: the scratch
    // stack keeps its capacity, so the walk allocates nothing once warm. Nothing below calls
    // out, so the walk cannot re-enter.
    thread_local std::vector<Transform*> stack;
    stack.assign(m_children.begin(), m_children.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->m_dirty = true;
        ++t->m_version;
        for (Transform* c : t->m_children) stack.push_back(c);
    }
}

void Transform::Recompute() const {
    if (!m_dirty) return;
    // Translation * rotation * scale, built directly: the same numbers as multiplying the three
    // matrices (every other term is an exact zero or one), without two 4x4 products.
    Matrix4 local = glm::mat4_cast(m_localRotation);
    // Scaling the columns of the rotation applies scale before rotation.
    local[0] *= m_localScale.x;
    local[1] *= m_localScale.y;
    local[2] *= m_localScale.z;
    local[3] = Vector4(m_localPosition, 1.0f);
    if (m_parent) {
        m_world = m_parent->localToWorldMatrix() * local;
        // Rotation is tracked beside the matrix because scale mixed into the matrix columns would
        // spoil a rotation read back from it. Normalizing stops rounding errors from growing down
        // the hierarchy.
        m_worldRotation = glm::normalize(m_parent->rotation() * m_localRotation);
    } else {
        m_world = local;
        m_worldRotation = m_localRotation;
    }
    m_dirty = false;
}

const Matrix4& Transform::localToWorldMatrix() const {
    Recompute();
    return m_world;
}

Matrix4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

uint32_t Transform::version() const {
    return m_version;
}

void Transform::SetLocalPosition(const Vector3& p) {
    m_localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    m_localRotation = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    m_localScale = s;
    MarkDirty();
}

Vector3 Transform::position() const {
    return Vector3(localToWorldMatrix()[3]);
}

Quaternion Transform::rotation() const {
    Recompute();
    return m_worldRotation;
}

// Multiplies scales per axis up the chain and ignores rotation, so it is only approximate when a
// child is rotated under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale;
}

// Goes through the inverse of the parent's matrix, which therefore needs a nonzero scale on each
// axis. With an unrotated parent at x = 10 and scale 2, world x = 14 is stored as local x = 2.
void Transform::SetPosition(const Vector3& p) {
    if (m_parent)
        m_localPosition = Vector3(glm::inverse(m_parent->localToWorldMatrix()) * Vector4(p, 1.0f));
    else
        m_localPosition = p;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& q) {
    Quaternion n = glm::normalize(q);
    m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * n) : n;
    MarkDirty();
}

// Both conversions depend on the parent alone, so neither call disturbs the other's result. The
// version rises by two.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetRotation(q);
    SetPosition(p);
}

Vector3 Transform::forward() const {
    return rotation() * math::kForward;
}
Vector3 Transform::up() const {
    return rotation() * math::kUp;
}
Vector3 Transform::right() const {
    return rotation() * math::kRight;
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

// Multiplying on the right turns about the object's own axes; multiplying the world rotation on
// the left turns about the world's axes.
void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion r = math::Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(m_localRotation * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    Quaternion r = math::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(m_localRotation * r);
    else
        SetRotation(r * rotation());
}

void Transform::Translate(const Vector3& v, Space space) {
    // Only rotation is applied to v, so the distance moved is in world units whatever the scale.
    if (space == Space::Self)
        SetPosition(position() + rotation() * v);
    else
        SetPosition(position() + v);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
// Ignores position and scale, so the length of d is kept.
Vector3 Transform::TransformDirection(const Vector3& d) const {
    return rotation() * d;
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return glm::inverse(rotation()) * d;
}

// Counts a transform as its own child, which is how SetParent also refuses to parent an object to
// itself. A null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Transform.SetParent: cannot parent '", gameObject() ? gameObject()->name : "",
                   "' under its own descendant");
        return;
    }
    // The world pose must be read before the links change, since these getters go through
    // m_parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (keepWorld) {
        if (parent) {
            Vector3 ps = parent->lossyScale();
            // Divides out the new parent's scale: world scale 6 under a parent of 2 becomes local
            // 3. An axis where the parent's scale is 0 keeps the world value instead of dividing
            // by zero.
            m_localScale = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                   ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            m_localScale = ws;
        }
        // These convert through m_parent, so they must run after it points to the new parent.
        SetRotation(wr);
        SetPosition(wp);
    }
    // Needed when the local pose is kept: no setter ran, yet the world pose has changed with the
    // parent.
    MarkDirty();
    // Told last, once links and pose are final.
    if (gameObject()) gameObject()->OnParentChanged();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& sib = m_parent->m_children;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& sib = m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the size counts only the other siblings: index 5 among three
    // siblings becomes 2, the end of the list.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

// Matches one path part per level among direct children. The first sibling with the name wins and
// there is no backtracking, so a later sibling of the same name is not tried if the rest of the
// path fails. For "Body/Arm" the slash is at 4, so "Body" is matched first, then start = 5 yields
// "Arm".
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->m_children)
            if (c->gameObject() && c->gameObject()->name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

}  // namespace tf
