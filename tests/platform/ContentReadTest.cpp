/*
 * Tests how JSON documents become templates, assets and scenes, and how faults in them are
 * reported. Types are registered on a runtime first, then a library is built over a content
 * folder, and content is fetched by name. Reading fills the fields a class lists in Reflect and
 * settles references between nodes, components, assets and templates. Some tests read the shared
 * test folder, others write a small one to a temporary directory. A failed load returns null and
 * leaves errors in the library, each with file, JSON pointer and reason. Some hooks report through
 * file-level globals, which the tests that read them set first.
 */
#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cg {
namespace {
enum class Mode { Idle, Patrol, Attack };
}  // namespace

// A specialisation has to be declared in cg itself, which is why the unnamed namespace is closed
// around it, and it must come before the first use of Mode as a setting. The names are the
// spellings documents may use, and they are listed in the message for an unknown one.
template <>
struct EnumNames<Mode> {
  static constexpr EnumEntry<Mode> entries[] = {{Mode::Idle, "Idle"}, {Mode::Patrol, "Patrol"}, {Mode::Attack, "Attack"}};
};

namespace {

namespace fs = std::filesystem;

// The test data is found relative to CG_SOURCE_CONTENT_DIR, so moving either folder breaks the
// tests that read it.
const fs::path kTestContent = fs::path(CG_SOURCE_CONTENT_DIR) / ".." / "tests" / "data" / "content";

class WeaponData : public Asset {
 public:
  float damage = 1.f;
  int rounds = 0;
  AssetRef<WeaponData> upgrade;
  TemplateRef projectile;
  static void Reflect(Reflector<WeaponData>& r) {
    r.Field("damage", &WeaponData::damage).Range(0, 1000);
    r.Field("rounds", &WeaponData::rounds);
    r.Field("upgrade", &WeaponData::upgrade);
    r.Field("projectile", &WeaponData::projectile);
  }
};

// A second asset type, so that a document can name an asset that exists but has the wrong class,
// such as Glider where a WeaponData is wanted.
class PlaneData : public Asset {
 public:
  float speed = 0.f;
  static void Reflect(Reflector<PlaneData>& r) { r.Field("speed", &PlaneData::speed); }
};

class Marker : public Component {
 public:
  using Component::Component;
  int id = 0;
  // A Marker document without id fails to load, instead of leaving the default 0.
  static void Reflect(Reflector<Marker>& r) { r.Field("id", &Marker::id).Required(); }
};

// Settings inherited from a base class are listed through the base's templated Reflect.
class Hull : public Component {
 public:
  using Component::Component;
  float health = 100.f;
  // Templated on the class being registered, so Armoured can pass its own Reflector here; a
  // Reflector<Hull> parameter would not accept it.
  template <class T>
  static void Reflect(Reflector<T>& r) {
    r.Field("health", &Hull::health).Range(0, 100);
  }
};

class Armoured : public Hull {
 public:
  using Hull::Hull;
  int armour = 0;
  static void Reflect(Reflector<Armoured>& r) {
    // Brings in health together with its range: an Armoured with health 101 is refused.
    Hull::Reflect(r);
    r.Field("armour", &Armoured::armour);
  }
};

struct Slot {
  std::string label;
  Ref<Node> anchor;
  float weight = 1.f;
  std::vector<Ref<Node>> extra;
  static void Reflect(Reflector<Slot>& r) {
    r.Field("label", &Slot::label);
    r.Field("anchor", &Slot::anchor);
    r.Field("weight", &Slot::weight).Range(0, 10);
    r.Field("extra", &Slot::extra);
  }
};

// Holds settings of many kinds, so that one template can exercise them together. speed is the only
// required one, so a document meant to fail for another reason still has to give it.
class Everything : public Component {
 public:
  using Component::Component;
  bool flag = false;
  int count = 0;
  int64_t big = 0;
  float speed = 0.f;
  double precise = 0.0;
  std::string label;
  glm::vec2 v2{0.f};
  glm::vec3 v3{0.f};
  glm::vec4 v4{0.f};
  glm::quat rot{1.f, 0.f, 0.f, 0.f};
  Color tint;
  Color hex;
  Mode mode = Mode::Idle;
  Mode modeByNumber = Mode::Idle;
  std::vector<int> ints;
  std::vector<std::string> names;
  std::vector<bool> switches;
  Slot slot;
  std::vector<Slot> slots;
  Ref<Node> target;
  Ref<Marker> marker;
  Ref<Node> nothing = nullptr;
  AssetRef<WeaponData> weapon;
  TemplateRef bullet;
  float untouched = 7.f;

