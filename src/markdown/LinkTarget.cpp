/*
 * Finds where bracketed link destinations and titles end by index alone, leaving backslashes in
 * the text for the caller to unescape.
 */
#include "markdown/LinkTarget.h"

namespace pevrana::markdown {

size_t FindPointedDestinationEnd(std::u16string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && text[end] != u'>' && text[end] != u'\r') {
    // The pair is passed over together, except before CR, which must still stop the loop.
    if (text[end] == u'\\' && end + 1 < text.size() && text[end + 1] != u'\r') ++end;
    ++end;
  }
  return end;
}

char16_t TitleCloser(char16_t opener) {
  switch (opener) {
    case u'"':
    case u'\'':
      return opener;
    case u'(':
      return u')';
    default:
      return u'\0';
  }
}

size_t FindTitleEnd(std::u16string_view text, size_t from, char16_t closer) {
  for (size_t i = from; i < text.size(); ++i) {
    // With closer '"', a\"b" gives 4; a final backslash runs past the end, giving npos.
    if (text[i] == u'\\')
      ++i;
    else if (text[i] == closer)
      return i;
  }
  return std::u16string_view::npos;
}

}  // namespace pevrana::markdown
