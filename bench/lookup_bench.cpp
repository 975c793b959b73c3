// Component lookups and the interface refresh.
//   BM_GetComponent/<kind>: a lookup on a node of four components that finds the third; kind 0 a
//     final class, 1 a base class met through a derived one, 2 an interface a component implements.
//   BM_LanguageCast/<kind>: the same search through dynamic_cast, what lookups cost before.
//   BM_UiRefresh/<changed>: a refresh of 2,000 rects (40 panels of 49 rects) where one rect moved
//     since the last one (0), or where every node is marked changed (1), which visits every rect as
//     the refresh did before.

#include "platform/scene/Runtime.h"
#include "platform/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace cg;

class Shape : public Component {
 public:
  using Component::Component;
};
class Square final : public Shape {
 public:
  using Shape::Shape;
};
struct Tappable {
  virtual ~Tappable() = default;
};
class Key final : public Component, public Tappable {
 public:
  using Component::Component;
};
class Plain final : public Component {
 public:
  using Component::Component;
};
class Other final : public Component {
 public:
  using Component::Component;
};

template <class T>
T* FindByLanguageCast(const Node& n) {
  for (Component* c : n.Components())
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

Node* MakeNode(Runtime& rt, int kind) {
  Node* n = rt.CreateNode("n");
  n->AddComponent<Plain>();
  n->AddComponent<Other>();
  if (kind == 0) n->AddComponent<Square>();
  if (kind == 1) n->AddComponent<Square>();
  if (kind == 2) n->AddComponent<Key>();
  n->AddComponent<Plain>();
  return n;
}

void BM_GetComponent(benchmark::State& state) {
  Runtime rt;
  const int kind = static_cast<int>(state.range(0));
  Node* n = MakeNode(rt, kind);
  for (auto _ : state) {
    const void* found = kind == 0 ? static_cast<const void*>(n->GetComponent<Square>())
                        : kind == 1 ? static_cast<const void*>(n->GetComponent<Shape>())
                                    : static_cast<const void*>(n->GetComponent<Tappable>());
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_GetComponent)->Arg(0)->Arg(1)->Arg(2);

void BM_LanguageCast(benchmark::State& state) {
  Runtime rt;
  const int kind = static_cast<int>(state.range(0));
  Node* n = MakeNode(rt, kind);
  for (auto _ : state) {
    const void* found = kind == 0 ? static_cast<const void*>(FindByLanguageCast<Square>(*n))
                        : kind == 1 ? static_cast<const void*>(FindByLanguageCast<Shape>(*n))
                                    : static_cast<const void*>(FindByLanguageCast<Tappable>(*n));
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LanguageCast)->Arg(0)->Arg(1)->Arg(2);

void MarkAll(Node& n) {
  n.MarkSettleChanged();
  for (Node* c : n.Children()) MarkAll(*c);
}

void BM_UiRefresh(benchmark::State& state) {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  ui.GetScreen().SetSize(1080, 2340);
  Node* canvas = rt.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  UiRect* mover = nullptr;
  for (int p = 0; p < 40; ++p) {
    UiRect& panel = CreateUiNode(rt, "Panel", canvas);
    panel.SetGeometry({0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {0, 0});
    for (int row = 0; row < 7; ++row) {
      UiRect& line = CreateUiNode(rt, "Row", &panel.GetNode());
      line.SetGeometry({0, 1}, {1, 1}, {0.5f, 1}, {0, 40}, {0, -40.f * row});
      for (int i = 0; i < 6; ++i) {
        UiRect& cell = CreateUiNode(rt, "Cell", &line.GetNode());
        cell.SetGeometry({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {30, 30}, {35.f * i, 0});
        if (!mover) mover = &cell;
      }
    }
  }
  ui.Refresh();
  const bool all = state.range(0) != 0;
  float x = 0;
  for (auto _ : state) {
    x += 1.f;
    mover->GetNode().SetLocalPosition({x, 0, 0});
    if (all) MarkAll(*canvas);
    ui.Refresh();
  }
}
BENCHMARK(BM_UiRefresh)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
