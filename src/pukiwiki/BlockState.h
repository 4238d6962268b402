// The state of one run of the block parser: the lines, the line index and the current node.
#pragma once

#include <string_view>
#include <vector>

#include "pukiwiki/PukiwikiConverter.h"

namespace pevrana {

struct TPukiwikiConverter::TBlockState {
  TWikiNode& Parent;                        // the node being parsed; has no parent
  std::vector<std::u16string_view> Lines;   // views into Source
  size_t Index = 0;                         // the line being parsed
  TWikiNode* Current;                       // the node that the last line went into
  size_t NextCloseLine = 0;                 // cache of the first "}}" line at or after CloseSearchFrom
  size_t CloseSearchFrom = static_cast<size_t>(-1);
  // Takes each top-level block once the parser has moved past it; null while the blocks are kept.
  const TBlockSink* Sink = nullptr;

  explicit TBlockState(TWikiNode& parent) : Parent(parent), Current(&parent) {}
};

// The number of tree levels above Node.
inline int NodeDepth(const TWikiNode* node) {
  int depth = 0;
  for (node = node->ParentNode(); node; node = node->ParentNode()) ++depth;
  return depth;
}

}  // namespace pevrana