  static void Reflect(Reflector<Everything>& r) {
    r.Field("flag", &Everything::flag);
    r.Field("count", &Everything::count);
    r.Field("big", &Everything::big);
    r.Field("speed", &Everything::speed).Range(0, 500).Required();
    r.Field("precise", &Everything::precise);
    r.Field("label", &Everything::label);
    r.Field("v2", &Everything::v2);
    r.Field("v3", &Everything::v3);
    r.Field("v4", &Everything::v4);
    r.Field("rot", &Everything::rot);
    r.Field("tint", &Everything::tint);
    r.Field("hex", &Everything::hex);
    r.Field("mode", &Everything::mode);
    r.Field("modeByNumber", &Everything::modeByNumber);
    // On a list the range applies to each element, so [1, 2, 9] is faulted at index 2.
    r.Field("ints", &Everything::ints).Range(0, 5);
    r.Field("names", &Everything::names);
    r.Field("switches", &Everything::switches);
    r.Field("slot", &Everything::slot);
    r.Field("slots", &Everything::slots);
    r.Field("target", &Everything::target);
    r.Field("marker", &Everything::marker);
    r.Field("nothing", &Everything::nothing);
    r.Field("weapon", &Everything::weapon);
    r.Field("bullet", &Everything::bullet);
    r.Field("untouched", &Everything::untouched);
  }
};

std::vector<std::string>* g_journal = nullptr;

// Records its hooks, and whether its reference was already resolved when it woke up.
class Journaled : public Component {
 public:
  using Component::Component;
  std::string label;
  Ref<Node> peer;
  static void Reflect(Reflector<Journaled>& r) {
    r.Field("label", &Journaled::label);
    r.Field("peer", &Journaled::peer);
  }
  // The peer's name is added only if the reference is already set, so an entry such as
  // A.Awake(peer Deep) proves that references are resolved before waking; without a peer the entry
  // is a plain B.Awake.
  void Awake() override { Add(".Awake" + std::string(peer ? "(peer " + peer->Name() + ")" : "")); }
  void OnEnable() override { Add(".OnEnable"); }

 private:
  void Add(const std::string& s) {
    // The include test loads Journaled components without a journal, so null has to be accepted.
    if (g_journal) g_journal->push_back(label + s);
  }
};

float g_damageSeenAtDestroy = 0.f;

// Reads its asset while it is destroyed, which must happen while the asset still exists.
class Armed : public Component {
 public:
  using Component::Component;
  AssetRef<WeaponData> weapon;
  static void Reflect(Reflector<Armed>& r) { r.Field("weapon", &Armed::weapon).Required(); }
  // -1 marks a reference that is already gone. It cannot be mistaken for a damage read from a
  // document, whose range starts at 0.
  void OnDestroy() override { g_damageSeenAtDestroy = weapon ? weapon->damage : -1.f; }
};

// The quoted names are what documents write as type. This must run before a library reads
// anything, since a type that is not registered is reported as a fault.
void RegisterTestTypes(TypeRegistry& types) {
  types.RegisterComponent<Armed>("Armed");
  types.RegisterComponent<Everything>("Everything");
  types.RegisterComponent<Marker>("Marker");
  types.RegisterComponent<Armoured>("Armoured");
  types.RegisterComponent<Journaled>("Journaled");
  types.RegisterAsset<WeaponData>("WeaponData");
  types.RegisterAsset<PlaneData>("PlaneData");
}

bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.f - 1e-5f; }

// A content folder made for one test and removed after it.
class TempContent {
 public:
  TempContent() {
    static int serial = 0;
    // The process id keeps parallel test processes apart, and the serial keeps apart several
    // folders within one process.
    _dir = fs::temp_directory_path() /
           ("cg_content_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    // Process ids are reused, so a folder left by a run that ended early is cleared before use.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    // Documents refer to layers and tags by name; Water and Boss count as unknown further down
    // because they are not listed here.
    Write("project.json", R"({"layers": ["PlaneOuterLayer"], "tags": ["Enemy"]})");
  }
  ~TempContent() { fs::remove_all(_dir); }
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((_dir / relative).parent_path());
    std::ofstream(_dir / relative) << text;
  }
  const fs::path& Dir() const { return _dir; }
  std::string File(const std::string& relative) const { return (_dir / relative).string(); }

