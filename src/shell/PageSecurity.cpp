/*
 * Builds what restricts a page: a nonce, a policy text that names it, and a template with either
 * written in. The nonce in the script tags and the one in the policy must be the same text, or the
 * browser refuses the scripts. PolicyText holds the directives of both kinds of page, so the two
 * policy functions differ only in the sources they pass. Nothing is kept between calls: the caller
 * carries the nonce along and tracks the pending press.
 */
#include "shell/PageSecurity.h"

#include <random>

#include "shell/PageLibraries.h"

namespace pevrana {

namespace {

constexpr int NonceBytes = 16;
constexpr std::string_view HexDigits = "0123456789abcdef";
constexpr std::string_view ScriptTag = "<script";
constexpr std::string_view HeadTag = "<head";

// The hosts of the page's own addresses.
constexpr std::string_view DocumentHost = "pevrana://document";
constexpr std::string_view AppHost = "pevrana://app";
constexpr std::string_view BrowserSchemePrefix = "pevrana://";

char LowerAscii(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The position of the next start tag Name ("<script", "<head") at or after From, compared
// without letter case and followed by a blank, "/" or ">"; npos when there is none.
size_t FindStartTag(std::string_view Text, std::string_view Name, size_t From) {
  for (size_t at = Text.find('<', From); at != std::string_view::npos;
       at = Text.find('<', at + 1)) {
    // A match needs one character after the name, so with this little text left no later "<" can
    // match either. The check also keeps the read of the next character inside the text.
    if (Text.size() - at <= Name.size()) {
      return std::string_view::npos;
    }
    bool same = true;
    // Starts at 1 because find has already matched the "<". Only the text is lowered, so Name has
    // to be in lower case.
    for (size_t i = 1; i < Name.size() && same; ++i) {
      same = LowerAscii(Text[at + i]) == Name[i];
    }
    const char next = Text[at + Name.size()];
    // Without this test "<header>" would pass for "<head".
    if (same && (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' ||
                 next == '\n' || next == '\f')) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Where a page's pictures, style sheets and fonts may come from.
struct TPolicySources {
  std::string Pictures;
  std::string Styles;
  std::string Fonts;
};

std::string PolicyText(std::string_view Nonce, const TPolicySources& Sources, bool LoadRemoteImages) {
  std::string policy = "default-src 'none'; script-src ";
  policy += Nonce.empty() ? std::string("'none'; ") : "'nonce-" + std::string(Nonce) + "'; ";
  policy += "style-src " + Sources.Styles + "; style-src-attr 'unsafe-inline'; ";
  // Remote loading widens the pictures alone; media keep the narrower list.
  policy += "img-src " + Sources.Pictures + (LoadRemoteImages ? " https:" : "") + "; ";
  policy += "media-src " + Sources.Pictures + "; ";
  policy += "font-src " + Sources.Fonts + "; ";
  policy += "connect-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; ";
  // form-action and base-uri do not fall back to default-src, so dropping them would lift the ban.
  policy += "object-src 'none'; form-action 'none'; base-uri 'none'";
  return policy;
}

}  // namespace

std::string NewScriptNonce() {
  std::random_device source;
  std::uniform_int_distribution<int> byte(0, 255);
  std::string nonce;
  nonce.reserve(NonceBytes * 2);
  for (int i = 0; i < NonceBytes; ++i) {
    const int value = byte(source);
    // High half first: 167 splits into 10 and 7 and is written as "a7".
    nonce += HexDigits[value >> 4];
    nonce += HexDigits[value & 0xF];
  }
  return nonce;
}

std::string ContentSecurityPolicy(std::string_view Nonce, bool LoadRemoteImages) {
  const std::string app(AppHost);
  // The formula library's style sheet and fonts; its script runs only in the viewer's world.
  const std::string library = std::string(BrowserSchemePrefix) + std::string(LibraryHost);
  // The lists go by position: pictures, styles, fonts. All are strings, so a swap would still
  // compile.
  return PolicyText(Nonce,
                    {std::string(DocumentHost) + " " + app + " data:", app + " " + library,
                     app + " " + library + " data:"},
                    LoadRemoteImages);
}

std::string WrittenPagePolicy(std::string_view Nonce, bool LoadRemoteImages) {
  return PolicyText(Nonce, {"'self' file: data:", "'nonce-" + std::string(Nonce) + "'", "data:"},
                    LoadRemoteImages);
}

std::string WithScriptNonce(std::string_view Template, std::string_view Nonce) {
  const std::string attribute = " nonce=\"" + std::string(Nonce) + "\"";
  std::string out;
  out.reserve(Template.size() + attribute.size() * 2);
  size_t copied = 0;
  for (size_t at = FindStartTag(Template, ScriptTag, 0); at != std::string_view::npos;
       at = FindStartTag(Template, ScriptTag, at + ScriptTag.size())) {
    // The attribute goes ahead of the tag's own ones. HTML keeps the first of two equal
    // attributes, so this nonce wins over one already in the template.
    const size_t nameEnd = at + ScriptTag.size();
    out.append(Template.substr(copied, nameEnd - copied));
    out += attribute;
    copied = nameEnd;
  }
  out.append(Template.substr(copied));
  return out;
}

std::string WithPolicyMeta(std::string_view Template, std::string_view Policy) {
  // The policy's sources are quoted with single quotes, so it fits a double-quoted attribute.
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(Policy) + "\">";
  size_t insertAt = 0;
  const size_t head = FindStartTag(Template, HeadTag, 0);
  if (head != std::string_view::npos) {
    const size_t close = Template.find('>', head);
    // A policy in a meta element governs only what follows it, hence the place directly behind the
    // head's start tag. If that tag never closes, the element goes to the end.
    insertAt = close == std::string_view::npos ? Template.size() : close + 1;
  }
  std::string out(Template.substr(0, insertAt));
  out += meta;
  out.append(Template.substr(insertAt));
  return out;
}

TRequestRule RuleForRequest(TRequestOrigin Origin, bool UserGesture, bool PressPending) {
  if (Origin != TRequestOrigin::Page) {
    return TRequestRule::Follow;
  }
  // After FollowAsClick the caller has to clear its pending press; then a second request from the
  // same click is refused.
  return UserGesture && PressPending ? TRequestRule::FollowAsClick : TRequestRule::Refuse;
}

}  // namespace pevrana
