// The compiled patterns of the Markdown block pass, shared by every converter instance.
#pragma once

#include "text/Pattern.h"

namespace pevrana::markdown {

// Headings, breaks, code and quotes.
const Pattern& AtxHeadingRegex();
const Pattern& EmptyAtxHeadingRegex();
const Pattern& SetextH1Regex();
const Pattern& SetextH2Regex();
// Matched by IsThematicBreak (LineMatchers.h); kept as its reference.
const Pattern& ThematicBreakRegex();
const Pattern& IndentedCodeRegex();
const Pattern& ShallowBlankRegex();
const Pattern& TrailingLineBreaksRegex();
const Pattern& FenceRegex();
// Matched by QuoteLineContent (LineMatchers.h) on the lines; kept as that matcher's reference.
const Pattern& BlockQuoteRegex();
const Pattern& EmptyQuoteLineRegex();

// Lists.
const Pattern& OrderedParagraphRegex();
const Pattern& LooseBulletStartRegex();
const Pattern& LooseOrderedStartRegex();
// Matched by the marker line matchers and TaskBox (LineMatchers.h); kept as their references.
const Pattern& BulletItemRegex();
const Pattern& BulletMarkerRegex();
const Pattern& EmptyBulletItemRegex();
const Pattern& BulletItemContentRegex();
const Pattern& OrderedItemRegex();
const Pattern& OrderedMarkerRegex();
const Pattern& EmptyOrderedItemRegex();
const Pattern& OrderedItemContentRegex();
const Pattern& TaskItemRegex();

// Tables.
const Pattern& TableRowRegex();
const Pattern& TableDelimiterRowRegex();
const Pattern& LeadingPipeRegex();
const Pattern& TrailingPipeRegex();
const Pattern& TableCellRegex();

// HTML blocks and definitions.
const Pattern& HtmlCommentStartRegex();
const Pattern& HtmlProcessingStartRegex();
const Pattern& HtmlDeclarationStartRegex();
const Pattern& HtmlCdataStartRegex();
const Pattern& HtmlTagStartRegex();
const Pattern& RawTextTagRegex();
const Pattern& TagRestRegex();
const Pattern& LinkDefinitionStartRegex();
const Pattern& FootnoteDefinitionStartRegex();
const Pattern& WhitespaceRunRegex();

}  // namespace pevrana::markdown
