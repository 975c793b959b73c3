#pragma once
// Layout rebuilds. The interface rebuilds every layout of every canvas at each refresh (the input
// hook and the draw), so layouts follow their content without being told; RebuildImmediate is for
// code that needs the result within the same frame (measuring a label right after setting it).
namespace cg {

class Node;

class UiLayout {
 public:
  // Lays out the tree under `root` (root included) now: widths first (content-size fitters, then
  // layout groups, parents before children), then heights the same way. Nodes inactive in the
  // hierarchy are skipped.
  static void RebuildImmediate(Node& root);
};

}  // namespace cg
