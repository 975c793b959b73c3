/*
 * Turns the model's meshes and textures into GL buffers, textures and frame buffers, and keeps
 * them by object id so that a later draw can reuse them. A lookup compares the stored version with
 * the object's own and uploads again only when they differ. Meshes can also get coarser copies,
 * made on first request by merging the vertices that share a grid cell. A render texture is
 * fetched with Target, drawn into, then passed to FinishTarget before it is sampled. Sweep frees
 * entries whose owner has gone. All of this needs the GL context current on the calling thread,
 * destructors included.
 */
#include "platform/sdl/GlResources.h"

#include "platform/core/Log.h"

// Has to come before the GL headers: glext.h declares the functions themselves only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace cg::gl {

namespace {

// Textures known only through bare pointers are dropped after this many frames unused.
constexpr uint64_t kUnownedLifetimeFrames = 300;

}  // namespace

// ---- meshes ----------------------------------------------------------------------------------

void MeshCache::BuildVertices(const Mesh& mesh, std::vector<MeshVertex>& out) {
  const auto& pos = mesh.Positions();
  const auto& nrm = mesh.Normals();
  const auto& uvs = mesh.Uvs();
  const auto& col = mesh.Colors();
  const auto& idx = mesh.Indices();
  const size_t n = pos.size();
  out.resize(n);
  // Stays empty when the mesh brings its own normals, and the loop below is then skipped by its
  // condition. Otherwise each face adds its unnormalised cross product to its three corners, so
  // large faces weigh more in the smoothed normal than small ones.
  std::vector<glm::vec3> area(nrm.empty() ? n : 0, glm::vec3(0.f));
  for (size_t t = 0; nrm.empty() && t + 2 < idx.size(); t += 3) {
    const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
    const glm::vec3 face = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);  // length: twice the area
    area[a] += face;
    area[b] += face;
    area[c] += face;
  }
  for (size_t i = 0; i < n; ++i) {
    MeshVertex& v = out[i];
    v.position = pos[i];
    const glm::vec3 own = nrm.empty() ? area[i] : nrm[i];
    const float len = glm::length(own);
    // A vertex that no triangle uses, or whose faces cancel out, has a zero sum; it gets the up
    // direction instead of a division by zero.
    v.normal = len > 0.f ? own / len : glm::vec3(0.f, 1.f, 0.f);
    v.uv = uvs.empty() ? glm::vec2(0.f) : uvs[i];
    v.color = col.empty() ? glm::vec4(1.f) : col[i];
  }
}

MeshCache::~MeshCache() { Clear(); }

// Frees the coarse copies first, by calling itself on each, then the mesh's own objects. The names
// go back to zero because Upload takes a zero vao to mean that nothing has been created yet.
void MeshCache::Release(MeshGpu& m) {
  for (auto& c : m.coarse) {
    if (c) Release(*c);
    c.reset();
  }
  for (bool& made : m.coarseMade) made = false;
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m.vao = m.vbo = m.ibo = 0;
}

void MeshCache::Clear() {
  for (auto& [id, m] : _meshes) Release(m);
  _meshes.clear();
}

// The first call creates the objects and records the attribute layout in the vertex array; later
// calls only replace the contents. glBufferData gives the buffers new storage, so the vertex and
// index counts may change between calls.
void MeshCache::Upload(MeshGpu& m, const std::vector<MeshVertex>& vertices, const uint32_t* indices, size_t indexCount) {
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    const auto attrib = [](GLuint slot, GLint size, size_t offset) {
      glEnableVertexAttribArray(slot);
      glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, offsetof(MeshVertex, position));
    attrib(1, 3, offsetof(MeshVertex, normal));
    attrib(2, 2, offsetof(MeshVertex, uv));
    attrib(3, 4, offsetof(MeshVertex, color));
    // Slots 5..8 (the instance's matrix) are pointed at the frame's instance buffer per draw.
    for (GLuint s = 5; s <= 8; ++s) glVertexAttribDivisor(s, 1);
  } else {
    // A vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so the vertex
    // buffer has to be bound by hand here, while the index buffer comes back with the vertex
    // array.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), indices,
               GL_STATIC_DRAW);
  // Unbound so that a later index buffer binding elsewhere does not end up in this vertex array.
  glBindVertexArray(0);
  m.triangles = static_cast<uint32_t>(indexCount / 3);
}

