// The one translation unit that talks to Bullet. Colliders and bodies keep opaque records owned by
// the world; everything Bullet-typed lives here.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace cg {

namespace physics_detail {

namespace {

btVector3 Bt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform Bt(const Pose& p) { return btTransform(Bt(p.rotation), Bt(p.position)); }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat Gl(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
Pose Gl(const btTransform& t) { return {Gl(t.getOrigin()), glm::normalize(Gl(t.getRotation()))}; }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Near(float a, float b) { return std::abs(a - b) <= 1e-5f * (1.f + std::max(std::abs(a), std::abs(b))); }
bool Near(const glm::vec3& a, const glm::vec3& b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }
bool NearRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.f - 1e-7f; }

// Broadphase groups: statics never pair with statics or kinematics, triggers pair with nothing
// (their overlaps are found by the world's own pass, statics included).
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = 0x40;
constexpr int kMaskDynamic = btBroadphaseProxy::AllFilter;
constexpr int kMaskStatic = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
constexpr int kMaskKinematic = btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter);

enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

}  // namespace

struct MeshEntry {
  PhysicsMeshPtr data;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
  bool validTriangles = false;
  int users = 0;
};

struct BodyRecord;

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

enum class State : uint8_t {
  Offline,     // not live (disabled, inactive node, or never enabled)
  Pending,     // live, placed at the next sync
  Parked,      // live but without a valid shape; waits for a shape change
  Standalone,  // its own collision object: static, moved by its node, or a trigger
  Attached,    // part of a rigid body's shape
};

struct ColliderRecord {
  Collider* collider = nullptr;
  Node* node = nullptr;
  uint64_t serial = 0;
  State state = State::Offline;
  uint32_t index = 0;         // in the list of its state
  uint32_t recordIndex = 0;   // in the world's list of every record
  uint32_t farIndex = kNoIndex;  // in the list of parts on another node than their body's
  uint32_t triggerIndex = 0;  // in the trigger list while a standalone trigger
  BodyRecord* body = nullptr;  // Attached: the body it is part of; Standalone trigger: the body it follows
  bool trigger = false;
  bool excluded = false;       // Attached but left out of a dynamic body (non-convex mesh)
  bool settingsDirty = true;
  bool hasShape = false;
  bool warned = false;

  Geometry geometry;
  glm::vec3 builtScale{0.f};   // the scale the shape was built for (signed for meshes)
  float volume = 0.f;
  glm::vec3 com{0.f};          // centre of mass in the shape's frame
  glm::vec3 unitInertia{0.f};  // principal moments for a mass of 1, shape frame
  MeshEntry* mesh = nullptr;
  std::unique_ptr<btCollisionShape> shape;

  // Standalone: world pose. Attached: pose relative to the body's node (unscaled frame) and the
  // transform relative to the body's centre-of-mass frame.
  Pose pose;
  btTransform transform = btTransform::getIdentity();
  glm::vec3 relativeScale{0.f};
  std::unique_ptr<btCollisionObject> object;
  bool inBullet = false;
  uintptr_t chainKey = 0;
};

struct BodyRecord {
  RigidBody* component = nullptr;
  Node* node = nullptr;
  uint32_t index = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderRecord*> colliders;
  btTransform principal = btTransform::getIdentity();  // centre-of-mass frame relative to the node
  Pose nodePose;   // the node's pose as last read or written by the world
  bool dirty = true;
  bool inBullet = false;
  bool kinematic = false;
  float mass = 1.f;
  glm::vec3 inertia{0.f};
  int depth = 0;
};

// The privates of the components the world works with.
struct Access {
  using Settings = Collider::ShapeSettings;
  static ColliderRecord*& Record(Collider& c) { return c._record; }
  static ColliderRecord* Record(const Collider& c) { return c._record; }
  static BodyRecord*& Record(RigidBody& b) { return b._record; }
  static BodyRecord* Record(const RigidBody& b) { return b._record; }
  static PhysicsWorld*& WorldOf(const Collider& c) { return c._world; }
  static PhysicsWorld*& WorldOf(const RigidBody& b) { return b._world; }
  static void GetSettings(const Collider& c, Settings& s) {
    c.GetShapeSettings(s);
    s.center = c._center;
  }
  static bool IsTrigger(const Collider& c) { return c._isTrigger; }
  static PhysicsWorld::Impl& ImplOf(const PhysicsWorld& w) { return *w._impl; }

  struct Motion {
    glm::vec3 force, acceleration, impulse, velocityChange;
    glm::vec3 torque, angularAcceleration, angularImpulse, angularVelocityChange;
  };
  static bool HasMotion(const RigidBody& b) { return b.HasPendingMotion(); }
  // Hands over what was added since the last step and clears it.
  static Motion TakeMotion(RigidBody& b) {
    Motion m{b._force, b._acceleration, b._impulse, b._velocityChange,
             b._torque, b._angularAcceleration, b._angularImpulse, b._angularVelocityChange};
    b._force = b._acceleration = b._impulse = b._velocityChange = glm::vec3(0.f);
    b._torque = b._angularAcceleration = b._angularImpulse = b._angularVelocityChange = glm::vec3(0.f);
    return m;
  }
};

namespace {

// Where a collider is now, from its node: scaled dimensions and world pose.
struct Placement {
  Geometry geometry;
  Pose pose;
  glm::vec3 scale{1.f};  // per axis, absolute for primitives, signed for meshes
  const PhysicsMeshPtr* mesh = nullptr;
};

void Place(const Access::Settings& s, const Node& node, Placement& out) {
  const glm::mat4& m = node.LocalToWorld();
  const glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
  out.pose.position = glm::vec3(m * glm::vec4(s.center, 1.f));
  out.pose.rotation = node.Rotation();
  out.scale = scale;
  out.mesh = nullptr;
  Geometry& g = out.geometry;
  switch (s.shape) {
    case ColliderShape::Box:
      g.kind = ShapeKind::Box;
      g.halfExtents = 0.5f * glm::abs(s.size) * scale;
      break;
    case ColliderShape::Sphere:
      g.kind = ShapeKind::Sphere;
      g.radius = std::abs(s.radius) * std::max(scale.x, std::max(scale.y, scale.z));
      break;
    case ColliderShape::Capsule: {
      g.kind = ShapeKind::Capsule;
      const int a = std::clamp(s.direction, 0, 2);
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      g.axis = a;
      g.radius = std::abs(s.radius) * std::max(scale[b], scale[c]);
      g.halfSegment = std::max(0.f, 0.5f * std::abs(s.height) * scale[a] - g.radius);
      break;
    }
    case ColliderShape::Mesh:
      g.kind = s.convex ? ShapeKind::ConvexMesh : ShapeKind::TriangleMesh;
      out.scale = node.LossyScale();
      out.mesh = s.mesh;
      break;
  }
}

bool SameGeometry(const Geometry& a, const Geometry& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ShapeKind::Box: return Near(a.halfExtents, b.halfExtents);
    case ShapeKind::Sphere: return Near(a.radius, b.radius);
    case ShapeKind::Capsule: return a.axis == b.axis && Near(a.radius, b.radius) && Near(a.halfSegment, b.halfSegment);
    default: return true;  // meshes compare by scale and mesh
  }
}

// Hull volume, centre and a box estimate of its inertia, from the hull's faces.
bool HullProperties(const btConvexHullComputer& hull, float& volume, glm::vec3& com, glm::vec3& unitInertia) {
  if (hull.vertices.size() < 4 || hull.faces.size() < 4) return false;
  const btVector3 ref = hull.vertices[0];
  double v = 0;
  btVector3 c(0, 0, 0);
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* e0 = &hull.edges[hull.faces[f]];
    const btVector3 a = hull.vertices[e0->getSourceVertex()];
    const btConvexHullComputer::Edge* e = e0->getNextEdgeOfFace();
    btVector3 b = hull.vertices[e->getSourceVertex()];
    for (e = e->getNextEdgeOfFace(); e != e0; e = e->getNextEdgeOfFace()) {
      const btVector3 cc = hull.vertices[e->getSourceVertex()];
      const btScalar tet = (a - ref).dot((b - ref).cross(cc - ref)) / 6.f;
      v += tet;
      c += tet * (ref + a + b + cc) * 0.25f;
      b = cc;
    }
  }
  if (!(v > 1e-12)) return false;
  volume = static_cast<float>(v);
  com = Gl(c / static_cast<btScalar>(v));
  glm::vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
  for (int i = 0; i < hull.vertices.size(); ++i) {
    mn = glm::min(mn, Gl(hull.vertices[i]));
    mx = glm::max(mx, Gl(hull.vertices[i]));
  }
  const glm::vec3 d2 = (mx - mn) * (mx - mn);
  unitInertia = glm::vec3(d2.y + d2.z, d2.x + d2.z, d2.x + d2.y) / 12.f;
  return true;
}

// Triangle iteration for mesh queries: each callback sees triangles in the mesh's scaled local space.
struct TriangleVisitor : btTriangleCallback {
  virtual void Visit(const btVector3* tri) = 0;
  void processTriangle(btVector3* triangle, int, int) override { Visit(triangle); }
};

struct ClosestOnMesh final : TriangleVisitor {
  glm::vec3 p;
  glm::vec3 best{0.f};
  float bestDist2 = std::numeric_limits<float>::max();
  void Visit(const btVector3* t) override {
    const glm::vec3 q = ClosestPointOnTriangle(p, Gl(t[0]), Gl(t[1]), Gl(t[2]));
    const glm::vec3 d = q - p;
    const float d2 = glm::dot(d, d);
    if (d2 < bestDist2) {
      bestDist2 = d2;
      best = q;
    }
  }
};

struct ConvexTouchesMesh final : TriangleVisitor {
  const btConvexShape* convex = nullptr;
  btTransform convexInMesh;
  bool touching = false;
  void Visit(const btVector3* t) override {
    if (touching) return;
    btTriangleShape tri(t[0], t[1], t[2]);
    tri.setMargin(0.f);
    btGjkEpaSolver2::sResults res;
    const btVector3 guess = convexInMesh.getOrigin() - t[0];
    if (!btGjkEpaSolver2::Distance(convex, convexInMesh, &tri, btTransform::getIdentity(), guess, res) ||
        res.distance <= convex->getMargin() + 1e-6f)
      touching = true;
  }
};

bool SegmentHitsBox(const btVector3& o, const btVector3& inv, float maxT, const btVector3& mn, const btVector3& mx) {
  float tmin = 0.f, tmax = maxT;
  for (int i = 0; i < 3; ++i) {
    float t1 = (mn[i] - o[i]) * inv[i];
    float t2 = (mx[i] - o[i]) * inv[i];
    if (t1 > t2) std::swap(t1, t2);
    // NaN (a zero direction exactly on a slab plane) fails neither test: keep the node.
    if (t1 > tmin) tmin = t1;
    if (t2 < tmax) tmax = t2;
    if (tmin > tmax) return false;
  }
  return true;
}

}  // namespace
}  // namespace physics_detail

