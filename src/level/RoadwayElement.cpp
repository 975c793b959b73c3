/*
 * Each call changes the occupant, its positioner and the free flag together; occupying a taken
 * road replaces its enemy without asking.
 */
#include "level/RoadwayElement.h"

#include "enemies/EnemyObject.h"
#include "level/PlaneStartPositioner.h"

namespace cg {

void RoadwayElement::SetEnemy(EnemyObject* enemyObject, cg::PlaneStartPositioner* planeStartPositioner) {
  ObjectOnMe = enemyObject;
  PlaneStartPositioner = planeStartPositioner;
  IsFree = false;
}

void RoadwayElement::FreeSpace() {
  ObjectOnMe.Reset();
  PlaneStartPositioner.Reset();
  IsFree = true;
}

}  // namespace cg
