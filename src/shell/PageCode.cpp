// Finding the converter's code blocks in the page and their texts.
#include "shell/PageCode.h"

namespace pevrana {

namespace {

struct TReference {
  std::u16string_view Name;
  char16_t Character;
};

// The references the converter's HTML encoder writes.
constexpr TReference References[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&#39;", u'\''}};

// Text with every line break (CR LF, CR or LF) as LF and without one last line break.
std::u16string AsPageReadsIt(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u'\n';
    } else {
      out += text[i];
    }
  }
  if (!out.empty() && out.back() == u'\n') out.pop_back();
  return out;
}

}  // namespace

std::u16string WithoutCodeBlockMark(std::u16string_view Html, std::u16string_view Mark) {
  if (Mark.empty()) return std::u16string(Html);
  std::u16string attribute(u" ");
  attribute += CodeBlockMarkAttribute;
  attribute += u"=\"";
  attribute += Mark;
  attribute += u"\"";
  std::u16string out;
  out.reserve(Html.size());
  size_t done = 0;
  for (size_t at = Html.find(attribute); at != std::u16string_view::npos; at = Html.find(attribute, done)) {
    out.append(Html.substr(done, at - done));
    done = at + attribute.size();
  }
  out.append(Html.substr(done));
  return out;
}

std::u16string CodeBlockText(std::u16string_view Content) {
  std::u16string out;
  out.reserve(Content.size());
  for (size_t i = 0; i < Content.size();) {
    if (Content[i] == u'&') {
      bool decoded = false;
      for (const TReference& reference : References) {
        if (Content.substr(i, reference.Name.size()) == reference.Name) {
          out += reference.Character;
          i += reference.Name.size();
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    out += Content[i++];
  }
  return out;
}

bool IsCodeBlockText(std::u16string_view Html, std::u16string_view Mark, std::u16string_view Text) {
  if (Mark.empty()) return false;
  std::u16string marked(u"<pre ");
  marked += CodeBlockMarkAttribute;
  marked += u"=\"";
  marked += Mark;
  marked += u"\">";
  const std::u16string wanted = AsPageReadsIt(Text);
  for (size_t at = Html.find(marked); at != std::u16string_view::npos; at = Html.find(marked, at + 1)) {
    size_t start = at + marked.size();
    // Fenced and indented code hold a code element; preformatted text holds its text alone, and
    // the page drops a line break right after the pre element's start tag.
    const bool inCode = Html.substr(start, 5) == u"<code";
    if (inCode) {
      const size_t tagEnd = Html.find(u'>', start);
      if (tagEnd == std::u16string_view::npos) return false;
      start = tagEnd + 1;
    }
    // The encoder writes every "<" of the text as a reference: the first one ends the text.
    const size_t end = Html.find(u'<', start);
    if (end == std::u16string_view::npos) return false;
    std::u16string_view content = Html.substr(start, end - start);
    if (!inCode && content.substr(0, 2) == u"\r\n") {
      content.remove_prefix(2);
    } else if (!inCode && !content.empty() && (content.front() == u'\n' || content.front() == u'\r')) {
      content.remove_prefix(1);
    }
    if (AsPageReadsIt(CodeBlockText(content)) == wanted) return true;
  }
  return false;
}

}  // namespace pevrana