 private:
  fs::path _dir;
};

TEST(ContentRead, EveryKindOfSettingIsReadFromATemplate) {
  Runtime rt;
  RegisterTestTypes(rt.Types());
  ContentLibrary lib(rt, kTestContent);
  Node* t = lib.GetTemplate("Turret");
  ASSERT_NE(t, nullptr) << JoinMessages(lib.Errors());

  EXPECT_EQ(t->Name(), "Turret");
  EXPECT_EQ(t->Tag(), "Enemy");
  EXPECT_EQ(t->Layer(), rt.Layers().NameToLayer("PlaneOuterLayer"));
  // Rules out both sides of the line above agreeing on a failed lookup or on layer 0.
  EXPECT_GT(t->Layer(), 0);
  EXPECT_TRUE(t->IsDetached());
  EXPECT_FALSE(t->ActiveInHierarchy());
  EXPECT_EQ(t->LocalPosition(), glm::vec3(1, 2, 3));
  EXPECT_TRUE(Near(t->LocalRotation(), glm::angleAxis(glm::radians(90.f), kUp)));
  EXPECT_EQ(t->LocalScale(), glm::vec3(2.f));

  auto* e = t->GetComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->IsAwake());
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -7);
  // Too large for 32 bits, so a reader that went through a 32-bit integer would show here.
  EXPECT_EQ(e->big, 9000000000LL);
  EXPECT_FLOAT_EQ(e->speed, 12.5f);
  EXPECT_DOUBLE_EQ(e->precise, 0.125);
  EXPECT_EQ(e->label, "gun");
  EXPECT_EQ(e->v2, glm::vec2(1, 2));
  EXPECT_EQ(e->v3, glm::vec3(1, 2, 3));
  EXPECT_EQ(e->v4, glm::vec4(1, 2, 3, 4));
  EXPECT_TRUE(Near(e->rot, EulerToQuat({30, 45, 60})));
  // Z, then X, then Y: the same rotation composed by hand.
  const glm::quat byHand = glm::angleAxis(glm::radians(45.f), kUp) * glm::angleAxis(glm::radians(30.f), kRight) *
                           glm::angleAxis(glm::radians(60.f), kForward);
  EXPECT_TRUE(Near(e->rot, byHand));
  EXPECT_EQ(e->tint, Color(0.5f, 0.25f, 1.f, 0.5f));
  EXPECT_FLOAT_EQ(e->hex.r, 1.f);
  // The next test sees this colour written as #FF800040: FF is 255, 80 is 128 and 40 is 64, each
  // divided by 255.
  EXPECT_FLOAT_EQ(e->hex.g, 128.f / 255.f);
  EXPECT_FLOAT_EQ(e->hex.b, 0.f);
  EXPECT_FLOAT_EQ(e->hex.a, 64.f / 255.f);
  EXPECT_EQ(e->mode, Mode::Patrol);
  EXPECT_EQ(e->modeByNumber, Mode::Attack);
  EXPECT_EQ(e->ints, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(e->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e->switches, (std::vector<bool>{true, false, true}));
  EXPECT_FLOAT_EQ(e->untouched, 7.f);  // absent from the document: the C++ default stays

  Node* barrel = t->Find("Barrel");
  Node* muzzle = t->Find("Barrel/Muzzle");
  ASSERT_NE(barrel, nullptr);
  ASSERT_NE(muzzle, nullptr);
  EXPECT_FALSE(barrel->ActiveSelf());
  EXPECT_EQ(muzzle->LocalPosition(), glm::vec3(0, 0, 1.5f));

  // References, including a forward one (the muzzle comes later in the document), inside a
  // nested struct and inside a list of structs.
  EXPECT_EQ(e->target.Get(), muzzle);
  EXPECT_EQ(e->marker.Get(), barrel->GetComponent<Marker>());
  EXPECT_FALSE(e->nothing);
  EXPECT_EQ(e->slot.label, "main");
  EXPECT_EQ(e->slot.anchor.Get(), muzzle);
  ASSERT_EQ(e->slot.extra.size(), 2u);
  EXPECT_EQ(e->slot.extra[0].Get(), t);
  EXPECT_EQ(e->slot.extra[1].Get(), barrel);
  ASSERT_EQ(e->slots.size(), 2u);
  EXPECT_EQ(e->slots[0].anchor.Get(), barrel);
  EXPECT_FLOAT_EQ(e->slots[0].weight, 1.f);
  EXPECT_FALSE(e->slots[1].anchor);
  EXPECT_FLOAT_EQ(e->slots[1].weight, 3.f);

  // Assets and templates by name; the two weapons refer to each other.
  ASSERT_TRUE(e->weapon);
  EXPECT_EQ(e->weapon->Name(), "Minigun");
  EXPECT_FLOAT_EQ(e->weapon->damage, 2.5f);
  EXPECT_EQ(e->weapon->rounds, 100);
  ASSERT_TRUE(e->weapon->upgrade);
  EXPECT_EQ(e->weapon->upgrade->Name(), "Cannon");
  // Back to the first weapon itself, not to a second copy of it, so an asset has to be known
  // before the references inside it are followed.
  EXPECT_EQ(e->weapon->upgrade->upgrade.Get(), e->weapon.Get());
  EXPECT_EQ(e->bullet.Get(), lib.GetTemplate("Bullet"));
  EXPECT_EQ(e->weapon->projectile.Get(), lib.GetTemplate("Bullet"));
  // Assets are shared: a lookup by name gives the same object the settings point at.
  EXPECT_EQ(lib.GetAsset<WeaponData>("Minigun"), e->weapon.Get());

  auto* armoured = barrel->GetComponent<Armoured>();
  ASSERT_NE(armoured, nullptr);
  EXPECT_FLOAT_EQ(armoured->health, 50.f);
  EXPECT_EQ(armoured->armour, 3);
  EXPECT_FALSE(armoured->Enabled());
  EXPECT_EQ(barrel->GetComponent<Marker>()->id, 4);

  EXPECT_TRUE(lib.ValidateAll().empty()) << JoinMessages(lib.Errors());
}