using namespace physics_detail;

// ---- the world's state ------------------------------------------------------------------------------

namespace {

struct LayerFilter final : btOverlapFilterCallback {
  const uint32_t* matrix = nullptr;
  static Node* NodeOf(const btBroadphaseProxy* p) {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(o->getUserPointer())->node;
    if (o->getUserIndex() == kBodyObject) return static_cast<BodyRecord*>(o->getUserPointer())->node;
    return nullptr;
  }
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    const Node* na = NodeOf(a);
    const Node* nb = NodeOf(b);
    if (!na || !nb) return true;
    const int la = na->Layer() & 31, lb = nb->Layer() & 31;
    return (matrix[la] >> lb) & 1u;
  }
};

struct TriggerPair {
  uint64_t trigger, other;
  ObjectId triggerId, otherId;
  bool operator<(const TriggerPair& o) const { return trigger != o.trigger ? trigger < o.trigger : other < o.other; }
  bool SameAs(const TriggerPair& o) const { return trigger == o.trigger && other == o.other; }
};

struct TriggerEnter {
  ObjectId trigger, other;
};

// The solver with room made in advance in the lists it fills every step (they only ever grow).
class ReservingSolver final : public btSequentialImpulseConstraintSolver {
 public:
  void Reserve(int bodies, int contacts) {
    m_tmpSolverBodyPool.reserve(bodies);
    m_tmpSolverContactConstraintPool.reserve(contacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
    m_orderTmpConstraintPool.reserve(contacts);
    m_orderFrictionConstraintPool.reserve(2 * contacts);
  }
};

// The dynamics world without two passes this world does not need:
// - the predictive-contact pass integrates every active body once more only to find the bodies
//   that need continuous collision, and no body here uses it (no motion threshold is ever set);
//   it runs as before the moment one does;
// - the box pass at the start of each step: the boxes are already where the objects are, since
//   whatever moves an object here sizes its box again at once (the sync for nodes that moved, the
//   step's end for the bodies it moved), and without continuous collision a box need not reach
//   ahead along the motion.
class SteppingWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // Off: Bullet sizes every active object's box again before each step, as it does by default.
  bool boxesKeptCurrent = true;

  void updateAabbs() override {
    if (!boxesKeptCurrent || getDispatchInfo().m_useContinuous) btDiscreteDynamicsWorld::updateAabbs();
  }

 protected:
  void createPredictiveContacts(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != btScalar(0)) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
      }
    }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
  }
};

// The bodies by their nodes: open addressing with linear probing, so that a body coming and going
// (a unit spawned, a part thrown off) allocates nothing once the table has grown to the level's
// busiest moment. Looked up for every ancestor of a collider that is placed.
class BodyTable {
 public:
  bool Empty() const { return _count == 0; }

  // Room for this many entries without growing.
  void Reserve(size_t n) {
    while (n * 2 > _slots.size()) Grow();
  }

  BodyRecord* Find(const Node* n) const {
    if (_count == 0) return nullptr;
    for (size_t i = Home(n);; i = (i + 1) & _mask) {
      if (_slots[i].node == n) return _slots[i].body;
      if (!_slots[i].node) return nullptr;
    }
  }

  // False when the node already has an entry (which is kept).
  bool Insert(const Node* n, BodyRecord* b) {
    if ((_count + 1) * 2 > _slots.size()) Grow();
    size_t i = Home(n);
    for (; _slots[i].node; i = (i + 1) & _mask)
      if (_slots[i].node == n) return false;
    _slots[i] = {n, b};
    ++_count;
    return true;
  }

  void Erase(const Node* n) {
    if (_count == 0) return;
    size_t i = Home(n);
    for (; _slots[i].node != n; i = (i + 1) & _mask)
      if (!_slots[i].node) return;
    // Backward shift: the entries after the hole that may move into it do, so that no probe
    // sequence is cut short and no tombstones pile up.
    for (size_t j = (i + 1) & _mask; _slots[j].node; j = (j + 1) & _mask) {
      const size_t home = Home(_slots[j].node);
      if (((j - home) & _mask) >= ((j - i) & _mask)) {
        _slots[i] = _slots[j];
        i = j;
      }
    }
    _slots[i] = {};
    --_count;
  }

 private:
  struct Slot {
    const Node* node = nullptr;
    BodyRecord* body = nullptr;
  };
  size_t Home(const Node* n) const {
    auto k = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n));
    k ^= k >> 29;
    k *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(k >> 32) & _mask;
  }
  void Grow() {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    _mask = _slots.size() - 1;
    _count = 0;
    for (const Slot& e : old)
      if (e.node) Insert(e.node, e.body);
  }

  std::vector<Slot> _slots;
  size_t _mask = 0;
  size_t _count = 0;
};

}  // namespace

struct PhysicsWorld::Impl {
  PhysicsWorld& self;
  Runtime& runtime;
  PhysicsSettings settings;
  uint32_t layerMatrix[32];

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  ReservingSolver solver;
  SteppingWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerFilter filter;

  std::vector<ColliderRecord*> records;  // every record, whatever its state
  std::vector<ColliderRecord*> pending, parked, standalone, triggers;
  std::vector<BodyRecord*> bodies;
  // What the sync scans, kept dense beside the lists above (same index): the nodes whose
  // hasChanged flag it reads for every query.
  std::vector<Node*> standaloneNodes, bodyNodes, farPartNodes;
  std::vector<ColliderRecord*> farParts;  // attached parts on another node than their body's
  std::vector<BodyRecord*> dirtyBodies;
  BodyTable bodyByNode;
  // Records of colliders and bodies that left, kept for the next ones (with their lists' room).
  std::vector<ColliderRecord*> spareColliders;
  std::vector<BodyRecord*> spareBodies;
  std::unordered_map<const PhysicsMeshData*, std::unique_ptr<MeshEntry>> meshes;
  uint64_t nextSerial = 1;
  size_t attachedCount = 0;

  std::vector<Node*> changedNodes;
  std::vector<const btDbvtNode*> stack;
  std::vector<Collider*> colliderScratch;
  std::vector<ObjectId> idScratch;
  std::vector<TriggerPair> pairsNow, pairsPrev;
  std::vector<TriggerEnter> enters;
  bool anySleeping = false;  // valid while inSync and sleepKnown
  bool sleepKnown = false;
  bool inSync = false;
  // The watched nodes' change count when the last sync began (none is watched before the first).
  uint64_t syncedChanges = ~uint64_t{0};

  Impl(PhysicsWorld& w, Runtime& rt, const PhysicsSettings& s) : self(w), runtime(rt), settings(s) {
    for (uint32_t& m : layerMatrix) m = 0xFFFFFFFFu;
    filter.matrix = layerMatrix;
    world.setGravity(btVector3(0, 0, 0));
    world.setForceUpdateAllAabbs(false);
    // Moving a collider only refits the tree; new pairs are found once per step, tree against
    // tree, instead of once per moved collider (static colliders that follow moving nodes are many).
    broadphase.m_deferedcollide = true;
    // A moving collider's tree box reaches ahead along its motion (by PREDICTION half-sizes), so
    // that a slowly moving one is refitted every few steps rather than every step.
    broadphase.setVelocityPrediction(1);
    // No body uses continuous collision: a moving body's box then need not reach to where it
    // will be after the step (contacts come from where the bodies are, within the contact margin).
    world.getDispatchInfo().m_useContinuous = false;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    stack.reserve(256);
    changedNodes.reserve(256);
    pairsNow.reserve(64);
    pairsPrev.reserve(64);
    enters.reserve(64);
    idScratch.reserve(16);
  }

  ~Impl() {
    // Components normally leave before the world; whatever is left is let go without callbacks.
    for (BodyRecord* b : bodies) {
      if (b->inBullet) world.removeRigidBody(b->body.get());
      Access::Record(*b->component) = nullptr;
      Access::WorldOf(*b->component) = nullptr;
      delete b;
    }
    for (ColliderRecord* r : records) {
      if (r->inBullet) world.removeCollisionObject(r->object.get());
      Access::Record(*r->collider) = nullptr;
      Access::WorldOf(*r->collider) = nullptr;
      r->shape.reset();
      delete r;
    }
    for (ColliderRecord* r : spareColliders) delete r;
    for (BodyRecord* b : spareBodies) delete b;
  }

  // Parts a reserved body record has room for: the most a unit has (a thrown piece has a few).
  static constexpr size_t kSparePartRoom = 32;

  ColliderRecord* NewCollider() {
    if (spareColliders.empty()) return new ColliderRecord();
    ColliderRecord* r = spareColliders.back();
    spareColliders.pop_back();
    return r;
  }

  // Back to its state when new; its Bullet object goes (a record may come back for a collider
  // of another kind), its shape went with its mesh.
  void RecycleCollider(ColliderRecord* r) {
    *r = ColliderRecord();
    spareColliders.push_back(r);
  }

  // A spare record with room for this many parts if there is one (the last one given back
  // otherwise), so that a unit of many parts does not take over a thrown piece's small list.
  BodyRecord* NewBody(size_t parts) {
    if (spareBodies.empty()) return new BodyRecord();
    size_t pick = spareBodies.size() - 1;
    for (size_t i = spareBodies.size(); i-- > 0;) {
      if (spareBodies[i]->colliders.capacity() >= parts) {
        pick = i;
        break;
      }
    }
    BodyRecord* b = spareBodies[pick];
    spareBodies[pick] = spareBodies.back();
    spareBodies.pop_back();
    return b;
  }

  // Out of Bullet already. The compound and the part list keep their room for the next body.
  void RecycleBody(BodyRecord* b) {
    b->component = nullptr;
    b->node = nullptr;
    b->index = 0;
    b->body.reset();
    if (b->compound) ClearCompound(*b->compound);
    b->colliders.clear();
    b->principal = btTransform::getIdentity();
    b->nodePose = {};
    b->dirty = true;
    b->inBullet = false;
    b->kinematic = false;
    b->mass = 1.f;
    b->inertia = glm::vec3(0.f);
    b->depth = 0;
    spareBodies.push_back(b);
  }

