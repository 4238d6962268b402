// The rules that keep a document from acting on the reader's behalf: the content security policy
// of the shown page, the random nonce that lets only the template's own scripts run, and which
// requests of the page the viewer follows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pevrana {

// The longest code text that a copy button may put on the clipboard (UTF-8 bytes).
inline constexpr size_t MaxCopyTextBytes = 1 << 20;

// A fresh random nonce for the script elements of one page (32 hexadecimal digits).
std::string NewScriptNonce();

// The policy of a page whose template scripts carry Nonce: scripts run only with the nonce (with
// an empty one, none runs); frames, objects, forms, network connections and a base address are
// refused; images come from the document and application hosts and data addresses, and from
// secure web addresses only when LoadRemoteImages is set; style sheets come from the
// application host and style attributes, fonts from the application host and data addresses.
std::string ContentSecurityPolicy(std::string_view Nonce, bool LoadRemoteImages);

// The same policy for a page written to a file, which stands alone: pictures and media from its
// own folder and data addresses, its style elements only with Nonce, fonts from data addresses.
std::string WrittenPagePolicy(std::string_view Nonce, bool LoadRemoteImages);

// Template with the attribute nonce="Nonce" added to each of its script start tags.
std::string WithScriptNonce(std::string_view Template, std::string_view Nonce);

// Template with a <meta http-equiv="Content-Security-Policy"> element of Policy as the first
// element of its head (at the very start when it has no head element).
std::string WithPolicyMeta(std::string_view Template, std::string_view Policy);

// Who asked for a navigation or a new window.
enum class TRequestOrigin {
  Viewer,   // the viewer loads its page or clears the view
  History,  // back, forward or reload
  Page,     // the page: a link, a form, a script, a frame, a refresh
};

// What becomes of a request.
enum class TRequestRule {
  Follow,         // goes on without using up the reader's click
  FollowAsClick,  // goes on and uses up the reader's click
  Refuse,         // dropped, apart from a line in the log
};

// A request of the page is followed only when the browser counts it as a user gesture and a
// press of the reader (a mouse button or a key) that has not opened anything yet came before.
TRequestRule RuleForRequest(TRequestOrigin Origin, bool UserGesture, bool PressPending);

}  // namespace pevrana