// Null means there is nothing to draw: no mesh, no indices or no vertices. Otherwise the entry is
// brought up to the mesh's version and returned. It belongs to the cache, and Sweep removes it
// once the mesh has expired, so callers should ask again rather than keep the pointer.
MeshGpu* MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
  if (!mesh || mesh->Indices().empty() || mesh->VertexCount() == 0) return nullptr;
  MeshGpu& m = _meshes[mesh->Id()];
  if (m.vao && m.version == mesh->Version()) return &m;
  // A changed mesh needs new coarse copies too.
  for (auto& c : m.coarse) {
    if (c) Release(*c);
    c.reset();
  }
  // Without this reset, Coarse would believe it had already tried these levels and would not build
  // them for the new shape.
  for (bool& made : m.coarseMade) made = false;
  BuildVertices(*mesh, _scratch);
  Upload(m, _scratch, mesh->Indices().data(), mesh->Indices().size());
  m.owner = mesh;
  m.version = mesh->Version();
  m.subMeshes = mesh->SubMeshes();
  ++_uploads;
  return &m;
}

// Simplifies by laying a grid of cells x cells x cells over the bounds and merging all vertices of
// a cell into one. Triangles whose corners fall into fewer than three different cells disappear.
// The outputs are cleared first, so scratch vectors can be passed in.
void MeshCache::Cluster(const Mesh& mesh, int cells, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices,
                        std::vector<SubMesh>& subMeshes) {
  std::vector<MeshVertex> full;
  BuildVertices(mesh, full);
  const Bounds& b = mesh.LocalBounds();
  // The small minimum keeps a flat mesh, whose size is zero along one axis, from dividing by zero
  // in cellOf.
  const glm::vec3 lo = b.Min(), size = glm::max(b.Size(), glm::vec3(1e-6f));
  const auto cellOf = [&](const glm::vec3& p) {
    // With 6 cells, a point halfway along an axis gives 3. A point on the far face gives 6 and is
    // clamped to 5, the last cell.
    const glm::ivec3 c = glm::clamp(glm::ivec3(glm::floor((p - lo) / size * static_cast<float>(cells))), glm::ivec3(0),
                                    glm::ivec3(cells - 1));
    // One number per cell: with 6 cells, (1, 2, 3) becomes (3 * 6 + 2) * 6 + 1 = 121.
    return static_cast<uint32_t>((c.z * cells + c.y) * cells + c.x);
  };
  std::unordered_map<uint32_t, uint32_t> cellVertex;
  std::vector<uint32_t> remap(full.size());
  std::vector<float> weight;
  vertices.clear();
  for (size_t i = 0; i < full.size(); ++i) {
    // The value offered is the index the next pushed vertex will get; it is stored only if the
    // cell is new, otherwise the existing index is kept.
    auto [it, added] = cellVertex.try_emplace(cellOf(full[i].position), static_cast<uint32_t>(vertices.size()));
    if (added) {
      vertices.push_back(full[i]);
      weight.push_back(1.f);
    } else {
      MeshVertex& v = vertices[it->second];
      // Running mean, with w already counting this vertex. Values 2, 4 and 9 give 2, then 2 + 2 /
      // 2 = 3, then 3 + 6 / 3 = 5. Normals are only summed here and brought to unit length after
      // the loop.
      const float w = weight[it->second] += 1.f;
      v.position += (full[i].position - v.position) / w;
      v.normal += full[i].normal;
      v.uv += (full[i].uv - v.uv) / w;
      v.color += (full[i].color - v.color) / w;
    }
    remap[i] = it->second;
  }
  for (MeshVertex& v : vertices) {
    const float len = glm::length(v.normal);
    v.normal = len > 1e-6f ? v.normal / len : glm::vec3(0.f, 1.f, 0.f);
  }
  const auto& src = mesh.Indices();
  indices.clear();
  subMeshes.clear();
  for (const SubMesh& s : mesh.SubMeshes()) {
    SubMesh out{static_cast<uint32_t>(indices.size()), 0};
    // Stops at the last whole triangle and at the end of the index list: a sub-mesh of 7 indices
    // starting at 0 yields triangles at 0 and 3, and the seventh index is ignored.
    for (uint32_t t = s.indexStart; t + 2 < s.indexStart + s.indexCount && t + 2 < src.size(); t += 3) {
      const uint32_t a = remap[src[t]], c = remap[src[t + 1]], d = remap[src[t + 2]];
      // Two corners in the same cell leave a line or a point, which covers no pixels.
      if (a == c || c == d || a == d) continue;
      indices.insert(indices.end(), {a, c, d});
    }
    out.indexCount = static_cast<uint32_t>(indices.size()) - out.indexStart;
    // Added even when all its triangles collapsed, so that a sub-mesh's position in the list stays
    // the same as in the full mesh.
    subMeshes.push_back(out);
  }
}

