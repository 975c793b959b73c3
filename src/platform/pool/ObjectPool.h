#pragma once
// Pools of clones of templates, one pool per template: Spawn takes a waiting clone (or makes one
// through Instantiate's clone path) and puts it in place; Despawn deactivates it and gives it
// back. Waiting clones sit inactive under a holder node outside every scene, so scene loads never
// destroy them; a spawned clone belongs to wherever it was put, and one destroyed there (by a
// scene load, say) is dropped from its pool quietly.
//
// A warmed pool (every waiting clone spawned once, so its components are awake) allocates nothing
// per Spawn/Despawn pair.
#include "platform/scene/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace cg {

class Runtime;
class Node;

class ObjectPool {
 public:
  explicit ObjectPool(Runtime& runtime);
  // Destroys the waiting clones; spawned ones stay where they are.
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A clone of templateRoot, active, at a world position and rotation, under parent (a root of
  // the active scene when null). Its components get OnEnable (and Awake the first time) after it
  // is in place. Null (logged) for a null template or a parent being destroyed.
  Node* Spawn(Node* templateRoot, const glm::vec3& position, const glm::quat& rotation, Node* parent = nullptr);
  // Deactivates a spawned clone and gives it back to its pool. A node that came from no pool is
  // destroyed at the end of the frame (Runtime::Destroy). A clone already waiting is left alone.
  void Despawn(Node* node);
  // Makes clones until the template's pool holds `count` (waiting and spawned together). New clones
  // are made inactive: their components wake up at their first Spawn.
  void Preload(Node* templateRoot, int count);
  // Destroys every waiting clone and forgets every pool; spawned clones become ordinary nodes.
  void Clear();

  // True for a clone made by a pool (waiting or spawned), while it exists.
  bool IsPooled(const Node* node) const;
  // Clones of the template waiting in its pool / alive in all (waiting and spawned).
  size_t WaitingCount(const Node* templateRoot) const;
  size_t InstanceCount(const Node* templateRoot) const;

 private:
  struct Pool {
    ObjectId templateId;
    std::vector<ObjectId> waiting;  // stack: the clone given back last goes out first
  };
  struct Member {
    ObjectId id;
    uint32_t pool;
    bool waiting;
  };
  const Pool* FindPool(const Node* templateRoot) const;
  uint32_t PoolFor(const Node* templateRoot);
  Node* Holder();
  Node* MakeClone(uint32_t pool, Node* templateRoot);
  Node* Resolve(ObjectId id) const;
  void Sweep();
  // Forgets the pools whose template is gone and destroys their waiting clones; frees their slots.
  void DropOrphanedPools();

  Runtime& _runtime;
  ObjectId _holder;
  std::vector<Pool> _pools;
  std::unordered_map<uint64_t, uint32_t> _poolByTemplate;  // template generation -> pool index
  std::unordered_map<uint64_t, Member> _members;           // clone generation -> membership
  size_t _sweepAt = 64;
};

}  // namespace cg
