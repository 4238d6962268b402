// Line tables of blocks already parsed, kept during one block pass so that the blocks parsed after
// them hold their lines without growing a table anew.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace pevrana::markdown {

using TLineTable = std::vector<std::u16string_view>;

class TSpareLineTables {
 public:
  // An empty table, with room from an earlier block when one is spare.
  TLineTable Take() {
    if (FTables.empty()) return {};
    TLineTable table = std::move(FTables.back());
    FTables.pop_back();
    return table;
  }
  // Keeps Table for a later block.
  void Give(TLineTable table) {
    if (table.capacity() == 0 || FTables.size() >= MaxSpareTables) return;
    table.clear();
    FTables.push_back(std::move(table));
  }
  // Frees the kept tables (at the end of a block pass).
  void Clear() { FTables = {}; }

 private:
  // As many as the containers nested in one another can give back.
  static constexpr size_t MaxSpareTables = 64;
  std::vector<TLineTable> FTables;
};

}  // namespace pevrana::markdown
