// The user-level style sheet that keeps a document's content in its place: whatever the document's
// own styles say, nothing of it is positioned over the page or the viewer's controls, stacked,
// moved by a transform, made transparent or invisible, or made to let clicks through to what lies
// beneath. The designs, the viewer's own elements and ordinary layout (alignment, colour, size,
// floats) are left as they are.
#pragma once

#include <string>
#include <string_view>

namespace pevrana {

// The sheet for a page whose viewer-made elements that need positioning (formulas set by the
// formula library) carry the attribute data-pevrana-own="OwnMark"; OwnMark is a random value that
// no document is shown (a saved page leaves the attribute out), so that a document cannot claim
// the mark for its own elements.
std::string DocumentBoundsSheet(std::string_view OwnMark);

}  // namespace pevrana