TEST(ContentRead, WrittenSettingsReadBackTheSame) {
  Runtime rt;
  RegisterTestTypes(rt.Types());
  ContentLibrary lib(rt, kTestContent);
  Node* t = lib.GetTemplate("Turret");
  ASSERT_NE(t, nullptr);
  auto* e = t->GetComponent<Everything>();
  // The same description drives both directions, WriteObject here and ReadObject below, so a
  // setting left out of Reflect would escape this comparison.
  const ClassInfo& info = TypeInfoOf<Everything>();
  const Json written = info.WriteObject(e);
  // Node references are written as a path that starts with the root's name.
  EXPECT_EQ(written["target"], "Turret/Barrel/Muzzle");
  EXPECT_EQ(written["weapon"], "Minigun");
  EXPECT_EQ(written["hex"], "#FF800040");
  EXPECT_EQ(written["mode"], "Patrol");

  // Read the written form into a fresh component of the same tree; every setting must agree.
  auto* copy = t->AddComponent<Everything>();
  std::vector<ContentError> errors;
  ReadContext ctx(rt.Types(), &lib, "written", errors, true);
  info.ReadObject(copy, written, ctx, "Everything");
  // The paths in the written form begin at the root's name, so the same tree is given to resolve
  // them, and the copy's references must meet the very nodes the original has.
  Node* const roots[] = {t};
  // Has to follow ReadObject and come before the checks: until then node references are still
  // pending, and a path that leads nowhere has not been reported.
  ctx.ResolveDeferred(roots);
  ASSERT_TRUE(errors.empty()) << JoinMessages(errors);
  // Euler angles need not come back bit for bit; the rotation must.
  EXPECT_TRUE(Near(copy->rot, e->rot));
  // Writing the copy out again compares the settings as JSON in one step; rot is dropped from both
  // sides because it was compared as a rotation above.
  Json again = info.WriteObject(copy);
  Json expected = written;
  again.erase("rot");
  expected.erase("rot");
  EXPECT_EQ(again, expected);
  EXPECT_EQ(copy->target.Get(), e->target.Get());
  EXPECT_EQ(copy->slots[0].anchor.Get(), e->slots[0].anchor.Get());
}

