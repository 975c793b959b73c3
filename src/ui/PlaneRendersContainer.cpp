/*
 * Builds one picture studio per catalogue plane when the container starts, and answers lookups of
 * textures and studios by plane id. Start walks the DataManager's plane list, takes over a
 * matching studio from the static map shared by successive containers or instantiates the
 * template, then fills the instance map that the lookups read. Until Start has run, the lookups
 * find nothing.
 */
#include "ui/PlaneRendersContainer.h"

#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "progression/DataManager.h"
#include "progression/PlayerPlaneData.h"
#include "ui/RawImageCreator.h"

namespace cg {

namespace {
// Depth first, the node itself included.
Node* FirstNamedWith(Node& node, std::string_view part) {
  if (node.Name().find(part) != std::string::npos) return &node;
  for (Node* child : node.Children()) {
    if (Node* found = FirstNamedWith(*child, part)) return found;
  }
  return nullptr;
}
}  // namespace

void PlaneRendersContainer::Reflect(Reflector<PlaneRendersContainer>& r) {
  r.Field("RawCreatorPrefab", &PlaneRendersContainer::RawCreatorPrefab).Doc("the picture studio template");
  r.Field("planeScale", &PlaneRendersContainer::planeScale).Range(0.001f, 100.f).Doc("scale of the plane copies");
  r.Field("studioSpacing", &PlaneRendersContainer::studioSpacing).Doc("studio i stands at spacing * (i + 1) + offset");
  r.Field("studioOffset", &PlaneRendersContainer::studioOffset);
}

glm::vec3 PlaneRendersContainer::StudioPosition(int i) const {
  // The + 1 keeps studio 0 one spacing away from the offset: with the default settings studio 0
  // stands at (-50, -50, -300) and studio 1 at (-100, -100, -300).
  return studioSpacing * static_cast<float>(i + 1) + studioOffset;
}

std::shared_ptr<RenderTexture> PlaneRendersContainer::GetTexture(const std::string& id) const {
  auto it = _planeRenderers.find(id);
  if (it == _planeRenderers.end()) {
    Log::Error("PlaneRendersContainer: no picture of the plane '" + id + "'");
    return nullptr;
  }
  return it->second.texture;
}

RawImageCreator* PlaneRendersContainer::Studio(const std::string& id) const {
  auto it = _planeRenderers.find(id);
  // Unlike GetTexture this logs nothing, and it also answers null when the entry exists but its
  // studio is gone.
  return it == _planeRenderers.end() ? nullptr : it->second.studio.Get();
}

void PlaneRendersContainer::Start() {
  if (I() != this) return;  // a duplicate that is going away
  DataManager* data = DataManager::I();
  if (!data) {
    Log::Warning("PlaneRendersContainer: no DataManager in the scene; no plane pictures");
    return;
  }
  Runtime& rt = GetRuntime();
  for (size_t i = 0; i < data->AllPlanes.size(); ++i) {
    const PlayerPlaneData* plane = data->AllPlanes[i].Get();
    // A skipped plane still uses up its index, so the other studios keep their positions.
    if (!plane) continue;
    Node* model = plane->PlaneObject.Get();
    // A studio left by an earlier container (before a scene switch) that still shows this plane
    // is taken over as it is.
    if (auto it = _surviving.find(plane->IdName); it != _surviving.end()) {
      RawImageCreator* old = it->second.studio.Get();
      // elem and txtr are set only once a model copy has succeeded, so a studio whose build
      // failed, or whose plane now has another model, is rebuilt.
      if (old && old->elem == model && old->txtr) {
        _planeRenderers[plane->IdName] = {old->txtr, Handle<RawImageCreator>(old)};
        continue;
      }
      if (old) rt.Destroy(&old->GetNode());
      _surviving.erase(it);
    }
    Node* form = RawCreatorPrefab.Get();
    if (!form) {
      Log::Error("PlaneRendersContainer: no studio template (RawCreatorPrefab)");
      return;
    }
    Node* studioNode = Instantiate(form, StudioPosition(static_cast<int>(i)), glm::quat(1.f, 0.f, 0.f, 0.f));
    if (!studioNode) continue;
    studioNode->SetName("PlaneStudio_" + plane->IdName);
    RawImageCreator* studio = studioNode->GetComponent<RawImageCreator>();
    if (!studio) {
      Log::Error("PlaneRendersContainer: the studio template has no RawImageCreator");
      rt.Destroy(studioNode);
      return;
    }
    Node* copy = studio->CreateRenderTextureAndElement(model, planeScale);
    if (Node* place = FirstNamedWith(*studioNode, "Position")) {
      // The picture taken inside CreateRenderTextureAndElement predates this placement; the
      // studio's LateUpdate renders once more and picks it up.
      place->SetLocalPosition(plane->ShopPosition);
      if (Node* first = place->Child(0)) {
        first->SetLocalPosition(glm::vec3(0.f));
        first->SetLocalEulerAngles(plane->ShopRotation);
      }
    }
    (void)copy;
    // Without this the studio would go with its scene, and the handle kept in _surviving would
    // answer null to the next container.
    rt.DontDestroyOnLoad(studioNode);
    Entry entry{studio->txtr, Handle<RawImageCreator>(studio)};
    _planeRenderers[plane->IdName] = entry;
    _surviving[plane->IdName] = entry;
  }
}

}  // namespace cg