// Gives the coarsest copy available at or below the requested level, building it on demand. A
// level out of range returns the full mesh.
const MeshGpu* MeshCache::Coarse(const Mesh& mesh, MeshGpu& full, int level) {
  if (level < 0 || level >= MeshGpu::kCoarseLevels) return &full;
  if (!full.coarseMade[level]) {
    // Marked before the attempt, so that a level found not worth keeping is not clustered again on
    // each call; Get clears the mark when the mesh changes.
    full.coarseMade[level] = true;
    constexpr int kCells[MeshGpu::kCoarseLevels] = {6, 3};
    std::vector<MeshVertex> vertices;
    std::vector<SubMesh> subMeshes;
    Cluster(mesh, kCells[level], vertices, _scratchIndices, subMeshes);
    // Not worth a mesh of its own unless it saves a third of the triangles; a mesh that collapses
    // altogether keeps its full form, so that nothing vanishes.
    const size_t triangles = _scratchIndices.size() / 3;
    // Integer form of "at most two thirds": for a full mesh of 90 triangles, 60 passes (180 <=
    // 180) and 61 does not (183 > 180).
    if (triangles > 0 && triangles * 3 <= static_cast<size_t>(full.triangles) * 2) {
      auto c = std::make_unique<MeshGpu>();
      Upload(*c, vertices, _scratchIndices.data(), _scratchIndices.size());
      c->subMeshes = std::move(subMeshes);
      c->version = full.version;
      full.coarse[level] = std::move(c);
      ++_uploads;
    }
  }
  if (full.coarse[level]) return full.coarse[level].get();
  // A level without a copy falls back to the next finer one, which may be built now, and level 0
  // falls back to the full mesh.
  return level > 0 ? Coarse(mesh, full, level - 1) : &full;
}