  void Reserve(size_t colliders, size_t bodyCount) {
    const size_t liveColliders = records.size() + colliders;
    const size_t liveBodies = bodies.size() + bodyCount;
    for (auto* list : {&records, &pending, &parked, &standalone, &triggers, &farParts}) list->reserve(liveColliders);
    for (auto* list : {&standaloneNodes, &farPartNodes, &changedNodes}) list->reserve(liveColliders + liveBodies);
    bodies.reserve(liveBodies);
    bodyNodes.reserve(liveBodies);
    dirtyBodies.reserve(liveBodies);
    spareColliders.reserve(spareColliders.size() + colliders);
    spareBodies.reserve(spareBodies.size() + bodyCount);
    while (spareColliders.size() < colliders) spareColliders.push_back(new ColliderRecord());
    while (spareBodies.size() < bodyCount) {
      spareBodies.push_back(new BodyRecord());
      spareBodies.back()->colliders.reserve(kSparePartRoom);
    }
    bodyByNode.Reserve(liveBodies);
    // Bullet's blocks for that many objects, shapes, broadphase entries and tree nodes: made once
    // and given back, they wait in the block lists. The objects pair with nothing while they are in.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btRigidBody>> rigid;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    objects.reserve(colliders);
    rigid.reserve(bodyCount);
    boxes.reserve(colliders);
    btEmptyShape none;
    for (size_t i = 0; i < colliders; ++i) {
      boxes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
      objects.push_back(std::make_unique<btCollisionObject>());
      objects.back()->setCollisionShape(boxes.back().get());
      world.addCollisionObject(objects.back().get(), 0, 0);
    }
    for (size_t i = 0; i < bodyCount; ++i) {
      btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, &none, btVector3(1, 1, 1));
      rigid.push_back(std::make_unique<btRigidBody>(ci));
      world.addRigidBody(rigid.back().get(), 0, 0);
    }
    for (auto it = rigid.rbegin(); it != rigid.rend(); ++it) world.removeRigidBody(it->get());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) world.removeCollisionObject(it->get());
    // The step's own lists: one solver body per moving body, a couple of contacts per collider.
    const int objectsAtOnce = static_cast<int>(std::min<size_t>(liveColliders + liveBodies, 1u << 20));
    solver.Reserve(objectsAtOnce, 2 * objectsAtOnce);
    btUnionFind& islands = world.getSimulationIslandManager()->getUnionFind();
    const int islandsNow = islands.getNumElements();
    islands.allocate(objectsAtOnce);
    islands.allocate(islandsNow);
  }

  static void ClearCompound(btCompoundShape& c) {
    for (int i = c.getNumChildShapes(); i-- > 0;) c.removeChildShapeByIndex(i);
  }

  // ---- records ----------------------------------------------------------------------------------

  static bool LiveNow(const Component& c) {
    return c.Enabled() && c.node()->ActiveInHierarchy() && !c.IsDestroying() && !c.node()->IsDestroying();
  }

  template <class T>
  static void RemoveAt(std::vector<T*>& list, uint32_t index) {
    T* last = list.back();
    list[index] = last;
    last->index = index;
    list.pop_back();
  }

  void PushList(std::vector<ColliderRecord*>& list, ColliderRecord* r, State s) {
    r->state = s;
    r->index = static_cast<uint32_t>(list.size());
    list.push_back(r);
  }

  void AddStandalone(ColliderRecord* r) {
    PushList(standalone, r, State::Standalone);
    standaloneNodes.push_back(r->node);
    r->node->countsChanges = true;
  }

  void RemoveStandalone(uint32_t i) {
    RemoveAt(standalone, i);
    standaloneNodes[i] = standaloneNodes.back();
    standaloneNodes.pop_back();
  }

  void AddFarPart(ColliderRecord* r) {
    r->farIndex = static_cast<uint32_t>(farParts.size());
    farParts.push_back(r);
    farPartNodes.push_back(r->node);
    r->node->countsChanges = true;
  }

  void RemoveFarPart(ColliderRecord* r) {
    const uint32_t i = r->farIndex;
    ColliderRecord* last = farParts.back();
    farParts[i] = last;
    last->farIndex = i;
    farParts.pop_back();
    farPartNodes[i] = farPartNodes.back();
    farPartNodes.pop_back();
    r->farIndex = kNoIndex;
  }

  void MarkDirty(BodyRecord* b) {
    if (b->dirty) return;
    b->dirty = true;
    dirtyBodies.push_back(b);
  }

  void RebuildDirty() {
    while (!dirtyBodies.empty()) {
      BodyRecord* b = dirtyBodies.back();
      dirtyBodies.pop_back();
      if (b->dirty) RebuildBody(b);
    }
  }

  // Takes a record out of whatever it is part of; it ends Offline. `leaving`: the collider leaves the
  // world (rather than being placed again), so its trigger overlaps end.
  void Unplace(ColliderRecord* r, bool leaving = false) {
    switch (r->state) {
      case State::Pending: RemoveAt(pending, r->index); break;
      case State::Parked: RemoveAt(parked, r->index); break;
      case State::Standalone: {
        if (r->inBullet) {
          btVector3 mn, mx;
          r->object->getCollisionShape()->getAabb(r->object->getWorldTransform(), mn, mx);
          world.removeCollisionObject(r->object.get());
          r->inBullet = false;
          WakeBodiesIn(mn, mx);
        }
        if (r->trigger) {
          ColliderRecord* last = triggers.back();
          triggers[r->triggerIndex] = last;
          last->triggerIndex = r->triggerIndex;
          triggers.pop_back();
        }
        RemoveStandalone(r->index);
        break;
      }
      case State::Attached: {
        BodyRecord* b = r->body;
        ColliderRecord* last = b->colliders.back();
        b->colliders[r->index] = last;
        last->index = r->index;
        b->colliders.pop_back();
        if (r->farIndex != kNoIndex) RemoveFarPart(r);
        MarkDirty(b);
        --attachedCount;
        // The body may hold this part's shape: it stays out of Bullet until it is rebuilt. The
        // compound is kept, empty, to be filled again in place.
        if (b->inBullet) {
          world.removeRigidBody(b->body.get());
          b->inBullet = false;
        }
        b->body->setCollisionShape(&b->empty);
        if (b->compound) ClearCompound(*b->compound);
        break;
      }
      case State::Offline: break;
    }
    r->state = State::Offline;
    r->body = nullptr;
    r->excluded = false;
    if (leaving) ForgetPairs(r->serial);
  }

  void ForgetPairs(uint64_t serial) {
    std::erase_if(pairsPrev, [&](const TriggerPair& p) { return p.trigger == serial || p.other == serial; });
  }

  void ColliderEnabled(Collider& c) {
    ColliderRecord*& r = Access::Record(c);
    if (!r) {
      r = NewCollider();
      r->collider = &c;
      r->node = c.node();
      r->serial = nextSerial++;
      r->recordIndex = static_cast<uint32_t>(records.size());
      records.push_back(r);
    }
    if (r->state != State::Offline) return;
    r->settingsDirty = true;
    PushList(pending, r, State::Pending);
  }

  void ColliderDisabled(Collider& c) {
    if (ColliderRecord* r = Access::Record(c)) Unplace(r, true);
  }

  void ColliderDestroyed(Collider& c) {
    ColliderRecord*& r = Access::Record(c);
    if (!r) return;
    Unplace(r, true);
    ReleaseMesh(r);
    ColliderRecord* last = records.back();
    records[r->recordIndex] = last;
    last->recordIndex = r->recordIndex;
    records.pop_back();
    RecycleCollider(r);
    r = nullptr;
  }

  void ColliderShapeChanged(Collider& c) {
    ColliderRecord* r = Access::Record(c);
    if (!r) return;
    r->settingsDirty = true;
    // Parts rebuild with their body, unless they turn into triggers; standalone and parked
    // colliders are placed again (maybe elsewhere: a trigger never joins a body).
    const bool placeAgain = r->state == State::Standalone || r->state == State::Parked ||
                            (r->state == State::Attached && Access::IsTrigger(c) != r->trigger);
    if (placeAgain) {
      Unplace(r);
      PushList(pending, r, State::Pending);
    } else if (r->state == State::Attached) {
      MarkDirty(r->body);
    }
  }

  // ---- meshes -------------------------------------------------------------------------------------

  MeshEntry* AcquireMesh(const PhysicsMeshPtr& data) {
    auto it = meshes.find(data.get());
    if (it == meshes.end()) {
      auto e = std::make_unique<MeshEntry>();
      e->data = data;
      const PhysicsMeshData& d = *data;
      e->validTriangles = d.IsValid();
      if (e->validTriangles) {
        e->triangles = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(d.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(d.indices.data())),
            static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(d.positions.size()),
            const_cast<btScalar*>(&d.positions[0].x), static_cast<int>(sizeof(glm::vec3)));
        e->bvh = std::make_unique<btBvhTriangleMeshShape>(e->triangles.get(), true, true);
      }
      it = meshes.emplace(data.get(), std::move(e)).first;
    }
    ++it->second->users;
    return it->second.get();
  }

  void ReleaseMesh(ColliderRecord* r) {
    r->shape.reset();
    if (!r->mesh) return;
    MeshEntry* e = r->mesh;
    r->mesh = nullptr;
    if (--e->users == 0) meshes.erase(e->data.get());
  }

  // ---- shapes -------------------------------------------------------------------------------------

  // Builds the record's Bullet shape for the placement. False when the shape is not valid.
  bool BuildShape(ColliderRecord* r, const Placement& p) {
    r->shape.reset();
    r->hasShape = false;
    r->geometry = p.geometry;
    r->builtScale = p.scale;
    r->com = glm::vec3(0.f);
    const Geometry& g = p.geometry;
    switch (g.kind) {
      case ShapeKind::Box: {
        auto box = std::make_unique<btBoxShape>(Bt(g.halfExtents));
        const float smallest = std::min(g.halfExtents.x, std::min(g.halfExtents.y, g.halfExtents.z));
        box->setMargin(std::min(0.04f, 0.2f * smallest));
        r->shape = std::move(box);
        break;
      }
      case ShapeKind::Sphere: r->shape = std::make_unique<btSphereShape>(g.radius); break;
      case ShapeKind::Capsule:
        if (g.axis == 0) r->shape = std::make_unique<btCapsuleShapeX>(g.radius, 2.f * g.halfSegment);
        else if (g.axis == 2) r->shape = std::make_unique<btCapsuleShapeZ>(g.radius, 2.f * g.halfSegment);
        else r->shape = std::make_unique<btCapsuleShape>(g.radius, 2.f * g.halfSegment);
        break;
      case ShapeKind::ConvexMesh:
      case ShapeKind::TriangleMesh: {
        if (r->mesh && (!p.mesh || !*p.mesh || r->mesh->data.get() != p.mesh->get())) ReleaseMesh(r);
        if (!r->mesh && p.mesh && *p.mesh) r->mesh = AcquireMesh(*p.mesh);
        if (!r->mesh) return Invalid(r, "it has no mesh; give it one with SetMesh");
        if (std::min(std::abs(p.scale.x), std::min(std::abs(p.scale.y), std::abs(p.scale.z))) < 1e-6f)
          return Invalid(r, "its node is scaled to zero along an axis");
        const PhysicsMeshData& d = *r->mesh->data;
        if (g.kind == ShapeKind::TriangleMesh) {
          if (!r->mesh->validTriangles)
            return Invalid(r, "its mesh has no valid triangles (indices: three per triangle, each below the vertex count)");
          r->shape = std::make_unique<btScaledBvhTriangleMeshShape>(r->mesh->bvh.get(), Bt(p.scale));
          break;
        }
        std::vector<btScalar> points;
        points.reserve(d.positions.size() * 3);
        for (const glm::vec3& v : d.positions) {
          const glm::vec3 s = v * p.scale;
          points.insert(points.end(), {s.x, s.y, s.z});
        }
        btConvexHullComputer hull;
        if (d.positions.size() < 4 ||
            hull.compute(points.data(), 3 * sizeof(btScalar), static_cast<int>(d.positions.size()), 0.f, 0.f) < 0 ||
            !HullProperties(hull, r->volume, r->com, r->unitInertia))
          return Invalid(r, "the convex hull of its mesh is flat or has fewer than 4 points");
        auto shape = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
        shape->setMargin(0.f);
        shape->recalcLocalAabb();
        r->shape = std::move(shape);
        r->hasShape = true;
        r->warned = false;
        return true;
      }
    }
    r->volume = PrimitiveVolume(g);
    r->unitInertia = PrimitiveInertia(g, 1.f);
    r->hasShape = true;
    r->warned = false;  // a later fault is worth a new warning
    return true;
  }

  bool Invalid(ColliderRecord* r, const char* why) {
    if (!r->warned) {
      r->warned = true;
      Log::Warning("MeshCollider on '" + r->node->Path() + "' stays out of the physics world: " + why);
    }
    r->shape.reset();
    r->hasShape = false;
    return false;
  }

  bool ShapeOutdated(const ColliderRecord* r, const Placement& p) const {
    if (!r->hasShape || !SameGeometry(r->geometry, p.geometry)) return true;
    if (p.geometry.kind == ShapeKind::ConvexMesh || p.geometry.kind == ShapeKind::TriangleMesh) {
      const PhysicsMeshPtr* m = p.mesh;
      if (!Near(r->builtScale, p.scale)) return true;
      if (!m || !*m || !r->mesh || r->mesh->data.get() != m->get()) return true;
    }
    return false;
  }

  // ---- placing colliders --------------------------------------------------------------------------

  BodyRecord* FindBody(const Node* n) const {
    if (bodyByNode.Empty()) return nullptr;
    for (; n; n = n->Parent())
      if (BodyRecord* b = bodyByNode.Find(n)) return b;
    return nullptr;
  }

  static uintptr_t ChainKey(const Node* n) {
    uintptr_t k = 0;
    for (; n; n = n->Parent()) k = (k ^ reinterpret_cast<uintptr_t>(n)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
    return k;
  }

  void PlacePending() {
    while (!pending.empty()) {
      ColliderRecord* r = pending.back();
      pending.pop_back();
      r->state = State::Offline;
      Collider& c = *r->collider;
      Access::Settings s;
      Access::GetSettings(c, s);
      r->settingsDirty = false;
      const bool meshNonConvex = s.shape == ColliderShape::Mesh && !s.convex;
      r->trigger = Access::IsTrigger(c) && !meshNonConvex;
      if (Access::IsTrigger(c) && meshNonConvex && !r->warned) {
        r->warned = true;
        Log::Warning("MeshCollider on '" + r->node->Path() + "' cannot be a trigger while it is not convex; "
                     "set it convex or use a box, sphere or capsule trigger");
      }
      r->chainKey = ChainKey(r->node);
      BodyRecord* owner = FindBody(r->node);
      if (owner && !r->trigger) {
        r->body = owner;
        r->excluded = false;
        r->index = static_cast<uint32_t>(owner->colliders.size());
        r->state = State::Attached;
        owner->colliders.push_back(r);
        if (r->node != owner->node) AddFarPart(r);
        MarkDirty(owner);
        ++attachedCount;
        continue;
      }
      Placement p;
      Place(s, *r->node, p);
      if (ShapeOutdated(r, p) && !BuildShape(r, p)) {
        PushList(parked, r, State::Parked);
        continue;
      }
      r->body = owner;
      r->pose = p.pose;
      r->transform = Bt(p.pose);
      if (!r->object) {
        r->object = std::make_unique<btCollisionObject>();
        r->object->setUserIndex(kColliderObject);
        r->object->setUserPointer(r);
      }
      r->object->setCollisionShape(r->shape.get());
      r->object->setWorldTransform(r->transform);
      r->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                   (r->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      world.addCollisionObject(r->object.get(), r->trigger ? kGroupTrigger : kGroupStatic, r->trigger ? 0 : kMaskStatic);
      // Statics rest: Bullet then neither refreshes their boxes every step nor collides sleeping
      // bodies with them; the world updates them itself when their nodes move.
      r->object->forceActivationState(ISLAND_SLEEPING);
      r->inBullet = true;
      AddStandalone(r);
      if (r->trigger) {
        r->triggerIndex = static_cast<uint32_t>(triggers.size());
        triggers.push_back(r);
      }
      btVector3 mn, mx;
      r->shape->getAabb(r->transform, mn, mx);
      WakeBodiesIn(mn, mx);
    }
  }

  // ---- bodies -------------------------------------------------------------------------------------

  void BodyEnabled(RigidBody& rb) {
    if (Access::Record(rb)) return;
    Node* n = rb.node();
    if (bodyByNode.Find(n)) {
      Log::Error("node '" + n->Path() + "' already has a rigid body; the second one is ignored (remove it)");
      return;
    }
    // The colliders below: the body's parts to come, placed again further down.
    colliderScratch.clear();
    n->GetComponentsInChildren<Collider>(colliderScratch, false);
    BodyRecord* b = NewBody(colliderScratch.size());
    b->colliders.reserve(colliderScratch.size());
    b->component = &rb;
    b->node = n;
    b->kinematic = rb.IsKinematic();
    btRigidBody::btRigidBodyConstructionInfo ci(rb.IsKinematic() ? 0.f : rb.Mass(), nullptr, &b->empty, btVector3(1, 1, 1));
    ci.m_linearDamping = 0.f;
    ci.m_angularDamping = 0.f;
    b->body = std::make_unique<btRigidBody>(ci);
    b->body->setUserIndex(kBodyObject);
    b->body->setUserPointer(b);
    b->nodePose = {n->Position(), n->Rotation()};
    b->body->setCenterOfMassTransform(Bt(b->nodePose));
    b->index = static_cast<uint32_t>(bodies.size());
    bodies.push_back(b);
    bodyNodes.push_back(n);
    n->countsChanges = true;
    dirtyBodies.push_back(b);
    bodyByNode.Insert(n, b);
    Access::Record(rb) = b;
    // The colliders below that now belong to this body are placed again.
    for (Collider* c : colliderScratch) {
      ColliderRecord* r = Access::Record(*c);
      if (!r || r->state == State::Offline || r->state == State::Pending) continue;
      if (FindBody(r->node) != b) continue;
      Unplace(r);
      PushList(pending, r, State::Pending);
    }
    for (size_t i = 0; i < triggers.size();) {
      ColliderRecord* t = triggers[i];
      if (t->body != b && FindBody(t->node) == b) {
        Unplace(t);
        PushList(pending, t, State::Pending);
      } else {
        ++i;
      }
    }
  }

  void BodyDisabled(RigidBody& rb) {
    BodyRecord*& b = Access::Record(rb);
    if (!b) return;
    BodyRecord* rec = b;
    b = nullptr;
    Access::TakeMotion(rb);  // what was added for a step it will not take
    if (rec->inBullet) {
      world.removeRigidBody(rec->body.get());
      rec->inBullet = false;
    }
    bodyByNode.Erase(rec->node);
    const uint32_t at = rec->index;
    RemoveAt(bodies, at);
    bodyNodes[at] = bodyNodes.back();
    bodyNodes.pop_back();
    while (!rec->colliders.empty()) {
      ColliderRecord* r = rec->colliders.back();
      Unplace(r);
      if (LiveNow(*r->collider)) PushList(pending, r, State::Pending);
    }
    for (size_t i = 0; i < triggers.size();) {
      ColliderRecord* t = triggers[i];
      if (t->body == rec) {
        Unplace(t);
        PushList(pending, t, State::Pending);
      } else {
        ++i;
      }
    }
    std::erase(dirtyBodies, rec);  // its parts leaving marked it dirty again
    RecycleBody(rec);
  }

  void RebuildBody(BodyRecord* b) {
    b->dirty = false;
    RigidBody& rb = *b->component;
    btRigidBody* body = b->body.get();
    const bool wasIn = b->inBullet;
    const btVector3 oldCom = body->getCenterOfMassPosition();
    btVector3 v = body->getLinearVelocity();
    const btVector3 w = body->getAngularVelocity();
    // A body that keeps its kind is rebuilt where it is, in Bullet: a unit whose parts move
    // against it is rebuilt every step. One turning kinematic or dynamic takes a new broadphase
    // entry, for its collision filter.
    const bool stayIn = wasIn && b->kinematic == rb.IsKinematic();
    if (wasIn && !stayIn) {
      world.removeRigidBody(body);
      b->inBullet = false;
    }
    b->kinematic = rb.IsKinematic();

    // Each part: shape, pose relative to the node, volume.
    const glm::vec3 nodePos = b->node->Position();
    const glm::quat nodeRot = b->node->Rotation();
    b->nodePose = {nodePos, nodeRot};
    const glm::quat invRot = glm::conjugate(nodeRot);
    const glm::vec3 nodeScale = b->node->LossyScale();
    std::vector<ColliderRecord*>& parts = b->colliders;
    float totalVolume = 0.f;
    int used = 0;
    bool shapesRebuilt = false;
    for (ColliderRecord* r : parts) {
      Access::Settings s;
      Access::GetSettings(*r->collider, s);
      r->settingsDirty = false;
      r->excluded = s.shape == ColliderShape::Mesh && !s.convex && !b->kinematic;
      if (r->excluded) {
        if (!r->warned) {
          r->warned = true;
          Log::Warning("MeshCollider on '" + r->node->Path() + "' is not convex and is left out of the dynamic rigid body on '" +
                       b->node->Path() + "'; disable it, make it convex, or make the body kinematic");
        }
        continue;
      }
      Placement p;
      Place(s, *r->node, p);
      if (ShapeOutdated(r, p)) {
        // A new shape may sit where the old one was: compare by this flag, not by address.
        shapesRebuilt = true;
        if (!BuildShape(r, p)) {
          r->excluded = true;
          continue;
        }
      }
      r->pose = {invRot * (p.pose.position - nodePos), glm::normalize(invRot * p.pose.rotation)};
      r->relativeScale = r->node == b->node ? nodeScale : r->node->LossyScale();
      r->chainKey = ChainKey(r->node);
      totalVolume += r->volume;
      ++used;
    }

    // Mass, centre of mass and inertia of the whole, in the node's frame.
    float mass = rb.Density() > 0.f ? rb.Density() * totalVolume : rb.Mass();
    if (!(mass > 0.f)) {
      // Thrown pieces whose colliders were switched off take this path every time, so it is told
      // once per run rather than once per throw.
      static bool told = false;
      if (rb.Density() > 0.f && !told) {
        told = true;
        Log::Warning("rigid body on '" + b->node->Path() +
                     "' has colliders without volume; its density gives no mass, 1 kg is used (told once per run)");
      }
      mass = 1.f;
    }
    b->mass = mass;
    btVector3 principalInertia(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a ball of diameter 1 when there are no parts
    btTransform principal = btTransform::getIdentity();
    ColliderRecord* single = nullptr;
    if (used == 1) {
      for (ColliderRecord* r : parts)
        if (!r->excluded) single = r;
      principal = btTransform(Bt(single->pose.rotation), Bt(single->pose.position + single->pose.rotation * single->com));
      principalInertia = Bt(single->unitInertia * mass);
    } else if (used > 1) {
      btVector3 com(0, 0, 0);
      for (ColliderRecord* r : parts) {
        if (r->excluded) continue;
        const float m = totalVolume > 0.f ? mass * r->volume / totalVolume : mass / static_cast<float>(used);
        com += m * Bt(r->pose.position + r->pose.rotation * r->com);
      }
      com /= mass;
      btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
      for (ColliderRecord* r : parts) {
        if (r->excluded) continue;
        const float m = totalVolume > 0.f ? mass * r->volume / totalVolume : mass / static_cast<float>(used);
        const btMatrix3x3 rot(Bt(r->pose.rotation));
        const btVector3 I = Bt(r->unitInertia * m);
        btMatrix3x3 local = rot.scaled(I) * rot.transpose();
        const btVector3 d = Bt(r->pose.position + r->pose.rotation * r->com) - com;
        const btScalar d2 = d.length2();
        const btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),  //
                                -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),  //
                                -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
        for (int i = 0; i < 3; ++i) tensor[i] += local[i] + shift[i] * m;
      }
      btMatrix3x3 axes;
      axes.setIdentity();
      tensor.diagonalize(axes, 1e-6f, 32);
      principalInertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
      principal = btTransform(axes, com);
    }
    b->principal = principal;
    b->inertia = Gl(principalInertia);

    // The shape: a lone part at the centre of mass is used as it is; otherwise a compound, kept
    // from build to build. When it holds the same parts as before only their places change, so
    // the contact algorithms of its pairs stay valid.
    btCollisionShape* shape = &b->empty;
    const btTransform invPrincipal = principal.inverse();
    if (used == 1 && single->com == glm::vec3(0.f)) {
      single->transform = btTransform::getIdentity();
      shape = single->shape.get();
    } else if (used >= 1) {
      if (!b->compound) b->compound = std::make_unique<btCompoundShape>(false, used);
      btCompoundShape& compound = *b->compound;
      bool sameParts = !shapesRebuilt && compound.getNumChildShapes() == used;
      if (sameParts) {
        int child = 0;
        for (ColliderRecord* r : parts) {
          if (r->excluded) continue;
          if (compound.getChildShape(child++) != r->shape.get()) {
            sameParts = false;
            break;
          }
        }
      }
      if (!sameParts) ClearCompound(compound);
      int child = 0;
      for (ColliderRecord* r : parts) {
        if (r->excluded) continue;
        r->transform = invPrincipal * Bt(r->pose);
        if (sameParts) compound.updateChildTransform(child++, r->transform, false);
        else compound.addChildShape(r->transform, r->shape.get());
      }
      if (sameParts) compound.recalculateLocalAabb();
      shape = &compound;
    }
    const bool shapeChanged = shapesRebuilt || body->getCollisionShape() != shape;
    body->setCollisionShape(shape);
    if (b->kinematic) {
      body->setMassProps(0.f, btVector3(0, 0, 0));
      body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT);
      body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body->setMassProps(mass, principalInertia);
      // The implicit gyroscopic term costs a 3x3 solve per body and step; thrown parts and fallen
      // gunners tumble for a few seconds, where it changes nothing a player could see.
      body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      body->setCollisionFlags(body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
      body->forceActivationState(ACTIVE_TAG);
      body->setDeactivationTime(0.f);
    }
    const btTransform comWorld = Bt(b->nodePose) * principal;
    body->setCenterOfMassTransform(comWorld);
    if (wasIn) v += w.cross(comWorld.getOrigin() - oldCom);  // the same motion seen from the new centre
    if (b->kinematic) {
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body->setLinearVelocity(v);
      body->setAngularVelocity(w);
    }
    body->updateInertiaTensor();
    if (stayIn) {
      // The pairs' contact algorithms were made for the shape the body had.
      if (shapeChanged) world.getPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(), &dispatcher);
      world.updateSingleAabb(body);
    } else {
      world.addRigidBody(body, b->kinematic ? kGroupKinematic : kGroupDynamic, b->kinematic ? kMaskKinematic : kMaskDynamic);
    }
    body->setGravity(btVector3(0, 0, 0));
    body->setDamping(0.f, 0.f);
    b->inBullet = true;
  }

  Pose BodyNodePose(const BodyRecord* b) const {
    return Gl(b->body->getCenterOfMassTransform() * b->principal.inverse());
  }

  // ---- sync ---------------------------------------------------------------------------------------

  void MarkChanged(Node* n) { changedNodes.push_back(n); }

  // A body's node moved (or may have): a teleport, and maybe a new scale for its own parts.
  void BodyNodeChanged(BodyRecord* b) {
    Node* n = b->node;
    MarkChanged(n);
    const Pose now{n->Position(), n->Rotation()};
    if (now.position != b->nodePose.position || now.rotation != b->nodePose.rotation) {
      b->nodePose = now;
      if (b->inBullet && !b->dirty) {
        const btTransform t = Bt(now) * b->principal;
        if (b->kinematic) {
          b->body->setWorldTransform(t);
        } else {
          b->body->setCenterOfMassTransform(t);
          b->body->activate(true);
        }
        world.updateSingleAabb(b->body.get());
      }
    }
    bool scaleRead = false;
    glm::vec3 scale(0.f);
    for (ColliderRecord* r : b->colliders) {
      if (r->node != n || r->excluded) continue;
      if (!scaleRead) {
        scale = n->LossyScale();
        scaleRead = true;
      }
      if (!Near(scale, r->relativeScale)) {
        MarkDirty(b);
        return;
      }
    }
  }

  // A part below its body's node moved: against the body, or out from under it. False when the
  // part was placed again (the far-part list changed at its index).
  bool FarPartChanged(ColliderRecord* r) {
    Node* cn = r->node;
    MarkChanged(cn);
    BodyRecord* b = r->body;
    const uintptr_t key = ChainKey(cn);
    if (key != r->chainKey) {
      r->chainKey = key;
      if (FindBody(cn) != b) {
        Unplace(r);
        PushList(pending, r, State::Pending);
        return false;
      }
    }
    if (r->excluded || b->dirty) return true;
    Node* n = b->node;
    const glm::quat invRot = glm::conjugate(n->Rotation());
    const glm::mat4& m = cn->LocalToWorld();
    const glm::vec3 rel = invRot * (glm::vec3(m * glm::vec4(r->collider->Center(), 1.f)) - n->Position());
    if (!Near(rel, r->pose.position) || !NearRotation(glm::normalize(invRot * cn->Rotation()), r->pose.rotation) ||
        !Near(cn->LossyScale(), r->relativeScale))
      MarkDirty(b);
    return true;
  }

  // A static collider or trigger whose node moved. False when it was placed again.
  bool StandaloneChanged(ColliderRecord* r) {
    Node* n = r->node;
    MarkChanged(n);
    if (!bodyByNode.Empty() || r->body) {
      const uintptr_t key = ChainKey(n);
      if (key != r->chainKey) {
        r->chainKey = key;
        if (FindBody(n) != r->body) {
          Unplace(r);
          PushList(pending, r, State::Pending);
          return false;
        }
      }
    }
    Access::Settings s;
    Access::GetSettings(*r->collider, s);
    Placement p;
    Place(s, *n, p);
    if (ShapeOutdated(r, p)) {
      Unplace(r);
      PushList(pending, r, State::Pending);
      return false;
    }
    if (p.pose.position == r->pose.position && p.pose.rotation == r->pose.rotation) return true;
    const bool sleepers = Sleepers();
    btVector3 oldMin, oldMax;
    if (sleepers) r->shape->getAabb(r->transform, oldMin, oldMax);
    r->pose = p.pose;
    r->transform = Bt(p.pose);
    r->object->setWorldTransform(r->transform);
    world.updateSingleAabb(r->object.get());
    if (sleepers) {
      btVector3 mn, mx;
      r->shape->getAabb(r->transform, mn, mx);
      mn.setMin(oldMin);
      mx.setMax(oldMax);
      WakeBodiesIn(mn, mx);
    }
    return true;
  }

  // Pushes everything that changed since the last sync into Bullet. The scans read one flag per
  // node from dense arrays: this runs before every query.
  void Sync() {
    // Queries come by the dozen between two moves of anything the world holds (every projectile
    // casts once per step after moving itself): then there is nothing to scan for. Everything
    // else that waits for a sync waits in the pending and dirty lists.
    const uint64_t changes = Node::CountedChanges();
    if (changes == syncedChanges && pending.empty() && dirtyBodies.empty()) return;
    syncedChanges = changes;
    changedNodes.clear();
    inSync = true;
    sleepKnown = false;
    PlacePending();
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodyNodes[i]->hasChanged) BodyNodeChanged(bodies[i]);
    for (size_t i = 0; i < farParts.size();)
      i += !farPartNodes[i]->hasChanged || FarPartChanged(farParts[i]);
    PlacePending();
    RebuildDirty();
    for (size_t i = 0; i < standalone.size();)
      i += !standaloneNodes[i]->hasChanged || StandaloneChanged(standalone[i]);
    PlacePending();
    RebuildDirty();
    for (Node* n : changedNodes) n->hasChanged = false;
    changedNodes.clear();
    inSync = false;
  }

  void AutoSync() {
    if (settings.autoSyncTransforms) Sync();
  }

  // ---- broadphase walks -----------------------------------------------------------------------------

  template <class F>
  void WalkBox(const btVector3& mn, const btVector3& mx, F&& leaf) {
    const btDbvtVolume box = btDbvtVolume::FromMM(mn, mx);
    for (int set = 0; set < 2; ++set) {
      const btDbvtNode* root = broadphase.m_sets[set].m_root;
      if (!root) continue;
      stack.clear();
      stack.push_back(root);
      while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (!Intersect(node->volume, box)) continue;
        if (node->isinternal()) {
          stack.push_back(node->childs[0]);
          stack.push_back(node->childs[1]);
        } else if (!leaf(static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject))) {
          return;
        }
      }
    }
  }

  // maxT shrinks as the leaf callback finds closer hits, pruning the rest of the walk.
  template <class F>
  void WalkSegment(const glm::vec3& from, const glm::vec3& dir, const float& maxT, float inflate, F&& leaf) {
    const btVector3 o = Bt(from);
    btVector3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    const btVector3 grow(inflate, inflate, inflate);
    for (int set = 0; set < 2; ++set) {
      const btDbvtNode* root = broadphase.m_sets[set].m_root;
      if (!root) continue;
      stack.clear();
      stack.push_back(root);
      while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (!SegmentHitsBox(o, inv, maxT, node->volume.Mins() - grow, node->volume.Maxs() + grow)) continue;
        if (node->isinternal()) {
          stack.push_back(node->childs[0]);
          stack.push_back(node->childs[1]);
        } else {
          leaf(static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject));
        }
      }
    }
  }

  // Calls f(record, world transform) for each live collider behind a broadphase object.
  template <class F>
  static void ForEachCollider(const btCollisionObject* o, F&& f) {
    if (o->getUserIndex() == kColliderObject) {
      auto* r = static_cast<ColliderRecord*>(o->getUserPointer());
      f(r, r->transform);
    } else if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<BodyRecord*>(o->getUserPointer());
      const btTransform& w = b->body->getCenterOfMassTransform();
      for (ColliderRecord* r : b->colliders) {
        if (r->excluded) continue;
        f(r, w * r->transform);
      }
    }
  }

  static bool Passes(const ColliderRecord* r, uint32_t mask, QueryTriggers triggers) {
    if (r->trigger && triggers == QueryTriggers::Ignore) return false;
    return (mask >> (r->node->Layer() & 31)) & 1u;
  }

  bool AnySleeping() const {
    for (const BodyRecord* b : bodies)
      if (b->inBullet && b->body->getActivationState() == ISLAND_SLEEPING) return true;
    return false;
  }

  bool Sleepers() {
    if (!inSync) return AnySleeping();
    if (!sleepKnown) {
      anySleeping = AnySleeping();
      sleepKnown = true;
    }
    return anySleeping;
  }

  void WakeBodiesIn(const btVector3& mn, const btVector3& mx) {
    if (!Sleepers()) return;
    WalkBox(mn, mx, [&](const btCollisionObject* o) {
      if (o->getUserIndex() == kBodyObject && o->getActivationState() == ISLAND_SLEEPING)
        const_cast<btCollisionObject*>(o)->activate(true);
      return true;
    });
  }

  // ---- narrow phase for one collider ----------------------------------------------------------------

  // A cast against one collider at the given transform; radius 0 is a ray.
  bool CastOne(const ColliderRecord* r, const btTransform& t, const glm::vec3& from, const glm::vec3& dir, float maxT,
               float radius, CastResult& out) const {
    if (!r->hasShape) return false;
    if (IsPrimitive(r->geometry.kind)) return SweepSpherePrimitive(r->geometry, Gl(t), from, dir, maxT, radius, out);
    return CastMesh(r, t, from, dir, maxT, radius, out);
  }

  static bool CastMesh(const ColliderRecord* r, const btTransform& t, const glm::vec3& from, const glm::vec3& dir, float maxT,
                       float radius, CastResult& out) {
    const btVector3 a = Bt(from), b = Bt(from + dir * maxT);
    const btTransform ta(btQuaternion::getIdentity(), a), tb(btQuaternion::getIdentity(), b);
    const bool convex = r->geometry.kind == ShapeKind::ConvexMesh;
    if (convex) {
      // Casts leave a hull they start in or touch, as they leave primitives.
      btSphereShape start(radius);
      btGjkEpaSolver2::sResults res;
      if (!btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(r->shape.get()), t, &start, ta, a - t.getOrigin(), res) ||
          (radius > 0.f ? res.distance < radius : res.distance <= 0.f))
        return false;
    }
    btCollisionObject holder;
    holder.setCollisionShape(r->shape.get());
    holder.setWorldTransform(t);
    const btCollisionObjectWrapper wrap(nullptr, r->shape.get(), &holder, t, -1, -1);
    if (radius <= 0.f) {
      // The default sub-simplex caster: the GJK caster misses hulls without margin.
      btCollisionWorld::ClosestRayResultCallback cb(a, b);
      btCollisionWorld::rayTestSingleInternal(ta, tb, &wrap, cb);
      if (!cb.hasHit()) return false;
      out.distance = cb.m_closestHitFraction * maxT;
      out.point = Gl(cb.m_hitPointWorld);
      out.normal = glm::normalize(Gl(cb.m_hitNormalWorld));
    } else {
      btSphereShape sphere(radius);
      btCollisionWorld::ClosestConvexResultCallback cb(a, b);
      btCollisionWorld::objectQuerySingleInternal(&sphere, ta, tb, &wrap, cb, 0.f);
      if (!cb.hasHit() || (!convex && cb.m_closestHitFraction <= 1e-6f)) return false;
      out.distance = cb.m_closestHitFraction * maxT;
      out.point = Gl(cb.m_hitPointWorld);
      out.normal = glm::normalize(Gl(cb.m_hitNormalWorld));
    }
    if (glm::dot(out.normal, dir) > 0.f) out.normal = -out.normal;
    return true;
  }

  static glm::vec3 ClosestPointMesh(const ColliderRecord* r, const btTransform& t, const glm::vec3& p) {
    if (r->geometry.kind == ShapeKind::ConvexMesh) {
      btSphereShape point(0.f);
      const btTransform tp(btQuaternion::getIdentity(), Bt(p));
      btGjkEpaSolver2::sResults res;
      if (!btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(r->shape.get()), t, &point, tp, Bt(p) - t.getOrigin(), res))
        return p;
      return Gl(res.witnesses[0]);
    }
    ClosestOnMesh v;
    v.p = Gl(t.invXform(Bt(p)));
    btVector3 mn, mx;
    r->shape->getAabb(btTransform::getIdentity(), mn, mx);
    static_cast<const btConcaveShape*>(r->shape.get())->processAllTriangles(&v, mn, mx);
    if (v.bestDist2 == std::numeric_limits<float>::max()) return p;
    return Gl(t * Bt(v.best));
  }

  static bool SphereTouches(const ColliderRecord* r, const btTransform& t, const glm::vec3& c, float radius) {
    if (!r->hasShape) return false;
    if (IsPrimitive(r->geometry.kind)) {
      const glm::vec3 d = ClosestPointPrimitive(r->geometry, Gl(t), c) - c;
      return glm::dot(d, d) <= radius * radius;
    }
    if (r->geometry.kind == ShapeKind::ConvexMesh) {
      btSphereShape sphere(radius);
      btGjkEpaSolver2::sResults res;
      const btTransform tc(btQuaternion::getIdentity(), Bt(c));
      return !btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(r->shape.get()), t, &sphere, tc, Bt(c) - t.getOrigin(), res) ||
             res.distance <= radius;
    }
    ClosestOnMesh v;
    v.p = Gl(t.invXform(Bt(c)));
    const btVector3 lc = Bt(v.p), ext(radius, radius, radius);
    static_cast<const btConcaveShape*>(r->shape.get())->processAllTriangles(&v, lc - ext, lc + ext);
    return v.bestDist2 <= radius * radius;
  }

  // Trigger t against another collider; both are valid shapes, t convex.
  bool Touching(const ColliderRecord* t, const btTransform& tt, const ColliderRecord* o, const btTransform& ot) const {
    if (t->geometry.kind == ShapeKind::Sphere && IsPrimitive(o->geometry.kind)) {
      const glm::vec3 c = Gl(tt.getOrigin());
      const glm::vec3 d = ClosestPointPrimitive(o->geometry, Gl(ot), c) - c;
      return glm::dot(d, d) <= t->geometry.radius * t->geometry.radius;
    }
    if (o->geometry.kind == ShapeKind::Sphere && IsPrimitive(t->geometry.kind)) {
      const glm::vec3 c = Gl(ot.getOrigin());
      const glm::vec3 d = ClosestPointPrimitive(t->geometry, Gl(tt), c) - c;
      return glm::dot(d, d) <= o->geometry.radius * o->geometry.radius;
    }
    const auto* ts = static_cast<const btConvexShape*>(t->shape.get());
    if (o->geometry.kind == ShapeKind::TriangleMesh) {
      ConvexTouchesMesh v;
      v.convex = ts;
      v.convexInMesh = ot.inverse() * tt;
      btVector3 mn, mx;
      ts->getAabb(v.convexInMesh, mn, mx);
      static_cast<const btConcaveShape*>(o->shape.get())->processAllTriangles(&v, mn, mx);
      return v.touching;
    }
    const auto* os = static_cast<const btConvexShape*>(o->shape.get());
    btGjkEpaSolver2::sResults res;
    return !btGjkEpaSolver2::Distance(ts, tt, os, ot, ot.getOrigin() - tt.getOrigin(), res) ||
           res.distance <= ts->getMargin() + os->getMargin() + 1e-6f;
  }

  // ---- queries --------------------------------------------------------------------------------------

  bool Cast(const glm::vec3& from, const glm::vec3& dir, float maxT, float radius, RaycastHit& hit, uint32_t mask,
            QueryTriggers triggers) {
    AutoSync();
    float best = maxT;
    const ColliderRecord* bestRec = nullptr;
    CastResult bestRes;
    WalkSegment(from, dir, best, radius, [&](const btCollisionObject* o) {
      ForEachCollider(o, [&](const ColliderRecord* r, const btTransform& t) {
        if (!Passes(r, mask, triggers)) return;
        CastResult res;
        if (CastOne(r, t, from, dir, best, radius, res) && res.distance <= best) {
          best = res.distance;
          bestRes = res;
          bestRec = r;
        }
      });
    });
    if (!bestRec) return false;
    hit.point = bestRes.point;
    hit.normal = bestRes.normal;
    hit.distance = bestRes.distance;
    hit.collider = bestRec->collider;
    hit.node = bestRec->node;
    hit.body = bestRec->state == State::Attached ? bestRec->body->component : nullptr;
    return true;
  }

  int Overlap(const glm::vec3& c, float radius, std::span<Collider*> out, uint32_t mask, QueryTriggers triggers) {
    AutoSync();
    int count = 0;
    const int capacity = static_cast<int>(out.size());
    if (capacity == 0) return 0;
    const btVector3 bc = Bt(c), ext(radius, radius, radius);
    WalkBox(bc - ext, bc + ext, [&](const btCollisionObject* o) {
      ForEachCollider(o, [&](const ColliderRecord* r, const btTransform& t) {
        if (count >= capacity || !Passes(r, mask, triggers)) return;
        if (SphereTouches(r, t, c, radius)) out[count++] = r->collider;
      });
      return count < capacity;
    });
    return count;
  }

  // ---- the step -------------------------------------------------------------------------------------

  void PreStep(float dt) {
    const btVector3 g = Bt(settings.gravity);
    for (BodyRecord* b : bodies) {
      if (!b->inBullet) continue;
      RigidBody& rb = *b->component;
      if (b->kinematic) {
        Access::TakeMotion(rb);  // a kinematic body ignores forces; they do not wait for it to turn dynamic
        continue;
      }
      btRigidBody* body = b->body.get();
      if (Access::HasMotion(rb)) body->activate(true);
      if (body->getActivationState() == ISLAND_SLEEPING) continue;
      const Access::Motion m = Access::TakeMotion(rb);
      const btScalar invMass = body->getInvMass();
      btVector3 v = body->getLinearVelocity();
      v += (Bt(m.force) * invMass + Bt(m.acceleration) + (rb.UseGravity() ? g : btVector3(0, 0, 0))) * dt +
           Bt(m.impulse) * invMass + Bt(m.velocityChange);
      v /= 1.f + rb.Drag() * dt;
      body->updateInertiaTensor();
      const btMatrix3x3& invI = body->getInvInertiaTensorWorld();
      btVector3 w = body->getAngularVelocity();
      w += invI * (Bt(m.torque) * dt + Bt(m.angularImpulse)) + Bt(m.angularAcceleration) * dt + Bt(m.angularVelocityChange);
      w /= 1.f + rb.AngularDrag() * dt;
      body->setLinearVelocity(v);
      body->setAngularVelocity(w);
    }
  }

  bool WriteBack() {
    // Parents first, so that a body below another body is placed in its parent's new frame.
    bool sorted = true;
    for (BodyRecord* b : bodies) {
      int d = 0;
      for (const Node* n = b->node->Parent(); n; n = n->Parent()) ++d;
      b->depth = d;
    }
    for (size_t i = 1; i < bodies.size(); ++i)
      if (bodies[i - 1]->depth > bodies[i]->depth) sorted = false;
    if (!sorted) {
      // A stable insertion sort: the list is sorted but for the bodies added since the last step,
      // and unlike std::stable_sort it needs no buffer.
      for (size_t i = 1; i < bodies.size(); ++i) {
        BodyRecord* b = bodies[i];
        size_t j = i;
        for (; j > 0 && bodies[j - 1]->depth > b->depth; --j) bodies[j] = bodies[j - 1];
        bodies[j] = b;
      }
      for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->index = static_cast<uint32_t>(i);
        bodyNodes[i] = bodies[i]->node;
      }
    }
    bool any = false;
    for (BodyRecord* b : bodies) {
      if (!b->inBullet || b->kinematic || !b->body->isActive()) continue;
      const Pose p = BodyNodePose(b);
      // The world knows where it put the node: the sync after the write-back need not look at it
      // again (it still looks when anything else moved it, or its parent moved it now).
      const bool changedBefore = b->node->hasChanged;
      b->node->SetPositionAndRotation(p.position, p.rotation);
      b->node->hasChanged = changedBefore;
      b->nodePose = {b->node->Position(), b->node->Rotation()};
      any = true;
    }
    return any;
  }

  void FindTriggerPairs() {
    pairsNow.clear();
    for (ColliderRecord* t : triggers) {
      if (!t->hasShape) continue;
      btVector3 mn, mx;
      t->shape->getAabb(t->transform, mn, mx);
      const int tl = t->node->Layer() & 31;
      WalkBox(mn, mx, [&](const btCollisionObject* o) {
        if (o == t->object.get()) return true;
        ForEachCollider(o, [&](const ColliderRecord* r, const btTransform& ot) {
          if (r->trigger || !r->hasShape) return;
          if (t->body && r->body == t->body) return;
          if (!((layerMatrix[tl] >> (r->node->Layer() & 31)) & 1u)) return;
          if (Touching(t, t->transform, r, ot))
            pairsNow.push_back({t->serial, r->serial, t->collider->Id(), r->collider->Id()});
        });
        return true;
      });
    }
    std::sort(pairsNow.begin(), pairsNow.end());
    size_t j = 0;
    for (const TriggerPair& p : pairsNow) {
      while (j < pairsPrev.size() && pairsPrev[j] < p) ++j;
      if (j < pairsPrev.size() && pairsPrev[j].SameAs(p)) continue;
      enters.push_back({p.triggerId, p.otherId});
    }
    std::swap(pairsNow, pairsPrev);
  }

  void Step(float dt) {
    Sync();
    if (dt > 0.f && std::isfinite(dt)) {
      PreStep(dt);
      world.stepSimulation(dt, 0, dt);
      // Bullet sizes the broadphase boxes before it moves the bodies; queries until the next step
      // need them where the bodies are now.
      for (BodyRecord* b : bodies)
        if (b->inBullet && b->body->isActive()) world.updateSingleAabb(b->body.get());
      if (WriteBack()) Sync();
    }
    FindTriggerPairs();
  }

  Collider* ResolveCollider(ObjectId id) const { return static_cast<Collider*>(runtime.Objects().Resolve(id)); }

  void Notify(Node& n, ObjectId other) {
    const size_t base = idScratch.size();
    for (Component* c : n.Components()) idScratch.push_back(c->Id());
    for (size_t i = base; i < idScratch.size(); ++i) {
      auto* c = static_cast<Component*>(runtime.Objects().Resolve(idScratch[i]));
      Collider* o = ResolveCollider(other);
      if (!o) break;
      if (c && c->IsActiveAndEnabled()) c->OnTriggerEnter(*o);
    }
    idScratch.resize(base);
  }

  void DeliverEnters() {
    for (size_t i = 0; i < enters.size(); ++i) {
      const TriggerEnter e = enters[i];
      Collider* t = ResolveCollider(e.trigger);
      Collider* o = ResolveCollider(e.other);
      if (!t || !o || !t->IsActiveAndEnabled() || !o->IsActiveAndEnabled()) continue;
      // Ids, not pointers: a callback may destroy any of these nodes.
      const RigidBody* tb = t->AttachedRigidBody();
      const RigidBody* ob = o->AttachedRigidBody();
      const ObjectId nodes[4] = {t->node()->Id(), tb && tb->node() != t->node() ? tb->node()->Id() : ObjectId{},
                                 o->node()->Id(), ob && ob->node() != o->node() ? ob->node()->Id() : ObjectId{}};
      for (int k = 0; k < 4; ++k) {
        if (nodes[k].generation == 0) continue;
        auto* n = static_cast<Node*>(runtime.Objects().Resolve(nodes[k]));
        if (n) Notify(*n, k < 2 ? e.other : e.trigger);
      }
    }
    enters.clear();
  }
};

