/*
 * Writes a slider's value into the listed world assets themselves, so others reading those assets
 * see it too, and then shows it in the optional label.
 */
#include "level/WorldSpeedDebugger.h"

#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace cg {

void WorldSpeedDebugger::ChangeWorldSpeed(float value) {
  for (const auto& w : worlds)
    if (w) w->speed = value;
  if (Text* t = text.Get()) t->text = fmt::format("{}", value);
}

void WorldSpeedDebugger::Reflect(Reflector<WorldSpeedDebugger>& r) {
  r.Field("text", &WorldSpeedDebugger::text).Doc("label showing the speed");
  r.Field("worlds", &WorldSpeedDebugger::worlds).Doc("worlds whose speed the slider sets");
}

}  // namespace cg
