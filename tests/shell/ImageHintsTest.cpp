// Remote images that the reader lets load get their plain picture: nothing in the page lets the
// browser choose one by the view's width, density or colour scheme.
#include <gtest/gtest.h>

#include "shell/ImageHints.h"

namespace pevrana {
namespace {

TEST(ImageHintsTest, TakesOutWhatChoosesAPictureAndNothingElse) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"<img src=\"a.png\" srcset=\"b.png 2x\" sizes=\"50vw\" alt=\"x\">", u"<img src=\"a.png\" alt=\"x\">"},
      {u"<IMG SRCSET='https://e.org/w 900w' src=a>", u"<IMG src=a>"},
      {u"<img/srcset='b'/src=a>", u"<img/src=a>"},
      {u"<img loading=lazy src=a>", u"<img src=a>"},
      {u"<img src=\"a>b\" srcset=c>", u"<img src=\"a>b\">"},
      {u"<picture><source srcset=\"d.png\" media=\"(prefers-color-scheme: dark)\"><img src=\"l.png\"></picture>",
       u"<picture><img src=\"l.png\"></picture>"},
      {u"<link rel=preload as=image imagesrcset=\"a 1x\" imagesizes=100vw media=\"(min-width: 800px)\" href=x>",
       u"<link rel=preload as=image href=x>"},
      // Left as they are: media sources, look-alike names and values, text, an unfinished tag.
      {u"<video><source src=\"v.mp4\" media=\"(min-width: 1px)\"></video>",
       u"<video><source src=\"v.mp4\" media=\"(min-width: 1px)\"></video>"},
      {u"<img alt=\"srcset=x\" src=a>", u"<img alt=\"srcset=x\" src=a>"},
      {u"<imgs srcset=a><p data-srcset=b>a < b</p>", u"<imgs srcset=a><p data-srcset=b>a < b</p>"},
      {u"<img src=a srcset=\"b 2x", u"<img src=a srcset=\"b 2x"},
  };
  for (const auto& [html, expected] : cases) {
    EXPECT_EQ(WithoutImageHints(html), expected) << std::string(html.begin(), html.end());
  }
}

}  // namespace
}  // namespace pevrana