// ---- PhysicsWorld -----------------------------------------------------------------------------------

namespace {

// Bullet's memory goes through the program's operator new, so that whatever counts or checks
// allocations (benchmarks, sanitizers) sees it too, and its freed blocks are kept for the next
// request of the same size class: a level's churn (parts thrown off and taken away, bodies built
// again, contact algorithms of pairs that come and go) then reaches the heap only when more is
// alive at once than ever before. Sanitized builds hand every block straight back, so that a use
// after free inside Bullet is still caught. Installed before the first Bullet object.
class BulletBlocks {
 public:
  // Each block starts with a header that keeps its class and the 16-byte alignment Bullet's own
  // aligned allocator builds on.
  static constexpr size_t kHeader = 16;
  static constexpr size_t kStep = 16;        // classes 16 bytes apart up to kFineLimit
  static constexpr size_t kFineLimit = 512;
  static constexpr size_t kLargest = 64 * 1024;  // larger blocks are not kept
  static constexpr int kFineClasses = static_cast<int>(kFineLimit / kStep);
  static constexpr int kClasses = kFineClasses + 7;  // then 1, 2, 4 ... 64 KiB
  static constexpr uint32_t kUnkept = 0xFFFFFFFFu;

  static int ClassOf(size_t size) {
    if (size <= kFineLimit) return static_cast<int>((std::max<size_t>(size, 1) + kStep - 1) / kStep) - 1;
    int c = kFineClasses;
    for (size_t cap = 2 * kFineLimit; cap < size; cap *= 2) ++c;
    return c;
  }
  static size_t ClassSize(int c) {
    if (c < kFineClasses) return static_cast<size_t>(c + 1) * kStep;
    return kFineLimit << (c - kFineClasses + 1);
  }

