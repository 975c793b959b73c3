/*
 * Connects a set of optional scene buttons to member functions when the component awakes. Awake
 * passes each button with a member pointer to one local helper, and a click then runs that member
 * on this component. The actions reach the store, the sign-in service and the quit request through
 * the node's runtime, and Reflect exposes the button references and flags under fixed field names.
 */
#include "devtools/DebugButtons.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"

namespace cg {

void DebugButtons::Awake() {
  if (dontDestroyOnLoad) GetNode().GetRuntime().DontDestroyOnLoad(&GetNode());
  // The listeners hold a handle instead of this, because a button may outlive the component; a
  // click after that resolves to null and does nothing.
  const Handle<DebugButtons> self(this);
  const auto wire = [&](const Ref<Button>& button, void (DebugButtons::*action)()) {
    // An unassigned button is skipped, so a scene may leave out those it does not need.
    if (Button* b = button.Get())
      b->AddListener([self, action] {
        if (DebugButtons* d = self.Get()) (d->*action)();
      });
  };
  wire(notifyButton, &DebugButtons::Notify);
  wire(clearPrefsAndQuit, &DebugButtons::ClearPrefsAndQuit);
  wire(socialLoginBtn, &DebugButtons::SocialLoginBtn);
  wire(unlockAchievementBtn, &DebugButtons::UnlockAchievement);
  wire(toggleAdButton, &DebugButtons::ToggleAds);
  wire(socialSdkLoginBtn, &DebugButtons::SocialSdkLogin);
}

void DebugButtons::Notify() { Log::Info("Notify clicked"); }

void DebugButtons::ClearPrefsAndQuit() {
  Runtime& rt = GetNode().GetRuntime();
  KeyValueStore& store = rt.Store();
  store.DeleteAll();
  // The store writes only at a flush; without one the wipe would be lost at exit.
  if (!store.Flush()) Log::Error("clearing the stored progress failed: the store could not be written");
  else Log::Warning("every stored key was deleted (developer button); quitting");
  // Reached after a failed flush too; the error is logged by then.
  rt.RequestQuit();
}

void DebugButtons::SocialLoginBtn() {
  // The callback captures nothing, so a late answer does not depend on this component still
  // existing.
  GetNode().GetRuntime().Services().signIn->Authenticate(
      [](bool ok) { Log::Infof("Auth result: {}", ok ? "True" : "False"); });
}

void DebugButtons::Reflect(Reflector<DebugButtons>& r) {
  r.Field("notifyButton", &DebugButtons::notifyButton).Doc("logs a message");
  r.Field("clearPrefsAndQuit", &DebugButtons::clearPrefsAndQuit).Doc("deletes all stored progress and quits");
  r.Field("socialLoginBtn", &DebugButtons::socialLoginBtn).Doc("tries the platform sign-in");
  r.Field("unlockAchievementBtn", &DebugButtons::unlockAchievementBtn);
  r.Field("toggleAdButton", &DebugButtons::toggleAdButton);
  r.Field("videoAdsButton", &DebugButtons::videoAdsButton).Doc("left unwired");
  r.Field("socialSdkLoginBtn", &DebugButtons::socialSdkLoginBtn);
  r.Field("dontDestroyOnLoad", &DebugButtons::dontDestroyOnLoad).Doc("keep the buttons across scene changes");
  r.Field("adVisible", &DebugButtons::adVisible).Doc("not read");
}

}  // namespace cg
