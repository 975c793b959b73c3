/*
 * Binds text inputs to live game values, so that a number typed into the panel reaches the object
 * behind it while the game runs. Start builds the list of units and shows the first; a choice in
 * the drop-down runs SetEdit, which binds the health input and rebuilds the part rows. OnEnable
 * binds the world speed at each opening and, once Start has run, rebuilds a list that came from
 * the route. FillOptions has to follow a change of EditingPlanes, because the drop-down's
 * positions are indices into that list.
 */
#include "devtools/DevSettings.h"

#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "flow/GameController.h"
#include "level/AILevelController.h"
#include "level/LevelData.h"
#include "level/WorldInfo.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiContent.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace cg {

void EditingPlane::Reflect(Reflector<EditingPlane>& r) {
  r.Field("Name", &EditingPlane::Name).Doc("shown in the panel's list");
  r.Field("EnemyObject", &EditingPlane::EnemyObject).Doc("the unit in the scene");
  r.Field("EnemyData", &EditingPlane::EnemyData).Doc("the unit's data asset");
}

void DamagePart::Reflect(Reflector<DamagePart>& r) {
  r.Field("Name", &DamagePart::Name).Doc("label: the part's object name");
  r.Field("DamageMultiplier", &DamagePart::DamageMultiplier).Doc("input: the part's damage multiplier");
  r.Field("Health", &DamagePart::Health).Doc("input: the part's current health");
}

// The shortest form still reads back as the same float, so 0.1f is shown as 0.1 and ParseValue
// returns exactly the value that was shown.
std::string DevSettings::FormatValue(float value) { return fmt::format("{}", value); }