  void* Allocate(size_t size) {
#ifndef CG_SANITIZED
    if (size <= kLargest) {
      const int c = ClassOf(size);
      {
        std::lock_guard lock(_mutex);
        if (void* block = _free[c]) {
          _free[c] = *static_cast<void**>(block);
          return Body(block, static_cast<uint32_t>(c));
        }
      }
      return Body(::operator new(kHeader + ClassSize(c)), static_cast<uint32_t>(c));
    }
#endif
    return Body(::operator new(kHeader + size), kUnkept);
  }

  void Free(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    uint32_t c;
    std::memcpy(&c, block, sizeof c);
    if (c == kUnkept) {
      ::operator delete(block);
      return;
    }
    std::lock_guard lock(_mutex);
    *static_cast<void**>(block) = _free[c];
    _free[c] = block;
  }

 private:
  static void* Body(void* block, uint32_t c) {
    std::memcpy(block, &c, sizeof c);
    return static_cast<char*>(block) + kHeader;
  }

  std::mutex _mutex;  // Bullet runs on the main thread; the lock only guards against surprises
  void* _free[kClasses] = {};
};

// Never destroyed: Bullet objects owned by statics may be freed after every destructor has run.
BulletBlocks& Blocks() {
  static BulletBlocks* blocks = new BulletBlocks();
  return *blocks;
}

void* BulletAlloc(size_t size) { return Blocks().Allocate(size); }
void BulletFree(void* p) { Blocks().Free(p); }

void RouteBulletAllocations() {
  static const bool installed = [] {
    Blocks();
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
    return true;
  }();
  (void)installed;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Runtime& runtime, PhysicsSettings settings) : _runtime(runtime) {
  RouteBulletAllocations();
  _impl = std::make_unique<Impl>(*this, runtime, settings);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
  if (auto* w = runtime.FindSystem<PhysicsWorld>()) return *w;
  return *static_cast<PhysicsWorld*>(runtime.AddSystem(std::make_unique<PhysicsWorld>(runtime)));
}

const glm::vec3& PhysicsWorld::Gravity() const { return _impl->settings.gravity; }
void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  if (!Finite(gravity)) {
    Log::Error("PhysicsWorld::SetGravity: the gravity must be finite; unchanged");
    return;
  }
  _impl->settings.gravity = gravity;
}
bool PhysicsWorld::AutoSyncTransforms() const { return _impl->settings.autoSyncTransforms; }
void PhysicsWorld::SetAutoSyncTransforms(bool on) { _impl->settings.autoSyncTransforms = on; }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error(fmt::format("PhysicsWorld::SetLayerCollision: layers are 0..31, got {} and {}; ignored", a, b));
    return;
  }
  uint32_t* m = _impl->layerMatrix;
  if (collide) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (_impl->layerMatrix[a] >> b) & 1u;
}

