#pragma once
// Renders every plane of the catalogue once, each in a studio of its own, and hands the pictures
// out by plane id (the upgrade button, the skin tab). The studios survive scene loads; a container
// that starts after a scene switch takes over the studios that are still alive instead of building
// a second set, so switching scenes costs no new studios.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>

namespace cg {

class RawImageCreator;
class RenderTexture;

class PlaneRendersContainer final : public SingletonMono<PlaneRendersContainer> {
 public:
  using SingletonMono::SingletonMono;

  TemplateRef RawCreatorPrefab;   // the studio template
  float planeScale = 1.055951f;   // scale of the plane copies in their studios
  glm::vec3 studioSpacing{-50.f, -50.f, 0.f};  // studio i stands at spacing * (i + 1) + studioOffset
  glm::vec3 studioOffset{0.f, 0.f, -300.f};

  // The picture of the plane with that IdName. An id without a picture is the caller's error: it is
  // logged and answers null.
  std::shared_ptr<RenderTexture> GetTexture(const std::string& id) const;
  bool HasTexture(const std::string& id) const { return _planeRenderers.count(id) != 0; }
  size_t Count() const { return _planeRenderers.size(); }
  // The studio of a plane; null when it has none.
  RawImageCreator* Studio(const std::string& id) const;
  // Where studio i stands.
  glm::vec3 StudioPosition(int i) const;

  void Start() override;

  static void Reflect(Reflector<PlaneRendersContainer>& r);

 private:
  struct Entry {
    std::shared_ptr<RenderTexture> texture;
    Handle<RawImageCreator> studio;
  };
  std::map<std::string, Entry> _planeRenderers;
  // Studios that outlive their container (they survive scene loads), by plane id, for the next
  // container. Handles answer null once a studio is gone or in another runtime.
  static inline std::map<std::string, Entry> _surviving;
};

}  // namespace cg
