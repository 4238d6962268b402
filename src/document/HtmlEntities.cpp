/*
 * Loads the built-in reference table into a converter's map; emplace leaves a name that is already
 * there unchanged.
 */
#include "document/HtmlEntities.h"

namespace pevrana {

namespace {

struct TEntity {
  const char16_t* Name;
  const char16_t* Value;
};

constexpr TEntity StandardEntities[] = {
#include "document/HtmlEntityTable.inc"
};

}  // namespace

void FillHtmlEntities(THtmlEntities& entities) {
  entities.reserve(2200);
  for (const auto& entity : StandardEntities) entities.emplace(entity.Name, entity.Value);
}

}  // namespace pevrana
