#include "document/Header.h"

#include "text/Utf.h"

namespace pevrana {

namespace {

// Characters an identifier may not contain: controls, space and the ASCII punctuation other
// than the hyphen-minus and the low line ([\x00-\x2c./\x3a-\x40\x5b-\x5e`\x7b-\x7e]).
bool IsInvalidIdChar(char16_t ch) {
  return ch <= u',' || ch == u'.' || ch == u'/' || (ch >= u':' && ch <= u'@') || (ch >= u'[' && ch <= u'^') ||
         ch == u'`' || (ch >= u'{' && ch <= u'~');
}

}  // namespace

std::u16string THeader::IdentifierOf(std::u16string_view caption) {
  std::u16string identifier;
  identifier.reserve(caption.size());
  for (const char16_t ch : caption) {
    if (ch == u' ')
      identifier += u'-';
    else if (!IsInvalidIdChar(ch))
      identifier += ch;
  }
  return identifier;
}

THeaderItem& THeader::Add(std::unique_ptr<THeaderItem> headerItem, TExpansionBudget* suffixes) {
  std::u16string start = IdentifierOf(headerItem->Caption);
  // Identifiers once given stay taken until Clear, so the search resumes where the previous one
  // for the same start ended instead of walking the whole chain again.
  TSuffixChain& chain = FChains[start];
  const bool repeat = chain.Given;
  std::u16string candidate = repeat ? chain.Candidate : start;
  int n = chain.Counter;
  // The candidate a chain ended with is its own last identifier, taken for sure.
  for (bool taken = repeat; taken || FIds.contains(candidate); taken = false) {
    ++n;
    std::u16string suffix = u"-" + IntToText(n);
    // Suffixes accumulate on the previous candidate: A, A-1, A-1-2. What they add to the start
    // is written with every such identifier.
    if (!chain.Short && n <= MaxAccumulatedSuffixes &&
        (!suffixes || suffixes->Spend(candidate.size() - start.size() + suffix.size()))) {
      candidate += suffix;
    } else {
      chain.Short = true;
      candidate = start + suffix;
    }
  }
  chain.Candidate = candidate;
  chain.Counter = n;
  chain.Given = true;
  headerItem->Id = std::move(candidate);
  FHeaderList.push_back(std::move(headerItem));
  THeaderItem& added = *FHeaderList.back();
  FIds.insert(added.Id);
  return added;
}

void THeader::Clear() {
  FHeaderList.clear();
  FIds.clear();
  FChains.clear();
}

}  // namespace pevrana
