/*
 * Mirrors the local ad provider's card state on screen by polling it in Update. The close button
 * only asks the provider to close; the card disappears when Update next finds it no longer
 * visible. _shown holds the last state seen, so switching the card and the sound happens once per
 * change, while the texts and the bar are refreshed every frame.
 */
#include "services/AdCardView.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"

#include <algorithm>
#include <cmath>

namespace cg {

namespace {
// The cast gives null for another ad service or for none, so callers test the result.
LocalAdProvider* LocalProvider(Runtime& rt) { return dynamic_cast<LocalAdProvider*>(rt.Services().ads); }

// Rounds up, so 2.1 seconds reads 3. The small subtraction keeps a value a hair above a whole
// number, such as 3.0000001, at 3 instead of 4.
std::string WithSeconds(const std::string& format, double seconds) {
  const std::string n = std::to_string(static_cast<int>(std::ceil(std::max(0.0, seconds) - 1e-6)));
  std::string out;
  for (char c : format) {
    if (c == '#')
      out += n;
    else
      out += c;
  }
  return out;
}
}  // namespace

void AdCardView::Start() {
  if (Node* c = card.Get()) c->SetActive(false);
  if (Button* b = closeButton.Get()) {
    Runtime* rt = &GetRuntime();
    _closeListener = b->AddListener([rt] {
      if (LocalAdProvider* p = LocalProvider(*rt)) p->CloseCard();
    });
  }
}

void AdCardView::OnDestroy() {
  // If the view goes while the card is up, no later Update would restore the sound and the game
  // would stay mute.
  if (_shown) AudioSystem::Of(GetRuntime()).masterVolume = _volumeBeforeCard;
  if (Button* b = closeButton.Get()) b->RemoveListener(_closeListener);
}

void AdCardView::Update() {
  LocalAdProvider* provider = LocalProvider(GetRuntime());
  const bool visible = provider && provider->CurrentCard().visible;
  if (visible != _shown) {
    _shown = visible;
    if (Node* c = card.Get()) c->SetActive(visible);
    // An advertisement brings its own sound; the game falls silent under it.
    AudioSystem& audio = AudioSystem::Of(GetRuntime());
    if (visible) {
      // Read only at the moment of showing; a later read would store the muted 0.
      _volumeBeforeCard = audio.masterVolume;
      audio.masterVolume = 0.f;
    } else {
      audio.masterVolume = _volumeBeforeCard;
    }
  }
  if (!visible) return;
  const LocalAdProvider::Card& state = provider->CurrentCard();
  if (Text* t = title.Get()) t->text = state.rewarded ? rewardedTitle : interstitialTitle;
  if (Text* t = countdown.Get()) {
    t->text = state.canClose ? closableText
                             : WithSeconds(state.rewarded ? rewardedCountdown : interstitialCountdown, state.remaining);
  }
  if (Image* bar = progress.Get()) {
    const double total = provider->showSeconds;
    // With 2 of 5 seconds remaining the bar stands at 0.6. A total of 0 shows a full bar and
    // avoids the division.
    bar->fillAmount = total > 0 ? static_cast<float>(std::clamp(1.0 - state.remaining / total, 0.0, 1.0)) : 1.f;
  }
  if (Button* b = closeButton.Get(); b && b->GetNode().ActiveSelf() != state.canClose)
    b->GetNode().SetActive(state.canClose);
}

void AdCardView::Reflect(Reflector<AdCardView>& r) {
  r.Field("card", &AdCardView::card).Doc("root of the card, shown while an advertisement is up");
  r.Field("title", &AdCardView::title);
  r.Field("countdown", &AdCardView::countdown);
  r.Field("progress", &AdCardView::progress).Doc("filled image: share of the countdown passed");
  r.Field("closeButton", &AdCardView::closeButton);
  r.Field("rewardedTitle", &AdCardView::rewardedTitle);
  r.Field("interstitialTitle", &AdCardView::interstitialTitle);
  r.Field("rewardedCountdown", &AdCardView::rewardedCountdown).Doc("'#' stands for the seconds left");
  r.Field("interstitialCountdown", &AdCardView::interstitialCountdown).Doc("'#' stands for the seconds left");
  r.Field("closableText", &AdCardView::closableText);
}

}  // namespace cg
