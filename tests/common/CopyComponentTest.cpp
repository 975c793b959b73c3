/*
 * Checks copying a component's reflected settings to another node, where a matching component is
 * reused or a new one added. Called with the component's own type, the copy works from that type's
 * Reflect; called through a base type, it goes by the dynamic type, which must be registered with
 * the runtime. The component types here differ in what they reflect and in whether they are
 * registered.
 */
#include "common/CopyComponent.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

class Label : public Component {
 public:
  using Component::Component;
  std::string name = "label";
  std::string text;
  float size = 12.f;
  Color color;
  Ref<Node> anchor;
  // Reflect does not list this field, so a copy made member by member would carry over the
  // source's 5 and fail the test.
  int notReflected = 0;
  // Templated, so that Shadowed lists these settings through its own reflector.
  template <class T>
  static void Reflect(Reflector<T>& r) {
    r.Field("name", &Label::name);
    r.Field("text", &Label::text);
    r.Field("size", &Label::size);
    r.Field("color", &Label::color);
    r.Field("anchor", &Label::anchor);
  }
};

class Shadowed : public Label {
 public:
  using Label::Label;
  float offset = 0.f;
  static void Reflect(Reflector<Shadowed>& r) {
    // Without this call only offset would be listed, and inherited settings such as text would
    // keep their defaults in the copy.
    Label::Reflect(r);
    r.Field("offset", &Shadowed::offset);
  }
};

// It has no Reflect and no test registers it, so a copy by base reference finds no description of
// the type.
class Loner : public Component {
 public:
  using Component::Component;
};

Label* MakeSource(Runtime& rt) {
  Node* n = rt.CreateNode("Source");
  auto* l = n->AddComponent<Label>();
  l->name = "source";
  l->text = "Victory";
  l->size = 30.f;
  l->color = Color(1.f, 0.5f, 0.f, 1.f);
  // Pointing at the source's own node tells a plain copy of the reference from one redirected to
  // the destination.
  l->anchor = n;
  l->notReflected = 5;
  return l;
}

TEST(CopyComponent, ReusesTheDestinationsComponentAndCopiesEverySettingButName) {
  Runtime rt;
  Label* src = MakeSource(rt);
  Node* dst = rt.CreateNode("Shadow");
  auto* existing = dst->AddComponent<Label>();
  existing->name = "keep";

  Label* copy = CopyComponent(*dst, *src);  // T's own Reflect; Label is not even registered
  EXPECT_EQ(copy, existing);
  std::vector<Label*> labels;
  dst->GetComponents(labels);
  EXPECT_EQ(labels.size(), 1u);
  EXPECT_EQ(copy->name, "keep");
  EXPECT_EQ(copy->text, "Victory");
  EXPECT_FLOAT_EQ(copy->size, 30.f);
  EXPECT_EQ(copy->color, Color(1.f, 0.5f, 0.f, 1.f));
  EXPECT_EQ(copy->anchor.Get(), &src->GetNode());  // copied as it is, not remapped
  EXPECT_EQ(copy->notReflected, 0);                 // only settings are copied
}

TEST(CopyComponent, AddsOneWhenMissingAndGoesByTheDynamicTypeThroughTheRegistry) {
  Runtime rt;
  rt.Types().RegisterComponent<Shadowed>("Shadowed");
  Node* from = rt.CreateNode("From");
  auto* src = from->AddComponent<Shadowed>();
  src->text = "Go";
  src->offset = 2.f;
  Node* dst = rt.CreateNode("To");
  // A Shadowed is also a Label, but not the reverse: reusing this component would leave no place
  // for offset, so the copy must add a second one.
  dst->AddComponent<Label>()->text = "a plain label is not a Shadowed";

  const Component& asBase = *src;
  Component* made = CopyComponent(*dst, asBase);
  auto* shadow = dynamic_cast<Shadowed*>(made);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(dst->Components().size(), 2u);
  EXPECT_EQ(shadow->text, "Go");
  EXPECT_FLOAT_EQ(shadow->offset, 2.f);
  EXPECT_EQ(shadow->name, "label");
  EXPECT_TRUE(shadow->IsAwake());

  // Through the template with a base type: the dynamic type decides.
  Node* third = rt.CreateNode("Third");
  Label* viaBase = CopyComponent<Label>(*third, *src);
  ASSERT_NE(dynamic_cast<Shadowed*>(viaBase), nullptr);
  EXPECT_FLOAT_EQ(static_cast<Shadowed*>(viaBase)->offset, 2.f);
}

TEST(CopyComponent, AnUnregisteredTypeByBaseIsRefusedWithAnError) {
  Runtime rt;
  Node* from = rt.CreateNode("From");
  const Component& c = *from->AddComponent<Loner>();
  Node* dst = rt.CreateNode("To");
  LogCapture log;
  EXPECT_EQ(CopyComponent(*dst, c), nullptr);
  // The refusal must come before anything is added, so the destination stays empty.
  EXPECT_TRUE(dst->Components().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Loner is not registered"));
}

}  // namespace
}  // namespace cg
