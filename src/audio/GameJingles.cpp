/*
 * Waits for the game controller to exist, then turns its status and win events into one-shot
 * sounds. The win event plays its sound directly, while status changes pass through a
 * running-level flag that separates a loss from later status events.
 */
#include "audio/GameJingles.h"

#include "audio/SoundDatabase.h"
#include "flow/GameController.h"
#include "progression/PreferencesManager.h"

namespace cg {

void GameJingles::Start() { StartRoutine(SubscribeWhenControllerExists()); }

Routine GameJingles::SubscribeWhenControllerExists() {
  while (!GameController::instance) co_await NextFrame();
  GameController* gc = GameController::instance.Get();
  _controller = gc;
  // The callbacks hold a handle instead of this, so an event raised after the component is gone
  // does nothing.
  Handle<GameJingles> self(this);
  _status = gc->GameStatusChanged.Subscribe([self](bool inGame, bool isRevival) {
    if (GameJingles* j = self.Get()) j->OnStatus(inGame, isRevival);
  });
  _win = gc->StartWinAnimation.Subscribe([self] {
    if (GameJingles* j = self.Get()) j->Play(j->winSound);
  });
}

void GameJingles::OnDestroy() {
  // The handle is empty if the controller was never found or has already gone, and then there is
  // nothing to unsubscribe.
  if (GameController* gc = _controller.Get()) {
    gc->GameStatusChanged.Unsubscribe(_status);
    gc->StartWinAnimation.Unsubscribe(_win);
  }
}

void GameJingles::OnStatus(bool inGame, bool isRevival) {
  if (inGame) {
    if (isRevival) Play(reviveSound);
    _levelRunning = true;
    return;
  }
  // Only the end of a running level that the player lost: a return to the menu after it, or
  // the end of a won level, raises the same status.
  const GameController* gc = _controller.Get();
  if (_levelRunning && gc && gc->matchOver && gc->health <= 0.f) Play(loseSound);
  // Cleared after any ending, so a second not-in-game status stays silent; a revive sets it again,
  // and another loss is heard.
  _levelRunning = false;
}

void GameJingles::Play(const std::string& name) const {
  if (name.empty() || !PreferencesManager::SoundOn()) return;
  if (SoundDatabase* sounds = SoundDatabase::Instance()) sounds->Play(name, 1.f);
}

void GameJingles::Reflect(Reflector<GameJingles>& r) {
  r.Field("winSound", &GameJingles::winSound).Doc("sound table entry of a won level");
  r.Field("loseSound", &GameJingles::loseSound).Doc("sound table entry of a lost level");
  r.Field("reviveSound", &GameJingles::reviveSound).Doc("sound table entry of a revive");
}

}  // namespace cg
