// Fills a page template: every tag "<#Name params>" is replaced by the text the tag handler gives
// for Name; all other text is copied unchanged.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pevrana {

class TPageProducer {
 public:
  // Gives the value of one tag (UTF-8). Tag names are compared exactly; parameters are ignored.
  using THTMLTagEvent = std::function<std::string(const std::string& TagName)>;

  explicit TPageProducer(THTMLTagEvent OnHTMLTag) : FOnHTMLTag(std::move(OnHTMLTag)) {}

  // Reads the whole template file; a leading UTF-8 byte-order mark is skipped. Raises
  // std::runtime_error with the path and the reason when the file cannot be read.
  void SetHTMLFile(const std::string& Path);
  void SetHTMLDoc(std::string Text);

  // Script elements of the template (not those of tag values) get this nonce attribute.
  void SetScriptNonce(std::string Nonce) { FScriptNonce = std::move(Nonce); }
  // The template's head gets this policy as its first element.
  void SetPolicyMeta(std::string Policy) { FPolicyMeta = std::move(Policy); }

  // The template with every tag replaced (UTF-8).
  std::string Content() const;
  static std::string Fill(std::string_view Template, const THTMLTagEvent& OnHTMLTag);

 private:
  THTMLTagEvent FOnHTMLTag;
  std::string FTemplate;
  std::string FScriptNonce;
  std::string FPolicyMeta;
};

}  // namespace pevrana
