// The texts the viewer makes for and from the page: title, scripts, contents lines, links.
#include "shell/PageText.h"

#include <nlohmann/json.hpp>

#include "shell/HostPath.h"
#include "shell/PageSecurity.h"
#include "text/HtmlEncoding.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// Builds the result in one pass and never searches the inserted text again, so replacing a
// backslash with two backslashes comes to an end. The search text must not be empty, since the
// position would then stop moving forward.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  std::u16string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t found = text.find(from, pos);
    if (found == std::u16string::npos) {
      break;
    }
    out.append(text, pos, found - pos);
    out.append(to);
    pos = found + from.size();
  }
  out.append(text, pos);
  text = std::move(out);
}

// A text shorter than the prefix compares unequal, because substr stops at the end of the text.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string TitleOfFile(std::string_view FileName) {
  // Only the last full stop counts: "notes.v2.md" gives "notes.v2", and a name that begins with
  // its only full stop gives an empty title.
  const size_t dot = FileName.rfind('.');
  if (dot != std::string_view::npos) {
    FileName = FileName.substr(0, dot);
  }
  return EscapedTitle(FileName);
}

std::string EscapedTitle(std::string_view Title) { return HtmlEncodedUtf8(Title); }

std::u16string MainTagValue(std::u16string_view Html) {
  std::u16string out = u"<div id=\"content\">\r\n";
  out += Html;
  out += u"</div>\r\n";
  return out;
}

std::string PageTagValue(const std::string& TagName, const TPageTags& Tags) {
  if (TagName == "CSSName") return Tags.CSSName;
  if (TagName == "Lang") return Tags.Lang;
  // The document's own title is escaped whole, so a full stop in it cuts nothing off; only the
  // file name used in its place loses an extension.
  if (TagName == "Title") return Tags.Title.empty() ? TitleOfFile(Tags.FileName) : EscapedTitle(Tags.Title);
  if (TagName == "Main") {
    // The conversion runs only when this tag is asked for, and again each time it is. Without a
    // converter the tag still gives the empty content element.
    return Utf16ToUtf8(MainTagValue(Tags.ConvertDocument ? Tags.ConvertDocument() : u""));
  }
  return {};
}

std::u16string EscapeScriptString(std::u16string_view Text) {
  std::u16string out(Text);
  // Backslashes go first, or the ones that the later steps add would be doubled as well. CR LF
  // goes before the lone LF, so that a pair becomes one "\n" with no CR left before it.
  ReplaceAll(out, u"\\", u"\\\\");
  ReplaceAll(out, u"\r\n", u"\\n");
  ReplaceAll(out, u"\n", u"\\n");
  ReplaceAll(out, u"\"", u"\\\"");
  return out;
}

std::u16string ScrollToHeadingScript(std::u16string_view Id, size_t Occurrence) {
  // The quoted id serves twice, as the argument and in the call that waits for a heading.
  // Occurrence counts from 0, so 1 means the second heading with the id; only 0 falls back to an
  // element that is not a heading.
  const std::u16string id = u"\"" + EscapeScriptString(Id) + u"\"";
  // The heading is looked for in the document's part of the page with the methods the viewer's
  // scripts took from the prototypes, which no element of the document hides. It is the
  // Occurrence-th heading that carries the id, so that a heading whose caption gave no id (or an
  // id that a raw heading repeats) is found by its place among them.
  return u"(function (dom, id, n) { var content = dom && dom.content(); "
         u"var s = \"[id=\\\"\" + CSS.escape(id) + \"\\\"]\"; "
         u"var all = content ? dom.queryAll(content, [1, 2, 3, 4, 5, 6].map(function (l) "
         u"{ return \"h\" + l + s; }).join(\",\")) : []; "
         u"var heading = all[n] || (n === 0 && content && dom.query(content, s)); "
         u"if (heading) dom.scrollIntoView(heading, {behavior: \"auto\"}); "
         u"else if (window.pevranaAwaitHeading) window.pevranaAwaitHeading(" + id + u"); })"
         u"(window.pevranaDom, " + id + u", " + Utf8ToUtf16(std::to_string(Occurrence)) + u");";
}

