#include "level/LazyCloud.h"

#include "platform/pool/ObjectPool.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/scene/Runtime.h"

namespace cg {

namespace {
// A life counted down in frame steps lands on 0 only up to float rounding; the cloud leaves on the
// first frame that is truly past its life.
constexpr float kRounding = 1e-3f;
}  // namespace

void LazyCloud::Update() {
  const float dt = GetTime().DeltaTime();
  lifeTime -= dt;
  GetNode().Translate({-speed * dt, 0.f, 0.f}, Space::World);
  if (lifeTime < -kRounding) GetRuntime().Pool().Despawn(&GetNode());
}

void LazyCloud::Reflect(Reflector<LazyCloud>& r) {
  r.Field("lifeTime", &LazyCloud::lifeTime).Doc("seconds before the cloud goes back to the pool");
  r.Field("speed", &LazyCloud::speed).Doc("drift along -x, units/s");
}

}  // namespace cg
