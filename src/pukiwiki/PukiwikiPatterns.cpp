/*
 * Defines the shared expressions with their flags. Callers read the groups by number, so a group
 * added to a pattern must not shift those after it.
 */
#include "pukiwiki/PukiwikiPatterns.h"

namespace pevrana::pukiwiki {

// For "#ls(a,b)" group 1 is "ls" and group 5 is "a,b".
PEVRANA_PATTERN(PluginLineRegex, uR"(^#([a-zA-Z0-9_]+)(({{.*)|(\((.*)\).*))?$)")

PEVRANA_PATTERN(MultilineStartRegex, uR"({{\s*$)")

PEVRANA_PATTERN(CellDecorationRegex, uR"(^(LEFT|CENTER|RIGHT|COLOR\(#?[A-Za-z0-9]+\)|BGCOLOR\(#?[A-Za-z0-9]+\)|SIZE\([0-9]+\)|BOLD):(.*)$)")

PEVRANA_PATTERN(DecimalReferenceRegex, uR"(^&#([0-9]{1,7});$)")

PEVRANA_PATTERN(LowerHexReferenceRegex, uR"(^&#x([0-9a-f]{1,6});$)")

PEVRANA_PATTERN(ImageExtensionRegex, uR"((\.gif|\.jpg|\.jpeg|\.png)$)", Pattern::CaseInsensitive)

PEVRANA_PATTERN(PipeTableRowRegex, uR"(^\|.+\|[cCfFhH]?$)")

PEVRANA_PATTERN(AlignmentLineRegex, uR"(^(LEFT|CENTER|RIGHT):(.*)$)")

PEVRANA_PATTERN(LinkUrlRegex, uR"(^https?://[\w!?/+\-_~=;.,*&@#$%()']+)", Pattern::CaseInsensitive)

}  // namespace pevrana::pukiwiki