// The focus leaves the scroll position alone, and a tabindex that the heading already has is kept.
std::u16string FocusHeadingScript(std::u16string_view Id) {
  // A heading takes the focus without becoming a stop of the Tab order; the next Tab goes on
  // from it.
  return u"(function (heading) { if (!heading) return; "
         u"if (!heading.hasAttribute(\"tabindex\")) heading.setAttribute(\"tabindex\", \"-1\"); "
         u"heading.focus({preventScroll: true}); })(document.getElementById(\"" + EscapeScriptString(Id) +
         u"\"));";
}

std::u16string ScrollToFragmentScript(std::u16string_view Fragment) {
  const std::u16string fragment = u"\"" + EscapeScriptString(Fragment) + u"\"";
  // The element is looked for with the methods the viewer's scripts took from the prototypes.
  return u"(function (dom, heading) { if (heading) dom.scrollIntoView(heading, {behavior: \"auto\"}); })"
         u"(window.pevranaDom, window.pevranaDom.byId(" + fragment + u") || "
         u"(window.pevranaHeadingOf ? window.pevranaHeadingOf(" + fragment + u") : null));";
}

std::u16string TocLine(std::u16string_view Caption, int Level, int Top) {
  // Level 3 under Top 1 gives 6 spaces. A level above Top makes the count negative, which the next
  // line turns into 0 before the cast to an unsigned size.
  const int count = 3 * (Level - Top);
  std::u16string line(count > 0 ? static_cast<size_t>(count) : 0, u' ');
  line += Caption;
  return line;
}

std::optional<std::string> ClipboardTextOfMessage(std::string_view Json) {
  // With exceptions turned off, malformed JSON comes back as a discarded value, tested below.
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    return std::nullopt;
  }
  const auto code = message.find("code");
  if (code == message.end() || !code->is_string()) {
    return std::nullopt;
  }
  // The reference points into message, which has to live until the loop is done.
  const std::string& text = code->get_ref<const std::string&>();
  // The limit applies to the text as received; the CR LF breaks added below can make the result
  // longer.
  if (text.size() > MaxCopyTextBytes) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR takes a following LF with it, so the pair counts as one break, while a lone CR or LF is
    // a break too: "a\rb\nc" becomes "a\r\nb\r\nc\r\n". Going byte by byte splits no character, as
    // UTF-8 uses these two values for nothing else.
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  // An empty text stays empty, and one that already ends with a break gets no second one.
  if (!out.empty() && !(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)) {
    out += "\r\n";
  }
  return out;
}

bool IsBlockedNotice(std::string_view Json) {
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  // The presence of the member is enough; its count is not read.
  return !message.is_discarded() && message.is_object() && message.contains("blocked");
}

bool IsRemoteImagesNotice(std::string_view Json) {
  const nlohmann::json message = nlohmann::json::parse(Json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return false;
  const auto flag = message.find("remoteImages");
  // The type is tested before get, which throws for a value of another type, so {"remoteImages":
  // 1} gives false.
  return flag != message.end() && flag->is_boolean() && flag->get<bool>();
}

std::string SchemeOf(std::string_view Uri) {
  std::string scheme;
  for (const char ch : Uri) {
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (ch == ':') return scheme;
    // The first character must be a letter; digits, "+", "-" and "." may follow. "/a:b" fails at
    // once, and a text that ends without a colon has no scheme.
    if (!letter && (scheme.empty() || !((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.'))) {
      return {};
    }
    scheme += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  }
  return {};
}

bool IsWebAddress(std::string_view Uri) {
  const std::string scheme = SchemeOf(Uri);
  return scheme == "http" || scheme == "https";
}

bool IsSystemAddress(std::string_view Uri) {
  return IsWebAddress(Uri) || SchemeOf(Uri) == "mailto";
}

bool IsWebAddressForNewWindow(std::string_view Uri) {
  return StartsWith(Uri, "http://") || StartsWith(Uri, "https://");
}

std::optional<std::string> LocalPathOfFileUri(std::string_view Uri) {
  std::string_view rest;
  if (StartsWith(Uri, "file:///")) {
    rest = Uri.substr(7);  // keeps the leading "/" of the absolute path
  } else if (StartsWith(Uri, "file://localhost/")) {
    rest = Uri.substr(16);
  } else {
    return std::nullopt;
  }
  // The query and fragment are cut before decoding, so an encoded "%23" or "%3F" in a file name is
  // not taken for their start.
  const size_t end = rest.find_first_of("?#");
  if (end != std::string_view::npos) {
    rest = rest.substr(0, end);
  }
  return DecodeUriPath(rest);
}

}  // namespace pevrana