void PhysicsWorld::SyncTransforms() { _impl->Sync(); }

void PhysicsWorld::Reserve(size_t colliders, size_t bodies) { _impl->Reserve(colliders, bodies); }

bool PhysicsWorld::LineCast(const glm::vec3& from, const glm::vec3& to, RaycastHit& hit, uint32_t mask, QueryTriggers triggers) {
  if (!Finite(from) || !Finite(to)) return false;
  const glm::vec3 d = to - from;
  const float len = glm::length(d);
  if (!(len > 0.f)) return false;
  return _impl->Cast(from, d / len, len, 0.f, hit, mask, triggers);
}

bool PhysicsWorld::RayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit, uint32_t mask,
                           QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!Finite(origin) || !(len > 0.f) || !std::isfinite(len) || !(maxDistance > 0.f)) return false;
  return _impl->Cast(origin, direction / len, std::min(maxDistance, 1e30f), 0.f, hit, mask, triggers);
}

bool PhysicsWorld::SphereCast(const glm::vec3& from, const glm::vec3& to, float radius, RaycastHit& hit, uint32_t mask,
                              QueryTriggers triggers) {
  if (!Finite(from) || !Finite(to) || !(radius >= 0.f) || !std::isfinite(radius)) return false;
  const glm::vec3 d = to - from;
  const float len = glm::length(d);
  if (!(len > 0.f)) return false;
  return _impl->Cast(from, d / len, len, radius, hit, mask, triggers);
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results, uint32_t mask,
                                QueryTriggers triggers) {
  if (!Finite(center) || !(radius >= 0.f) || !std::isfinite(radius)) return 0;
  return _impl->Overlap(center, radius, results, mask, triggers);
}

