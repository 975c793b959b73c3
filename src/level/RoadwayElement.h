#pragma once
// One road (spawn place) of the running level, made by the wave director at level start. A road
// is free exactly when it holds no enemy.
#include "platform/scene/Object.h"

namespace cg {

class EnemyObject;
class PlaneStartPositioner;

struct RoadwayElement {
  Handle<EnemyObject> ObjectOnMe;                          // the enemy on the road
  Handle<cg::PlaneStartPositioner> PlaneStartPositioner;  // that enemy's positioner
  bool IsFree = true;

  // Occupies the road.
  void SetEnemy(EnemyObject* enemyObject, cg::PlaneStartPositioner* planeStartPositioner);
  // Frees the road.
  void FreeSpace();
};

}  // namespace cg