TEST(ContentRead, SceneComponentsWakeInDocumentOrderWithReferencesResolved) {
  std::vector<std::string> journal;
  g_journal = &journal;
  {
    Runtime rt;
    RegisterTestTypes(rt.Types());
    ContentLibrary lib(rt, kTestContent);
    // The runtime finds the scene through the library built on it, so lib has to exist first.
    Scene* s = rt.LoadSceneNow("Arena", LoadMode::Single);
    ASSERT_NE(s, nullptr) << JoinMessages(lib.Errors());
    EXPECT_EQ(rt.ActiveScene(), s);
    ASSERT_EQ(s->Roots().size(), 2u);
    // One component wakes and is enabled before the next one wakes, and A and D already see their
    // peers.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake(peer Deep)", "A.OnEnable", "B.Awake", "B.OnEnable",
                                                 "C.Awake", "C.OnEnable", "D.Awake(peer Spawner)", "D.OnEnable"}));
    EXPECT_EQ(rt.LoadSceneNow("NoSuchScene", LoadMode::Additive), nullptr);
  }
  // Cleared after the runtime has ended, since the journal dies with this function.
  g_journal = nullptr;
}

// One bad document per row: the load fails, builds nothing, and the message names the file, the
// JSON pointer of the fault and the reason.
struct BadCase {
  const char* what;
  const char* document;
  // An empty pointer means the document as a whole, as for text that does not parse.
  const char* pointer;
  // Looked for inside the reported reason, so a row may quote just the part that matters.
  const char* reason;
};