size_t PhysicsWorld::ColliderCount() const { return _impl->standalone.size() + _impl->attachedCount; }

size_t PhysicsWorld::BodyCount() const {
  size_t n = 0;
  for (const BodyRecord* b : _impl->bodies) n += b->inBullet;
  return n;
}

void PhysicsWorld::OnPhysicsStep(Runtime&, float dt) { _impl->Step(dt); }

void PhysicsWorld::OnAfterPhysicsStep(Runtime&) { _impl->DeliverEnters(); }

// ---- Collider -----------------------------------------------------------------------------------------

Collider::Collider(Node& node, ColliderShape shape) : Component(node), _shape(shape) {}

Collider::~Collider() {
  if (_record && _world) _world->_impl->ColliderDestroyed(*this);
}

PhysicsWorld& Collider::World() const {
  if (!_world) _world = &PhysicsWorld::Of(GetRuntime());
  return *_world;
}

void Collider::OnEnable() { World()._impl->ColliderEnabled(*this); }
void Collider::OnDisable() {
  if (_world) _world->_impl->ColliderDisabled(*this);
}
void Collider::OnDestroy() {
  if (_world) _world->_impl->ColliderDestroyed(*this);
}

void Collider::ShapeChanged() {
  if (_world) _world->_impl->ColliderShapeChanged(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (_isTrigger == trigger) return;
  _isTrigger = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  if (!Finite(center)) {
    Log::Error("Collider::SetCenter on '" + GetNode().Path() + "': the centre must be finite; unchanged");
    return;
  }
  _center = center;
  ShapeChanged();
}

RigidBody* Collider::AttachedRigidBody() const {
  if (!_record || _record->state == State::Offline) return nullptr;
  if (_record->state == State::Pending || _record->state == State::Parked) {
    BodyRecord* b = _world->_impl->FindBody(node());
    return b ? b->component : nullptr;
  }
  return _record->body ? _record->body->component : nullptr;
}

bool Collider::IsInWorld() const {
  if (!_record) return false;
  if (_record->state == State::Standalone) return true;
  return _record->state == State::Attached && !_record->excluded;
}

namespace {

// A placement of the collider from its node right now, with a Bullet shape to go with it for
// meshes (the record's, when it was built for the same mesh and scale).
struct FreshShape {
  Placement placement;
  const ColliderRecord* record = nullptr;  // set for meshes with a usable shape
};

bool Fresh(const Collider& c, FreshShape& out) {
  Access::Settings s;
  Access::GetSettings(c, s);
  Place(s, c.GetNode(), out.placement);
  if (IsPrimitive(out.placement.geometry.kind)) return true;
  auto usable = [&](const ColliderRecord* r) {
    return r && r->hasShape && !r->settingsDirty && r->geometry.kind == out.placement.geometry.kind &&
           Near(r->builtScale, out.placement.scale) && out.placement.mesh && *out.placement.mesh && r->mesh &&
           r->mesh->data.get() == out.placement.mesh->get();
  };
  const ColliderRecord* r = Access::Record(c);
  // A mesh's Bullet shape is built when the world places the collider: bring that forward.
  if (!usable(r) && r && r->state != State::Offline) {
    Access::ImplOf(*Access::WorldOf(c)).Sync();
    r = Access::Record(c);
  }
  if (!usable(r)) return false;
  out.record = r;
  return true;
}

}  // namespace

Bounds Collider::GetBounds() const {
  FreshShape f;
  if (!Fresh(*this, f)) return {};
  glm::vec3 mn, mx;
  if (f.record) {
    btVector3 a, b;
    f.record->shape->getAabb(Bt(f.placement.pose), a, b);
    mn = Gl(a);
    mx = Gl(b);
  } else {
    PrimitiveAabb(f.placement.geometry, f.placement.pose, mn, mx);
  }
  return Bounds::FromMinMax(mn, mx);
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& position) const {
  FreshShape f;
  if (!Finite(position) || !Fresh(*this, f)) return position;
  if (f.record) return PhysicsWorld::Impl::ClosestPointMesh(f.record, Bt(f.placement.pose), position);
  return ClosestPointPrimitive(f.placement.geometry, f.placement.pose, position);
}

glm::vec3 Collider::ClosestPointOnBounds(const glm::vec3& position) const {
  const Bounds b = GetBounds();
  if (b.IsEmpty()) return position;
  return glm::clamp(position, b.Min(), b.Max());
}

bool Collider::RayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit) const {
  const float len = glm::length(direction);
  if (!IsActiveAndEnabled() || !Finite(origin) || !(len > 0.f) || !std::isfinite(len) || !(maxDistance > 0.f)) return false;
  FreshShape f;
  if (!Fresh(*this, f)) return false;
  const glm::vec3 dir = direction / len;
  const float maxT = std::min(maxDistance, 1e30f);
  CastResult res;
  bool ok;
  if (f.record) {
    ok = PhysicsWorld::Impl::CastMesh(f.record, Bt(f.placement.pose), origin, dir, maxT, 0.f, res);
  } else {
    ok = SweepSpherePrimitive(f.placement.geometry, f.placement.pose, origin, dir, maxT, 0.f, res);
  }
  if (!ok) return false;
  hit.point = res.point;
  hit.normal = res.normal;
  hit.distance = res.distance;
  hit.collider = const_cast<Collider*>(this);
  hit.node = node();
  hit.body = AttachedRigidBody();
  return true;
}

