#pragma once

namespace cg {

// Placeholder until the content format lands: the registry of reflected types.
class TypeRegistry {
 public:
  TypeRegistry() = default;
};

}  // namespace cg
