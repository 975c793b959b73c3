#pragma once
// The developer panel: edits, while the game runs, the data health of a chosen enemy unit's type,
// the health and damage multiplier of each of the unit's parts, and the current world's speed.
// Every edit is applied at once to the live objects (the data asset is shared by every unit of
// that type, and every mover reads the world's speed).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cg {

class Dropdown;
class EnemyData;
class EnemyObject;
class Text;
class TextInput;

// One unit the panel can edit.
struct EditingPlane {
  std::string Name;              // shown in the panel's list
  Ref<cg::EnemyObject> EnemyObject;  // the unit in the scene
  AssetRef<cg::EnemyData> EnemyData; // that unit's data asset

  static void Reflect(Reflector<EditingPlane>& r);
};

// One row of the panel: a part of the chosen unit.
class DamagePart final : public Component {
 public:
  using Component::Component;

  Ref<Text> Name;                  // the part's object name
  Ref<TextInput> DamageMultiplier;
  Ref<TextInput> Health;

  static void Reflect(Reflector<DamagePart>& r);
};

class DevSettings final : public Component {
 public:
  using Component::Component;

  std::vector<EditingPlane> EditingPlanes;
  Ref<Dropdown> PlaneSelection;
  Ref<TextInput> HealthInputField;
  Ref<TextInput> SpeedInputField;
  TemplateRef DamagePartPrefab;  // a template whose root carries a DamagePart
  Ref<Node> Content;             // parent of the part rows
  // With no EditingPlanes authored, the units on the route when the panel opens are listed.
  bool listUnitsOnRoute = true;

  // The value as the input shows it: invariant, a point as decimal separator, shortest form.
  static std::string FormatValue(float value);
  // The number the text spells, whole text only; none for text that does not parse or for a value
  // that is not finite.
  static std::optional<float> ParseValue(std::string_view text);

  // Shows `value` in `input` and makes every later change of its text that parses call `onEdit`
  // with the number; the input's earlier change listeners are removed first.
  static void SetupInputField(TextInput* input, float value, std::function<void(float)> onEdit);
  // Shows one unit's values and makes one row per part.
  void SetEdit(const EditingPlane& plane);

  void Start() override;
  void OnEnable() override;

  static void Reflect(Reflector<DevSettings>& r);

 private:
  void FillOptions();
  void ListUnitsOnRoute();
  void BindSpeed();
  bool _started = false;
  bool _fromRoute = false;  // the list is the units on the route, refreshed at every opening
};

}  // namespace cg
