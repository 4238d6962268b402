// The main window's messages about what became of a link or an image of the shown document.
#include "shell/Main.h"
#include "shell/PageNotes.h"
#include "shell/TextFormat.h"

namespace pevrana {

bool TfrmMain::PageNoteReceived(const std::string& Json) {
  const auto note = PageNoteOfMessage(Json);
  if (!note) return false;
  if (note->Kind == TPageNote::TKind::LinkOutside) {
    FInfoBar.ShowText(FormatError(GetCaption("Main.Info.LinkOutsideNamed",
                                             "リンク「%s」は文書のフォルダーの外を指しているため、開きませんでした。"),
                                  note->Address, 0),
                      true);
    return true;
  }
  // Named once per document: a page shown anew with the same image says nothing more.
  if (FImageNotedFor == CurrentFile()) return true;
  FImageNotedFor = CurrentFile();
  FInfoBar.ShowText(FormatError(GetCaption("Main.Info.ImageFailed",
                                           "画像「%s」は見つからないか読み込みが許されていないため、代わりの文字を表示しています。"),
                                note->Address, 0));
  return true;
}

}  // namespace pevrana