TEST(ContentRead, FaultsNameTheFileAndTheJsonPointer) {
  // Rows that use Everything also give speed, since leaving out the required setting would be a
  // second fault. Counting in a pointer starts at 0: /children/2/components/0/speed is in the
  // first component of the third child.
  const BadCase cases[] = {
      {"unknown component type", R"({"name": "T", "components": [{"type": "Nope"}]})", "/components/0/type",
       "unknown component type 'Nope'"},
      {"unknown setting", R"({"name": "T", "components": [{"type": "Marker", "id": 1, "idd": 2}]})",
       "/components/0/idd", "unknown setting 'idd' of Marker (did you mean 'id'?)"},
      {"unknown setting in a nested struct",
       R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "slots": [{}, {"wieght": 2}]}]})",
       "/components/0/slots/1/wieght", "unknown setting 'wieght' of Slot"},
      {"dangling path", R"({"name": "T", "children": [{"name": "A"}, {"name": "B", "components": [{"type": "Everything", "speed": 1, "target": "T/A/Gone"}]}]})",
       "/children/1/components/0/target", "no node at path 'T/A/Gone'"},
      {"path into a list", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "slot": {"extra": ["T", "X"]}}]})",
       "/components/0/slot/extra/1", "no node at path 'X'"},
      {"component missing on the referenced node", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "marker": "T"}]})",
       "/components/0/marker", "node 'T' has no Marker component"},
      {"out of range", R"({"name": "T", "children": [{"name": "A"}, {"name": "B"}, {"name": "C", "components": [{"type": "Everything", "speed": 900}]}]})",
       "/children/2/components/0/speed", "900 is outside the range [0, 500]"},
      {"out of range in a list", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "ints": [1, 2, 9]}]})",
       "/components/0/ints/2", "9 is outside the range [0, 5]"},
      {"inherited range", R"({"name": "T", "components": [{"type": "Armoured", "health": 101}]})",
       "/components/0/health", "101 is outside the range [0, 100]"},
      {"missing required setting", R"({"name": "T", "children": [{"name": "A", "components": [{"type": "Marker"}]}]})",
       "/children/0/components/0/id", "missing required setting 'id' of Marker"},
      {"wrong kind of value", R"({"name": "T", "components": [{"type": "Everything", "speed": "fast"}]})",
       "/components/0/speed", "expected a number, got the string \"fast\""},
      {"fraction for an integer", R"({"name": "T", "components": [{"type": "Marker", "id": 1.5}]})", "/components/0/id",
       "expected a whole number"},
      {"unknown enum name", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "mode": "Sleep"}]})",
       "/components/0/mode", "is not a Mode (one of: Idle, Patrol, Attack)"},
      {"short vector", R"({"name": "T", "position": [1, 2]})", "/position", "expected a list of 3 numbers"},
      {"unknown layer", R"({"name": "T", "layer": "Water"})", "/layer", "unknown layer 'Water'"},
      {"unknown tag", R"({"name": "T", "children": [{"name": "A", "tag": "Boss"}]})", "/children/0/tag",
       "unknown tag 'Boss'"},
      {"unknown node key", R"({"name": "T", "colour": "red"})", "/colour", "unknown key 'colour' of a node"},
      {"missing name", R"({"children": [{"tag": "Enemy"}]})", "/name", "missing the node's name"},
      {"unknown asset", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "weapon": "Laser"}]})",
       "/components/0/weapon", "no asset named 'Laser'"},
      {"asset of another type", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "weapon": "Glider"}]})",
       "/components/0/weapon", "asset 'Glider' is a PlaneData, not a WeaponData"},
      {"unknown template", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "bullet": "Rocket"}]})",
       "/components/0/bullet", "no template named 'Rocket'"},
      {"bad colour", R"({"name": "T", "components": [{"type": "Everything", "speed": 1, "hex": "#12"}]})",
       "/components/0/hex", "expected a colour"},
      {"not JSON", R"({"name": "T",)", "", "parse error"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder, runtime and library for each row, so errors and loaded objects cannot carry
    // over.
    TempContent content;
    content.Write("templates/Bad.json", c.document);
    // Written for each row, but needed by the one that names Glider where a WeaponData is
    // expected.
    content.Write("assets/Glider.json", R"({"type": "PlaneData", "speed": 3})");
    Runtime rt;
    RegisterTestTypes(rt.Types());
    ContentLibrary lib(rt, content.Dir());
    // Taken after the library is built and before the load, so any difference is what the failed
    // load left.
    const size_t objectsBefore = rt.Objects().LiveCount();
    LogCapture log;
    EXPECT_EQ(lib.GetTemplate("Bad"), nullptr);
    EXPECT_EQ(rt.Objects().LiveCount(), objectsBefore) << "a bad document must leave nothing behind";
    const auto& errors = lib.Errors();
    ASSERT_FALSE(errors.empty());
    const std::string file = content.File("templates/Bad.json");
    bool found = false;
    for (const auto& e : errors) {
      if (e.file == file && e.path == c.pointer && e.reason.find(c.reason) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << JoinMessages(errors);
    // An empty pointer is logged as a slash, so for the text that does not parse the line reads
    // file, then slash, then reason.
    const std::string expectedPrefix = file + ": " + (*c.pointer ? c.pointer : "/") + ": ";
    EXPECT_TRUE(log.Contains(LogLevel::Error, expectedPrefix)) << "no log line starts with " << expectedPrefix;
  }
}

TEST(ContentRead, ValidateAllReportsEveryBadDocumentOnce) {
  TempContent content;
  content.Write("templates/Good.json", R"({"name": "Good", "components": [{"type": "Marker", "id": 1}]})");
  // Fails by itself for the lack of id, and also makes UsesBroken below fail, which gets an error
  // of its own at the setting that names this template.
  content.Write("templates/Broken.json", R"({"name": "Broken", "components": [{"type": "Marker"}]})");
  content.Write("templates/UsesBroken.json",
                R"({"name": "U", "components": [{"type": "Everything", "speed": 1, "bullet": "Broken"}]})");
  // Two assets of one name: b/Rifle is reported as the duplicate, and its damage is valid so that
  // the name is its only fault, while a/Rifle is faulted for its range.
  content.Write("assets/a/Rifle.json", R"({"type": "WeaponData", "damage": -1})");
  content.Write("assets/b/Rifle.json", R"({"type": "WeaponData", "damage": 1})");
  content.Write("assets/Mystery.json", R"({"type": "Treasure"})");
  // The node is valid and the music key is not, so this also shows that a scene with a fault
  // leaves no nodes behind.
  content.Write("scenes/Level.json", R"({"nodes": [{"name": "R", "components": [{"type": "Marker", "id": 2}]}], "music": 1})");
  Runtime rt;
  RegisterTestTypes(rt.Types());
  ContentLibrary lib(rt, content.Dir());
  // Good, which stays loaded, adds two to this count: its node and its Marker.
  const size_t objectsBefore = rt.Objects().LiveCount();
  const auto errors = lib.ValidateAll();

  // Counts matches instead of looking for one, because a document reached twice must still be
  // reported once: Broken is read by itself and through UsesBroken.
  auto count = [&](const std::string& rel, const std::string& path, const std::string& reason) {
    int n = 0;
    for (const auto& e : errors)
      if (e.file == content.File(rel) && e.path == path && e.reason.find(reason) != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(count("templates/Broken.json", "/components/0/id", "missing required setting"), 1);
  EXPECT_EQ(count("templates/UsesBroken.json", "/components/0/bullet", "template 'Broken' could not be loaded"), 1);
  EXPECT_EQ(count("assets/b/Rifle.json", "", "another asset is also named 'Rifle'"), 1);
  EXPECT_EQ(count("assets/a/Rifle.json", "/damage", "-1 is outside the range [0, 1000]"), 1);
  EXPECT_EQ(count("assets/Mystery.json", "/type", "unknown asset type 'Treasure'"), 1);
  EXPECT_EQ(count("scenes/Level.json", "/music", "unknown key 'music' of a scene"), 1);
  // One for each of the six counts above, so nothing else was reported.
  EXPECT_EQ(errors.size(), 6u) << JoinMessages(errors);
  EXPECT_NE(lib.GetTemplate("Good"), nullptr);
  // The good template stays loaded; the scratch scene tree is gone.
  EXPECT_EQ(rt.Objects().LiveCount(), objectsBefore + 2);
}

TEST(ContentRead, TemplatesAndAssetsThatReferToEachOtherAllLoad) {
  TempContent content;
  content.Write("templates/Ping.json", R"({"name": "Ping", "components": [{"type": "Everything", "speed": 1, "bullet": "Pong"}]})");
  content.Write("templates/Pong.json", R"({"name": "Pong", "components": [{"type": "Everything", "speed": 2, "bullet": "Ping"}]})");
  // A template whose data asset names the template itself, read while the template is read.
  content.Write("templates/Gunship.json", R"({"name": "Gunship", "components": [{"type": "Everything", "speed": 1, "weapon": "Blaster"}]})");
  content.Write("assets/Blaster.json", R"({"type": "WeaponData", "projectile": "Gunship"})");
  Runtime rt;
  RegisterTestTypes(rt.Types());
  ContentLibrary lib(rt, content.Dir());
  // Ping needs Pong and Pong needs Ping, so neither can be finished first. The checks below
  // compare pointers: a reference must hold the same node that GetTemplate returns, not a second
  // reading of the file.
  Node* ping = lib.GetTemplate("Ping");
  Node* pong = lib.GetTemplate("Pong");
  ASSERT_NE(ping, nullptr);
  ASSERT_NE(pong, nullptr);
  EXPECT_EQ(ping->GetComponent<Everything>()->bullet.Get(), pong);
  EXPECT_EQ(pong->GetComponent<Everything>()->bullet.Get(), ping);
  Node* gunship = lib.GetTemplate("Gunship");
  ASSERT_NE(gunship, nullptr);
  auto* blaster = gunship->GetComponent<Everything>()->weapon.Get();
  ASSERT_NE(blaster, nullptr);
  EXPECT_EQ(blaster->projectile.Get(), gunship);
  EXPECT_TRUE(lib.Errors().empty()) << JoinMessages(lib.Errors());
}

// Regression: a library declared after its runtime dies first; the scene objects that point at
// its assets must not outlive them.
TEST(ContentRead, DestroyingTheLibraryFirstTakesDownWhatPointsIntoIt) {
  TempContent content;
  content.Write("assets/Rifle.json", R"({"type": "WeaponData", "damage": 3})");
  content.Write("scenes/Range.json", R"({"nodes": [{"name": "Gunner", "components": [{"type": "Armed", "weapon": "Rifle"}]}]})");
  Runtime rt;
  RegisterTestTypes(rt.Types());
  // Held outside the block to see afterwards whether the node is still alive; a handle tests false
  // once its node is gone.
  Handle<Node> gunner;
  {
    ContentLibrary lib(rt, content.Dir());
    Scene* s = rt.LoadSceneNow("Range", LoadMode::Single);
    ASSERT_NE(s, nullptr) << JoinMessages(lib.Errors());
    gunner = s->Roots().front();
    // Three outcomes are told apart: 0 if OnDestroy never ran, -1 if the asset was gone by then, 3
    // if it could still be read.
    g_damageSeenAtDestroy = 0.f;
  }
  EXPECT_FALSE(gunner);
  EXPECT_FLOAT_EQ(g_damageSeenAtDestroy, 3.f);
  // The library has to take itself off the runtime, or the frame below could reach a dead one.
  EXPECT_EQ(rt.Content(), nullptr);
  rt.Frame(1.0 / 30);
  EXPECT_NE(rt.CreateNode("AfterwardsStillWorks"), nullptr);
}


// The included node takes its name, active flag and position from the scene and its children from
// the template. Paths inside Panel start at Panel even though that node is called Hud here; paths
// in the scene go through Hud.
TEST(ContentRead, AnIncludedTemplateIsReadInPlaceWithItsOwnPaths) {
  TempContent content;
  content.Write("templates/Panel.json", R"({"name": "Panel", "active": true, "children": [
      {"name": "Label"},
      {"name": "Bar", "components": [{"type": "Journaled", "label": "bar", "peer": "Panel/Label"}]}]})");
  content.Write("scenes/Screen.json", R"({"nodes": [{"name": "Canvas", "children": [
      {"name": "Hud", "include": "Panel", "active": false, "position": [1, 2, 3]},
      {"name": "Reader", "components": [{"type": "Journaled", "label": "reader", "peer": "Canvas/Hud/Bar"}]}]}]})");
  Runtime rt;
  RegisterTestTypes(rt.Types());
  ContentLibrary lib(rt, content.Dir());
  Scene* s = rt.LoadSceneNow("Screen", LoadMode::Single);
  ASSERT_NE(s, nullptr) << JoinMessages(lib.Errors());
  Node* hud = s->Roots()[0]->Find("Hud");
  ASSERT_NE(hud, nullptr);
  // Panel says active and the scene says not: the including document wins.
  EXPECT_FALSE(hud->ActiveSelf());
  EXPECT_EQ(hud->LocalPosition(), glm::vec3(1, 2, 3));
  Node* bar = hud->Find("Bar");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetComponent<Journaled>(), nullptr);
  // The path Panel/Label was resolved within this use of the template, to the Label under Hud.
  EXPECT_EQ(bar->GetComponent<Journaled>()->peer.Get(), hud->Find("Label"));
  EXPECT_EQ(s->Roots()[0]->Find("Reader")->GetComponent<Journaled>()->peer.Get(), bar);
  // The template itself stays a template: including it made no clone of the library's copy.
  ASSERT_NE(lib.GetTemplate("Panel"), nullptr);
  EXPECT_NE(lib.GetTemplate("Panel"), hud);
}

