// Filling the "<#Name>" tags of a page template.
#include "shell/PageProducer.h"

#include "shell/DocumentReader.h"
#include "shell/PageSecurity.h"

namespace pevrana {

namespace {

bool IsNameChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '_';
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

}  // namespace

void TPageProducer::SetHTMLFile(const std::string& Path) {
  SetHTMLDoc(ReadFileBytes(Path));
}

// A leading byte order mark is dropped, as it would otherwise end up in the page's text.
void TPageProducer::SetHTMLDoc(std::string Text) {
  if (std::string_view(Text).substr(0, Utf8Bom.size()) == Utf8Bom) {
    Text.erase(0, Utf8Bom.size());
  }
  FTemplate = std::move(Text);
}

std::string TPageProducer::Content() const {
  // The nonce and the policy are put in before the tags are filled, so these steps work on the
  // template's own markup and not on what the handler returns.
  std::string page = FScriptNonce.empty() ? FTemplate : WithScriptNonce(FTemplate, FScriptNonce);
  if (!FPolicyMeta.empty()) {
    page = WithPolicyMeta(page, FPolicyMeta);
  }
  return Fill(page, FOnHTMLTag);
}

// Text from the handler is appended without being scanned again, so a tag inside it stays as it
// is. Without a handler, tags simply vanish.
std::string TPageProducer::Fill(std::string_view Template, const THTMLTagEvent& OnHTMLTag) {
  std::string out;
  out.reserve(Template.size());
  size_t pos = 0;
  while (pos < Template.size()) {
    const size_t open = Template.find("<#", pos);
    if (open == std::string_view::npos) {
      break;
    }
    const size_t close = Template.find('>', open + 2);
    if (close == std::string_view::npos) {
      break;  // an unfinished tag is ordinary text
    }
    out.append(Template.substr(pos, open - pos));
    // The name ends at the first other character and the rest up to '>' is dropped: "<#Title x>"
    // asks for "Title", and "<#>" for the empty name.
    size_t nameEnd = open + 2;
    while (nameEnd < close && IsNameChar(Template[nameEnd])) {
      ++nameEnd;
    }
    const std::string name(Template.substr(open + 2, nameEnd - open - 2));
    if (OnHTMLTag) {
      out += OnHTMLTag(name);
    }
    pos = close + 1;
  }
  // Copies what follows the last complete tag, or the whole template when it has none.
  out.append(Template.substr(pos));
  return out;
}

}  // namespace pevrana