// Frees meshes that the model no longer holds. The cache does not keep them alive itself; owner
// only tells whether they still exist.
void MeshCache::Sweep() {
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (it->second.owner.expired()) {
      Release(it->second);
      it = _meshes.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- textures --------------------------------------------------------------------------------

TextureCache::TextureCache(std::filesystem::path contentDirectory) : _content(std::move(contentDirectory)) {}

TextureCache::~TextureCache() {
  Clear();
  // The two built-in textures are not entries of _textures, so Clear leaves them alone and they
  // stay usable after it.
  if (_white) glDeleteTextures(1, &_white);
  if (_spot) glDeleteTextures(1, &_spot);
}

// Has to run before Sample, which returns _white for whatever has no picture of its own.
void TextureCache::Init() {
  const auto make = [](int size, const std::vector<uint8_t>& rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's default minifying filter expects mipmap levels; none are made here, and the 64 pixel
    // spot would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  };
  _white = make(1, {255, 255, 255, 255});
  constexpr int kSpot = 64;
  std::vector<uint8_t> spot(kSpot * kSpot * 4);
  for (int y = 0; y < kSpot; ++y) {
    for (int x = 0; x < kSpot; ++x) {
      // Pixel centres mapped to -1..1: column 0 gives -0.984 and column 63 gives 0.984, so the
      // spot is symmetric.
      const float dx = (static_cast<float>(x) + 0.5f) / kSpot * 2.f - 1.f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSpot * 2.f - 1.f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.f - r, 0.f, 1.f);
      uint8_t* p = &spot[static_cast<size_t>((y * kSpot + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      // Smoothstep of the distance from the rim: a = 0.5 gives 0.25 * 2 * 255 = 127.5, rounded to
      // 128. The corners lie beyond radius 1, where a is clamped to 0, so they are fully
      // transparent.
      p[3] = static_cast<uint8_t>(std::lround(a * a * (3.f - 2.f * a) * 255.f));
    }
  }
  _spot = make(kSpot, spot);
}

void TextureCache::Release(TextureGpu& e) {
  if (e.texture) glDeleteTextures(1, &e.texture);
  if (e.fbo) glDeleteFramebuffers(1, &e.fbo);
  if (e.depth) glDeleteRenderbuffers(1, &e.depth);
  if (e.msaaFbo) glDeleteFramebuffers(1, &e.msaaFbo);
  if (e.msaaColor) glDeleteRenderbuffers(1, &e.msaaColor);
  if (e.msaaDepth) glDeleteRenderbuffers(1, &e.msaaDepth);
  e.texture = e.fbo = e.depth = e.msaaFbo = e.msaaColor = e.msaaDepth = 0;
}

void TextureCache::Clear() {
  for (auto& [id, e] : _textures) Release(e);
  _textures.clear();
}

// Acts on whichever texture is bound to GL_TEXTURE_2D, so the caller binds first. Pass mipmaps as
// true only when the lower levels exist: a mipmap filter on a texture without them makes it
// incomplete.
void TextureCache::ApplySampling(const Texture& t, bool mipmaps) {
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  switch (t.Filter()) {
    case FilterMode::Point: minFilter = magFilter = GL_NEAREST; break;
    case FilterMode::Bilinear: minFilter = mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
    case FilterMode::Trilinear: minFilter = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
  }
  const GLint wrap = t.Wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Finds or creates the entry and marks it as used in this frame. The first owner given is kept,
// and from then on Sweep goes by that owner instead of by the frames unused.
TextureGpu& TextureCache::Entry(const Texture& t, const std::shared_ptr<const Texture>& owner, uint64_t frame) {
  TextureGpu& e = _textures[t.Id()];
  if (owner && !e.hasOwner) {
    e.owner = owner;
    e.hasOwner = true;
  }
  e.kind = t.Kind();
  e.lastUsed = frame;
  return e;
}

// Takes the pixels from the texture itself or else from a picture file. With neither, the entry
// ends up with texture 0, which Sample turns into white.
void TextureCache::Upload(const Texture2D& t, TextureGpu& e) {
  std::vector<uint8_t> loaded;
  const uint8_t* pixels = nullptr;
  int w = t.Width(), h = t.Height();
  if (t.HasPixels()) {
    pixels = t.Pixels().data();
  } else if (!t.name.empty()) {
    // A picture named by content: the file below the content folder, as named or as a PNG.
    std::filesystem::path file = _content / t.name;
    if (!std::filesystem::exists(file) && file.extension().empty()) file += ".png";
    int n = 0;
    stbi_set_flip_vertically_on_load_thread(1);  // the model's rows run from the bottom up
    if (stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4)) {
      // Four channels were requested, so the data is w * h * 4 bytes whatever the file holds; n
      // only reports the file's own count.
      loaded.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      stbi_image_free(data);
      pixels = loaded.data();
    } else if (_reportedFiles.insert(t.name).second) {
      // The insertion succeeds only the first time for a name, so a missing file is logged once.
      Log::Errorf("texture '{}': {} cannot be read ({}); it is drawn white until the file is fixed", t.name,
                  file.string(), stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
    }
  }
  if (!pixels) {
    if (e.texture) glDeleteTextures(1, &e.texture);
    e.texture = 0;
    return;
  }
  if (!e.texture) glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  e.mipmaps = t.Filter() == FilterMode::Trilinear;
  if (e.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  ApplySampling(t, e.mipmaps);
  e.width = w;
  e.height = h;
  e.opaque = true;
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  // Looks at every fourth byte, the alpha, and stops at the first one below 255.
  for (size_t i = 3; i < bytes && e.opaque; i += 4) e.opaque = pixels[i] == 255;
  ++_uploads;
}

// Only looks: it neither creates an entry nor marks one as used, so it does not keep a texture
// from being swept.
const TextureGpu* TextureCache::Find(const Texture* t) const {
  if (!t) return nullptr;
  const auto it = _textures.find(t->Id());
  return it == _textures.end() ? nullptr : &it->second;
}

// No texture counts as opaque because it is drawn with the white one. A texture not uploaded yet
// counts as not opaque, so Sample has to come first for a useful answer; render textures are not
// opaque either.
bool TextureCache::IsOpaque(const Texture* t) const {
  if (!t) return true;
  const auto it = _textures.find(t->Id());
  return it != _textures.end() && it->second.texture && it->second.opaque;
}

// Brings the texture up to date and returns a GL name to bind, white when there is no picture. An
// upload leaves another texture bound on the active unit, and setting up a render texture also
// leaves frame buffer 0 bound, so bind what a draw needs after this call.
uint32_t TextureCache::Sample(const Texture* t, const std::shared_ptr<const Texture>& owner, uint64_t frame) {
  if (!t || t->Kind() == TextureKind::Cube) return _white;
  TextureGpu& e = Entry(*t, owner, frame);
  if (t->Kind() == TextureKind::Render) {
    // Sampled before it was ever drawn into, it is made now, cleared to transparent black.
    if (e.version != t->Version()) RefreshTarget(static_cast<const RenderTexture&>(*t), e);
    return e.texture ? e.texture : _white;
  }
  if (e.version != t->Version()) {
    // Stored before the upload, so that a picture that cannot be read is not tried again on each
    // call, only when the version changes.
    e.version = t->Version();
    Upload(static_cast<const Texture2D&>(*t), e);
  }
  return e.texture ? e.texture : _white;
}

// A new version may mean no more than a changed filter or wrap mode. If size, samples, depth,
// format and mipmaps are as before, the storage and the picture in it are kept and only the
// sampling is set again.
void TextureCache::RefreshTarget(const RenderTexture& rt, TextureGpu& e) {
  const bool same = e.fbo && e.width == rt.Width() && e.height == rt.Height() &&
                    e.requestedSamples == rt.AntiAliasing() && e.depthBits == rt.DepthBits() &&
                    e.format == static_cast<int>(rt.Format()) && e.mipmaps == rt.UseMipMap();
  if (!same) return SetupTarget(rt, e);
  e.version = rt.Version();
  glBindTexture(GL_TEXTURE_2D, e.texture);
  ApplySampling(rt, e.mipmaps && rt.Format() != RenderTextureFormat::Depth);
}

// Builds everything from nothing, so the previous picture is lost. The colour or depth picture is
// a texture that can be sampled; with antialiasing, a second, multisampled frame buffer is added
// for drawing.
void TextureCache::SetupTarget(const RenderTexture& rt, TextureGpu& e) {
  Release(e);
  e.version = rt.Version();
  // Kept apart from samples, which may drop to 1 below. RefreshTarget compares the request, so an
  // unavailable sample count does not cause a rebuild at each new version.
  e.requestedSamples = rt.AntiAliasing();
  e.depthBits = rt.DepthBits();
  e.format = static_cast<int>(rt.Format());
  e.width = rt.Width();
  e.height = rt.Height();
  e.samples = std::max(1, rt.AntiAliasing());
  e.mipmaps = rt.UseMipMap();
  e.hasDepth = rt.DepthBits() > 0 || rt.Format() == RenderTextureFormat::Depth;
  e.opaque = false;
  const bool depthOnly = rt.Format() == RenderTextureFormat::Depth;
  glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  if (depthOnly) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, e.width, e.height, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
  } else {
    const bool half = rt.Format() == RenderTextureFormat::ARGBHalf;
    if (half) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, e.width, e.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
  }
  // Creates the lower levels, still without a picture, so that the mipmap filter set next finds a
  // complete texture. FinishTarget fills them after drawing.
  if (e.mipmaps && !depthOnly) glGenerateMipmap(GL_TEXTURE_2D);
  ApplySampling(rt, e.mipmaps && !depthOnly);
  glGenFramebuffers(1, &e.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
  if (depthOnly) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, e.texture, 0);
    // There is no colour attachment, and GL 3.3 counts the frame buffer as incomplete while a draw
    // or read buffer names one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  } else {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
    if (e.hasDepth) {
      // Stencil always comes with depth: the outline effect needs it.
      glGenRenderbuffers(1, &e.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, e.width, e.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.depth);
    }
  }
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Errorf("render texture '{}' ({}x{}): the frame buffer is incomplete (0x{:x}); nothing is drawn into it",
                rt.name, e.width, e.height, static_cast<unsigned>(status));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Leaves all names at zero, so Sample gives white. The version is already stored, so the next
    // attempt waits for a new one.
    Release(e);
    return;
  }
  // New storage has undefined contents; clearing makes a target that is sampled before its first
  // drawing transparent black.
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT | (e.hasDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
  if (e.samples > 1 && !depthOnly) {
    glGenFramebuffers(1, &e.msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, e.msaaFbo);
    glGenRenderbuffers(1, &e.msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, e.msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, e.samples, GL_RGBA8, e.width, e.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, e.msaaColor);
    if (e.hasDepth) {
      glGenRenderbuffers(1, &e.msaaDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, e.msaaDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, e.samples, GL_DEPTH24_STENCIL8, e.width, e.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.msaaDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warningf("render texture '{}': {} samples are not available; drawn without antialiasing", rt.name,
                    e.samples);
      // Only the multisampled part is given up; the plain frame buffer made above remains and is
      // drawn into directly.
      glDeleteFramebuffers(1, &e.msaaFbo);
      glDeleteRenderbuffers(1, &e.msaaColor);
      if (e.msaaDepth) glDeleteRenderbuffers(1, &e.msaaDepth);
      e.msaaFbo = e.msaaColor = e.msaaDepth = 0;
      e.samples = 1;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++_uploads;
}

// Call before drawing into a render texture. When the setup failed, fbo is 0, which to GL is the
// window's own frame buffer, so check it before binding.
TextureGpu& TextureCache::Target(const std::shared_ptr<RenderTexture>& rt, uint64_t frame) {
  TextureGpu& e = Entry(*rt, rt, frame);
  if (e.version != rt->Version()) RefreshTarget(*rt, e);
  return e;
}

// Call after drawing and before sampling. Multisampled drawing reaches the texture only through
// this copy; just the colour is copied, not depth or stencil.
void TextureCache::FinishTarget(TextureGpu& e) {
  if (e.msaaFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, e.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, e.fbo);
    glBlitFramebuffer(0, 0, e.width, e.height, 0, 0, e.width, e.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Has to follow the copy above, because the lower levels are computed from the finished top
  // level.
  if (e.mipmaps && e.texture) {
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

// An owned texture goes once its owner has expired. Without an owner the cache cannot tell whether
// it still exists, so it goes by disuse: last used in frame 100, it is kept at frame 400 and
// dropped at 401. The subtraction is unsigned, so frame must not be smaller than one passed
// earlier.
void TextureCache::Sweep(uint64_t frame) {
  for (auto it = _textures.begin(); it != _textures.end();) {
    TextureGpu& e = it->second;
    const bool gone = e.hasOwner ? e.owner.expired() : frame - e.lastUsed > kUnownedLifetimeFrames;
    if (gone) {
      Release(e);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace cg::gl