// Blanks at both ends and one leading plus are cut first, because std::from_chars accepts neither
// in front of a number. " +2.5 " gives 2.5, while an empty text or a lone plus gives none.
std::optional<float> DevSettings::ParseValue(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float v = 0.f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Parsing stops at the first character that fits no number, so the end has to be compared too:
  // "12abc" stops after 12 and is refused. A number too large for a float, such as 1e99, is
  // refused through ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "nan" and "inf" spell floats too, but as a health or a speed they would break the game.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The old listeners go first, or an edit would still write to the unit shown before. The text is
// then set without a notification, so that showing a value does not count as an edit. Text that
// does not parse, such as a lone minus sign while typing, leaves the last good value in place.
void DevSettings::SetupInputField(TextInput* input, float value, std::function<void(float)> onEdit) {
  if (!input) return;
  input->onValueChanged.RemoveAllListeners();
  input->SetTextWithoutNotify(FormatValue(value));
  input->onValueChanged.AddListener([onEdit = std::move(onEdit)](const std::string& text) {
    if (const std::optional<float> v = ParseValue(text)) onEdit(*v);
  });
}

// Starts from an empty list, so a refresh drops units that are gone. Expired handles and units
// without a data asset are skipped, and without a director the list stays empty.
void DevSettings::ListUnitsOnRoute() {
  EditingPlanes.clear();
  const AILevelController* director = AILevelController::instance;
  if (!director) return;
  for (const Handle<EnemyObject>& h : director->spawnedEnemies) {
    EnemyObject* e = h.Get();
    if (!e || !e->myData) continue;
    EditingPlane p;
    p.Name = e->GetNode().Name();
    p.EnemyObject = e;
    // The panel is the one place that edits a data asset while the game runs.
    p.EnemyData = const_cast<EnemyData*>(e->myData);
    EditingPlanes.push_back(std::move(p));
  }
}

void DevSettings::FillOptions() {
  Dropdown* list = PlaneSelection.Get();
  if (!list) return;
  list->onValueChanged.RemoveAllListeners();
  list->ClearOptions();
  std::vector<std::string> names;
  for (const EditingPlane& p : EditingPlanes) names.push_back(p.Name);
  list->AddOptions(names);
  // Selecting the first entry silently means that no SetEdit runs from here; Start and OnEnable
  // call it themselves for the first unit.
  list->SetValueWithoutNotify(0);
  if (names.empty())
    if (Text* caption = list->captionText.Get()) caption->text = "(no unit on the route)";
  // The listener holds a handle, so a choice made after the panel is gone does nothing. The index
  // is checked against the list as it is at that moment.
  Handle<DevSettings> self(this);
  list->onValueChanged.AddListener([self](int i) {
    DevSettings* s = self.Get();
    if (s && i >= 0 && static_cast<size_t>(i) < s->EditingPlanes.size()) s->SetEdit(s->EditingPlanes[static_cast<size_t>(i)]);
  });
}

void DevSettings::Start() {
  _started = true;
  // This has to be decided before ListUnitsOnRoute fills EditingPlanes, since afterwards a list
  // from the route looks the same as an authored one. OnEnable relies on the flag to leave
  // authored lists alone.
  _fromRoute = EditingPlanes.empty() && listUnitsOnRoute;
  if (_fromRoute) ListUnitsOnRoute();
  FillOptions();
  if (EditingPlanes.empty()) {
    Log::Warning("DevSettings: no unit to edit (no EditingPlanes and no unit on the route)");
    return;
  }
  SetEdit(EditingPlanes.front());
}

void DevSettings::OnEnable() {
  // The speed is bound again at each opening, because the current level and its world may have
  // changed since the last one.
  BindSpeed();
  // Reopened during a level, the list shows the units on the route now.
  if (_started && _fromRoute) {
    ListUnitsOnRoute();
    FillOptions();
    if (!EditingPlanes.empty()) SetEdit(EditingPlanes.front());
  }
}

void DevSettings::BindSpeed() {
  GameController* game = GameController::instance.Get();
  WorldInfo* world = game && game->currentLevel ? game->currentLevel->currentWorld.Get() : nullptr;
  // Without a world the input is emptied and its listeners are removed, so that typing cannot
  // write to a world bound earlier.
  if (!world) {
    if (TextInput* speed = SpeedInputField.Get()) {
      speed->onValueChanged.RemoveAllListeners();
      speed->SetTextWithoutNotify("");
    }
    return;
  }
  SetupInputField(SpeedInputField.Get(), world->speed, [world](float v) { world->speed = v; });
}

// The health input writes to the shared data asset. EnemyObject::Start copies that number into hp,
// so a unit that has started keeps its hp, while its half-health test and its rocket damage read
// the new number at once. A plane without a data asset leaves the health input as it was.
void DevSettings::SetEdit(const EditingPlane& plane) {
  EnemyData* data = plane.EnemyData.Get();
  if (data) SetupInputField(HealthInputField.Get(), data->health, [data](float v) { data->health = v; });
  Runtime& rt = GetNode().GetRuntime();
  Node* content = Content.Get();
  if (!content) return;
  for (Node* child : content->Children()) rt.Destroy(child);
  EnemyObject* unit = plane.EnemyObject.Get();
  Node* prefab = DamagePartPrefab.Get();
  if (!unit || !prefab) {
    if (!prefab) Log::Warning("DevSettings: DamagePartPrefab is not set; no part rows");
    return;
  }
  const Handle<EnemyObject> owner(unit);
  // The rows show the numbers as they are when the unit is picked; damage taken later does not
  // refresh them. After the unit's Start, currentHealth is in hit points and no longer a fraction.
  for (size_t i = 0; i < unit->myDestruct.size(); ++i) {
    const EnemyObject::DestuctibleObject& part = unit->myDestruct[i];
    Node* rowNode = Instantiate(prefab, content);
    DamagePart* row = rowNode ? rowNode->GetComponent<DamagePart>() : nullptr;
    if (!row) continue;
    if (Text* name = row->Name.Get()) name->text = part.obj ? part.obj->Name() : fmt::format("part {}", i);
    // The unit may be gone by the time an edit arrives; the handle knows.
    SetupInputField(row->Health.Get(), part.currentHealth, [owner, i](float v) {
      if (EnemyObject* e = owner.Get(); e && i < e->myDestruct.size()) e->myDestruct[i].currentHealth = v;
    });
    SetupInputField(row->DamageMultiplier.Get(), part.damageMultiplier, [owner, i](float v) {
      if (EnemyObject* e = owner.Get(); e && i < e->myDestruct.size()) e->myDestruct[i].damageMultiplier = v;
    });
  }
}

void DevSettings::Reflect(Reflector<DevSettings>& r) {
  r.Field("EditingPlanes", &DevSettings::EditingPlanes).Doc("units the panel edits");
  r.Field("PlaneSelection", &DevSettings::PlaneSelection).Doc("drop-down: picks the unit");
  r.Field("HealthInputField", &DevSettings::HealthInputField).Doc("input: the unit's data health");
  r.Field("SpeedInputField", &DevSettings::SpeedInputField).Doc("input: the current world's speed, units per second");
  r.Field("DamagePartPrefab", &DevSettings::DamagePartPrefab).Doc("template of one part row (with a DamagePart)");
  r.Field("Content", &DevSettings::Content).Doc("parent of the part rows");
  r.Field("listUnitsOnRoute", &DevSettings::listUnitsOnRoute).Doc("without EditingPlanes: list the units on the route");
}

}  // namespace cg