// ---- RigidBody ----------------------------------------------------------------------------------------

RigidBody::RigidBody(Node& node) : Component(node) {}

RigidBody::~RigidBody() {
  if (_record && _world) _world->_impl->BodyDisabled(*this);
}

PhysicsWorld& RigidBody::World() const {
  if (!_world) _world = &PhysicsWorld::Of(GetRuntime());
  return *_world;
}

void RigidBody::OnEnable() { World()._impl->BodyEnabled(*this); }
void RigidBody::OnDisable() {
  if (_world) _world->_impl->BodyDisabled(*this);
}
void RigidBody::OnDestroy() {
  if (_world) _world->_impl->BodyDisabled(*this);
}

void RigidBody::SettingsChanged() {
  if (_record) _world->_impl->MarkDirty(_record);
}

float RigidBody::Mass() const {
  if (_record && _density > 0.f && !_record->dirty) return _record->mass;
  return _mass;
}

glm::vec3 RigidBody::Velocity() const { return _record ? Gl(_record->body->getLinearVelocity()) : glm::vec3(0.f); }

void RigidBody::SetVelocity(const glm::vec3& v) {
  if (!Finite(v)) {
    Log::Error("RigidBody::SetVelocity on '" + GetNode().Path() + "': the velocity must be finite; unchanged");
    return;
  }
  if (!_record || _isKinematic) return;
  _record->body->setLinearVelocity(Bt(v));
  _record->body->activate(true);
}

glm::vec3 RigidBody::AngularVelocity() const { return _record ? Gl(_record->body->getAngularVelocity()) : glm::vec3(0.f); }

void RigidBody::SetAngularVelocity(const glm::vec3& w) {
  if (!Finite(w)) {
    Log::Error("RigidBody::SetAngularVelocity on '" + GetNode().Path() + "': the angular velocity must be finite; unchanged");
    return;
  }
  if (!_record || _isKinematic) return;
  _record->body->setAngularVelocity(Bt(w));
  _record->body->activate(true);
}

glm::vec3 RigidBody::WorldCenterOfMass() const {
  if (!_record) return GetNode().Position();
  if (_record->dirty) return GetNode().TransformPoint(glm::vec3(0.f));
  return Gl(_record->body->getCenterOfMassPosition());
}

glm::vec3 RigidBody::InertiaTensor() const { return _record && !_record->dirty ? _record->inertia : glm::vec3(0.f); }

bool RigidBody::IsSleeping() const { return _record && _record->body->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::Sleep() {
  if (_record && !_isKinematic && _record->inBullet) {
    _record->body->setLinearVelocity(btVector3(0, 0, 0));
    _record->body->setAngularVelocity(btVector3(0, 0, 0));
    _record->body->setActivationState(ISLAND_SLEEPING);
  }
}

void RigidBody::WakeUp() {
  if (_record) _record->body->activate(true);
}

}  // namespace cg
