#pragma once
// GPU copies of the presentation model's meshes and textures (private to src/platform/sdl), keyed
// by the model objects' Id() and refreshed when their Version() changes. Copies are dropped once
// the model object is gone (weak pointers) or, for textures seen only through bare pointers, after
// a while unused. Every call needs the back end's GL context current on the calling thread.
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace cg::gl {

// The interleaved vertex of every mesh (attribute slots in GlShaders.h).
struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
};

struct MeshGpu {
  std::weak_ptr<const Mesh> owner;
  uint64_t version = 0;
  uint32_t vao = 0, vbo = 0, ibo = 0;
  std::vector<SubMesh> subMeshes;
  uint32_t triangles = 0;
  // Coarser copies for drawing the mesh small (MeshCache::Coarse), made on first use; null when
  // one would not save enough to be worth a draw of its own.
  static constexpr int kCoarseLevels = 2;
  std::unique_ptr<MeshGpu> coarse[kCoarseLevels];
  bool coarseMade[kCoarseLevels] = {};
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The GPU copy, uploaded when the mesh is new to the cache or its Version changed. Null for a
  // mesh without triangles.
  MeshGpu* Get(const std::shared_ptr<const Mesh>& mesh);
  // A coarser copy of `mesh` (whose full copy is `full`, from Get) for drawing it at most about
  // kCoarseRadius[level] pixels in radius: its vertices merged on a grid over its bounds. The full
  // copy when merging would not save a third of the triangles.
  static constexpr float kCoarseRadius[MeshGpu::kCoarseLevels] = {32.f, 12.f};
  const MeshGpu* Coarse(const Mesh& mesh, MeshGpu& full, int level);
  // Drops the copies of meshes that no longer exist.
  void Sweep();
  void Clear();
  size_t Size() const { return _meshes.size(); }
  uint64_t Uploads() const { return _uploads; }

  // The vertices as uploaded: missing normals become area-weighted ones, missing uvs (0, 0) and
  // missing colours white.
  static void BuildVertices(const Mesh& mesh, std::vector<MeshVertex>& out);
  // Merges the vertices that fall in one cell of a grid of `cells` a side over the mesh's bounds
  // (the cell's vertex is the average of its own) and drops the triangles that collapse.
  static void Cluster(const Mesh& mesh, int cells, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices,
                      std::vector<SubMesh>& subMeshes);

 private:
  static void Upload(MeshGpu& m, const std::vector<MeshVertex>& vertices, const uint32_t* indices, size_t indexCount);
  static void Release(MeshGpu& m);
  std::vector<uint32_t> _scratchIndices;
  std::unordered_map<uint64_t, MeshGpu> _meshes;
  std::vector<MeshVertex> _scratch;
  uint64_t _uploads = 0;
};

struct TextureGpu {
  std::weak_ptr<const Texture> owner;
  bool hasOwner = false;
  TextureKind kind = TextureKind::Texture2D;
  uint64_t version = 0;
  uint64_t lastUsed = 0;
  uint32_t texture = 0;  // what shaders sample; 0: nothing to show (drawn white)
  int width = 0, height = 0;
  // Render textures only.
  uint32_t fbo = 0, depth = 0;
  uint32_t msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  int samples = 1;
  int requestedSamples = 0, depthBits = -1, format = -1;  // the settings the target was made for
  bool hasDepth = false;
  bool mipmaps = false;
  // Every pixel has alpha 1 (a picture without transparency, or a render texture whose last
  // camera cleared to an opaque colour), so drawing it needs no blending.
  bool opaque = false;
};

class TextureCache {
 public:
  // Picture files of textures without pixels are looked for below contentDirectory.
  explicit TextureCache(std::filesystem::path contentDirectory);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Makes the built-in textures; call once the context exists.
  void Init();

  // The GL texture to sample for `texture` (null: white). `owner`, when known, lets the copy go
  // when the texture dies; without it the copy goes after a while unused. Cube maps are not drawn
  // (white).
  uint32_t Sample(const Texture* texture, const std::shared_ptr<const Texture>& owner, uint64_t frame);
  // The frame buffer of a render texture, made or resized to its current settings.
  TextureGpu& Target(const std::shared_ptr<RenderTexture>& texture, uint64_t frame);
  // After drawing into a target: resolves multisampling and builds mipmaps.
  void FinishTarget(TextureGpu& target);

  // The GPU copy of a texture, if it has one.
  const TextureGpu* Find(const Texture* texture) const;
  // Whether the texture's GPU copy is known to be opaque (false when unknown).
  bool IsOpaque(const Texture* texture) const;

  uint32_t White() const { return _white; }
  // A soft round spot: particles without a texture of their own.
  uint32_t Spot() const { return _spot; }

  // Drops copies whose texture is gone (or that were unused for long, when the owner is unknown).
  void Sweep(uint64_t frame);
  void Clear();
  size_t Size() const { return _textures.size(); }
  uint64_t Uploads() const { return _uploads; }

 private:
  TextureGpu& Entry(const Texture& texture, const std::shared_ptr<const Texture>& owner, uint64_t frame);
  void Upload(const Texture2D& texture, TextureGpu& entry);
  // Makes the frame buffer again when the size or format changed; a change of sampling only
  // (filter, wrap) keeps the picture.
  void RefreshTarget(const RenderTexture& texture, TextureGpu& entry);
  void SetupTarget(const RenderTexture& texture, TextureGpu& entry);
  static void Release(TextureGpu& entry);
  static void ApplySampling(const Texture& texture, bool mipmaps);

  std::filesystem::path _content;
  std::unordered_map<uint64_t, TextureGpu> _textures;
  std::set<std::string> _reportedFiles;
  uint32_t _white = 0, _spot = 0;
  uint64_t _uploads = 0;
};

}  // namespace cg::gl