TEST(ContentRead, IncludeFaultsNameTheFileThatHasThem) {
  struct Case {
    const char* what;
    const char* panel;
    const char* screen;
    const char* file;  // "Panel" or "Screen"
    const char* pointer;
    const char* reason;
  };
  // The first two rows use the same pair of documents and look for the two errors it gives: one in
  // the template, where the fault is, and one in the scene, at the include.
  const Case cases[] = {
      {"fault inside the included template", R"({"name": "Panel", "components": [{"type": "Nope"}]})",
       R"({"nodes": [{"name": "Hud", "include": "Panel"}]})", "Panel", "/components/0/type", "unknown component type"},
      {"the including document is failed too", R"({"name": "Panel", "components": [{"type": "Nope"}]})",
       R"({"nodes": [{"name": "Hud", "include": "Panel"}]})", "Screen", "/nodes/0/include", "has faults"},
      {"unknown template", R"({"name": "Panel"})", R"({"nodes": [{"name": "Hud", "include": "Gone"}]})", "Screen",
       "/nodes/0/include", "no template named 'Gone'"},
      {"children beside an include", R"({"name": "Panel"})",
       R"({"nodes": [{"name": "Hud", "include": "Panel", "children": []}]})", "Screen", "/nodes/0/children",
       "takes its children from its template"},
      {"a template including itself", R"({"name": "Panel", "children": [{"name": "Again", "include": "Panel"}]})",
       R"({"nodes": [{"name": "Hud", "include": "Panel"}]})", "Panel", "/children/0/include", "includes itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempContent content;
    content.Write("templates/Panel.json", c.panel);
    content.Write("scenes/Screen.json", c.screen);
    Runtime rt;
    RegisterTestTypes(rt.Types());
    ContentLibrary lib(rt, content.Dir());
    LogCapture log;
    EXPECT_EQ(rt.LoadSceneNow("Screen", LoadMode::Single), nullptr);
    const std::string file =
        content.File(std::string(c.file) == "Panel" ? "templates/Panel.json" : "scenes/Screen.json");
    bool found = false;
    for (const auto& e : lib.Errors()) {
      if (e.file == file && e.path == c.pointer && e.reason.find(c.reason) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << JoinMessages(lib.Errors());
  }
}

}  // namespace
}  // namespace cg
