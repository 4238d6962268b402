// Small folders the folder tests write for themselves: a PukiWiki site in UTF-8, one in EUC-JP
// and a Markdown docs tree.
#pragma once

#include <string>

#include "support/TempFolder.h"

namespace pevrana::testing {

// The upper-case hexadecimal of Bytes, as a site names its files.
inline std::string HexOf(const std::string& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    hex.push_back(digits[static_cast<unsigned char>(c) >> 4]);
    hex.push_back(digits[static_cast<unsigned char>(c) & 0x0F]);
  }
  return hex;
}

// "日本語" in UTF-8 and in EUC-JP, and their file name stems.
inline const std::string NihongoUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
inline const std::string NihongoEucJp = "\xC6\xFC\xCB\xDC\xB8\xEC";
inline const std::u16string Nihongo = u"\u65E5\u672C\u8A9E";

// Root/wiki with FrontPage, Docs (and Docs/Guide, Docs/Guide/Deep), Docs/2 and Docs/10, :config,
// the Japanese page 日本語 and its child 日本語/下 (in NameBytes's encoding), a file "ZZ.txt" that is
// not hexadecimal and a log; Root/attach with an image and a PDF of FrontPage and a log.
inline void WriteSite(const TempFolder& Root, const std::string& NihongoBytes, const std::string& ShitaBytes) {
  Root.WriteFile("wiki/46726F6E7450616765.txt", "* Front [#f1]\n[[Docs]]\n");                // FrontPage
  Root.WriteFile("wiki/446F6373.txt", "* Docs\n#ls\n");                                      // Docs
  Root.WriteFile("wiki/446F63732F4775696465.txt", "* Guide [#g1]\n");                        // Docs/Guide
  Root.WriteFile("wiki/446F63732F47756964652F44656570.txt", "deep\n");                       // Docs/Guide/Deep
  Root.WriteFile("wiki/446F63732F3130.txt", "ten\n");                                        // Docs/10
  Root.WriteFile("wiki/446F63732F32.txt", "two\n");                                          // Docs/2
  Root.WriteFile("wiki/3A636F6E666967.txt", "config\n");                                     // :config
  Root.WriteFile("wiki/" + HexOf(NihongoBytes) + ".txt", NihongoBytes + "\n");
  Root.WriteFile("wiki/" + HexOf(NihongoBytes + "/" + ShitaBytes) + ".txt", ShitaBytes + "\n");
  Root.WriteFile("wiki/ZZ.txt", "not a page name\n");
  Root.WriteFile("wiki/46726F6E7450616765.txt.log", "a log\n");
  Root.WriteFile("attach/46726F6E7450616765_612E706E67", "PNG");        // FrontPage, a.png
  Root.WriteFile("attach/46726F6E7450616765_622E706466", "%PDF");       // FrontPage, b.pdf
  Root.WriteFile("attach/46726F6E7450616765_612E706E67.log", "a log");  // not an attachment
  Root.WriteFile("attach/46726F6E7450616765_612E706E67.1", "old");      // nor is an old generation
}

// "下" in UTF-8 and in EUC-JP.
inline const std::string ShitaUtf8 = "\xE4\xB8\x8B";
inline const std::string ShitaEucJp = "\xB2\xBC";

// README.md, docs/guide.md, docs/api/ref.md, docs/10 notes.md, docs/2 notes.md, notes.txt,
// images/a.png, hidden and tool folders that stay out, and a file beside the root.
inline void WriteDocsTree(const TempFolder& Top) {
  Top.WriteFile("book/README.md", "# Book\n[Guide](docs/guide.md)\n");
  Top.WriteFile("book/docs/guide.md", "# Guide\n[Up](../README.md) [Out](../../outside.md)\n");
  Top.WriteFile("book/docs/api/ref.md", "# Ref\n");
  Top.WriteFile("book/docs/10 notes.md", "ten\n");
  Top.WriteFile("book/docs/2 notes.md", "two\n");
  Top.WriteFile("book/notes.txt", "plain\n");
  Top.WriteFile("book/images/a.png", "PNG");
  Top.WriteFile("book/.git/HEAD.md", "hidden\n");
  Top.WriteFile("book/node_modules/x/readme.md", "tool\n");
  Top.WriteFile("book/.hidden.md", "hidden\n");
  Top.WriteFile("outside.md", "# Outside\n");
}

}  // namespace pevrana::testing
