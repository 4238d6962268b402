#include "pukiwiki/PukiwikiPatterns.h"

namespace pevrana::pukiwiki {

const Pattern& PluginLineRegex() {
  static const Pattern p(uR"(^#([a-zA-Z0-9_]+)(({{.*)|(\((.*)\).*))?$)");
  return p;
}

const Pattern& MultilineStartRegex() {
  static const Pattern p(uR"({{\s*$)");
  return p;
}

const Pattern& CellDecorationRegex() {
  static const Pattern p(
      uR"(^(LEFT|CENTER|RIGHT|COLOR\(#?[A-Za-z0-9]+\)|BGCOLOR\(#?[A-Za-z0-9]+\)|SIZE\([0-9]+\)|BOLD):(.*)$)");
  return p;
}

const Pattern& DecimalReferenceRegex() {
  static const Pattern p(uR"(^&#([0-9]{1,7});$)");
  return p;
}

const Pattern& LowerHexReferenceRegex() {
  static const Pattern p(uR"(^&#x([0-9a-f]{1,6});$)");
  return p;
}

const Pattern& ImageExtensionRegex() {
  static const Pattern p(uR"((\.gif|\.jpg|\.jpeg|\.png)$)", Pattern::CaseInsensitive);
  return p;
}

const Pattern& PipeTableRowRegex() {
  static const Pattern p(uR"(^\|.+\|[cCfFhH]?$)");
  return p;
}

const Pattern& AlignmentLineRegex() {
  static const Pattern p(uR"(^(LEFT|CENTER|RIGHT):(.*)$)");
  return p;
}

const Pattern& LinkUrlRegex() {
  static const Pattern p(uR"(^https?://[\w!?/+\-_~=;.,*&@#$%()']+)", Pattern::CaseInsensitive);
  return p;
}

}  // namespace pevrana::pukiwiki
