// The main window's export and print commands: they ask for the target file and hand the work
// to the page exporter.
#include <filesystem>

#include "settings/AppSettings.h"
#include "shell/Common.h"
#include "document/WikiConverter.h"
#include "shell/DocumentSession.h"
#include "shell/ExportHtml.h"
#include "shell/Main.h"
#include "shell/PageExporter.h"
#include "shell/TextFormat.h"
#include "shell/ViewerStart.h"
#include "text/Utf.h"

namespace pevrana {

namespace fs = std::filesystem;

// The shown page is exported and printed once it holds the whole document, its diagrams are drawn
// and its links to headings are written with the headings' ids.
void TfrmMain::WhenPageDrawn(std::function<void()> Step) {
  // Three waits are nested, and their order matters: the whole document is in the page, then the
  // diagrams are drawn, then the heading links are resolved. Each callback holds its own copy of
  // Step, since this method has returned by the time a later one runs.
  WhenPageComplete([this, Step = std::move(Step)] {
    FExporter->WhenDrawn([this, Step] {
      // The && makes the script do nothing on a page that does not define the function. Result and
      // error are both ignored, so Step runs even when the script fails.
      brwMain->EvaluateViewerScript("window.pevranaResolveHeadingLinks && window.pevranaResolveHeadingLinks();",
                                    [this, Step](std::optional<std::string>, std::string) { Guarded(Step); });
    });
  });
}

// File name, title and headings are read inside the step, not when the command is given, so they
// are those of the moment the page is ready.
void TfrmMain::SavePdf(const std::string& Target, TExportDone Done) {
  WhenPageDrawn([this, Target, Done] {
    FExporter->SavePdf(Target, CurrentFile(), DocumentTitle(), OutlineHeadings(), Done);
  });
}

void TfrmMain::SavePng(const std::string& Target, TExportDone Done) {
  WhenPageDrawn([this, Target, Done] { FExporter->SavePng(Target, Done); });
}

void TfrmMain::SaveHtml(const std::string& Target, TExportDone Done) {
  // The page as the reader sees it, with its code coloured and its formulas set; converted
  // anew when the view shows no document page.
  if (FSession->DeferWhileBusy([this, Target, Done] { SaveHtml(Target, Done); })) {
    // The deferred call repeats SaveHtml from its start with the same arguments, so the choice
    // between shown and converted page is made on the state found then.
    return;
  }
  if (!IsGeneratedPageShown()) {
    // Done can be moved here because this branch returns at once; the paths below copy it into
    // their callbacks.
    SaveConvertedHtml(Target, std::move(Done));
    return;
  }
  WhenPageDrawn([this, Target, Done] {
    FExporter->ReadShownContent([this, Target, Done](std::optional<std::string> Shown) {
      if (Shown) {
        Done(WriteHtmlPage(Target, Utf8ToUtf16(*Shown)));
      } else {
        // The shown content could not be read, so the document is converted instead, as for a view
        // without a document page.
        SaveConvertedHtml(Target, Done);
      }
    });
  });
}

// Gives the headings in the converter's order, as UTF-8. The list is empty when there is no
// converter or the view shows no generated page, so headings are not paired with a page they don't
// belong to.
std::vector<TOutlineHeading> TfrmMain::OutlineHeadings() const {
  std::vector<TOutlineHeading> headings;
  const TWikiConverter* converter = FSession->Converter();
  if (converter == nullptr || !IsGeneratedPageShown()) return headings;
  for (const auto& item : converter->Header().HeaderList()) {
    headings.push_back({Utf16ToUtf8(item->Id), Utf16ToUtf8(item->ShownText), item->Level});
  }
  return headings;
}

// Returns an empty string on success and otherwise the message to show. Exceptions become such a
// message too, so the result can go straight to a TExportDone.
std::string TfrmMain::WriteHtmlPage(const std::string& Target, std::u16string Html) {
  try {
    // The same scripts object serves both calls: the page is filled with it, and its nonce is then
    // passed to the writing of that page, so the two must not come from separate calls.
    const TPageScripts scripts = WrittenPageScripts(RemoteImagesAllowed());
    const std::string page = FillPage(TemplateFileOf(FTemplate.get(), FAppFolder), FDesign.get(), FLanguage.get(),
                                      CurrentFile(), [&] { return std::move(Html); }, scripts,
                                      Utf8ToUtf16(DocumentTitle()));
    const std::string failure = WriteStandalonePage(Target, page, FAppFolder, scripts.Nonce);
    if (failure.empty()) return {};
    return PageNotSavedMessage([this](const std::string& Key, const std::string& Default) {
      return GetCaption(Key, Default);
    }, failure);
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

// The returned callback takes an empty string as success and stays silent. It holds this window's
// pointer, so the window must outlive the export.
TExportDone TfrmMain::ShowExportError() {
  return [this](const std::string& Error) {
    if (!Error.empty()) ShowError(Error);
  };
}

// As in the other two save commands, an empty target means the reader cancelled, and nothing is
// exported.
void TfrmMain::actSavePDFExecute() {
  const std::string target =
      ChooseExportFile(GetCaption("Main.Menu.File.SaveAsPDF.Hint", "PDFとして保存"), "pdf",
                       GetCaption("Dialog.SavePDF.Filter", "PDFファイル|*.pdf"));
  if (!target.empty()) SavePdf(target, ShowExportError());
}

void TfrmMain::actSavePngExecute() {
  const std::string target =
      ChooseExportFile(GetCaption("Main.Menu.File.SaveAsPNG.Hint", "PNGとして保存"), "png",
                       GetCaption("Dialog.SavePNG.Filter", "PNGファイル|*.png"));
  if (!target.empty()) SavePng(target, ShowExportError());
}

void TfrmMain::actSaveHtmlExecute() {
  const std::string target =
      ChooseExportFile(GetCaption("Main.Menu.File.SaveAsHTML.Hint", "HTMLとして保存"), "html",
                       GetCaption("Dialog.SaveHTML.Filter", "HTMLファイル|*.html;*.htm"));
  if (!target.empty()) SaveHtml(target, ShowExportError());
}

// Needs no target file, but waits for the drawn page just as the exports do.
void TfrmMain::actPrintExecute() {
  WhenPageDrawn([this] { FExporter->Print(*this, ShowExportError()); });
}

void TfrmMain::actRevealInExplorerExecute() {
  if (CurrentFile().empty()) return;
  FExporter->Reveal(CurrentFile(), [this](const TLaunchResult& Result) {
    ShowError(FormatError(GetCaption("Main.Message.FileCanNotRevealInExplorer",
                                     "ファイルを表示できません。%s [%d]"),
                          Result.Reason, Result.Code));
  });
}

// Returns the chosen path, or an empty string when the dialog is left without saving.
std::string TfrmMain::ChooseExportFile(const std::string& Title, const std::string& Extension,
                                       const std::string& Filter) {
  Gtk::FileChooserDialog dialog(*this, Title, Gtk::FILE_CHOOSER_ACTION_SAVE);
  dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dialog.add_button("_Save", Gtk::RESPONSE_ACCEPT);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);  // Enter in the name field saves
  dialog.set_do_overwrite_confirmation(true);
  dialog.set_resizable(true);
  AddFileFilters(dialog, Filter);
  if (!CurrentFile().empty()) {
    const fs::path current(CurrentFile());
    dialog.set_current_folder(current.parent_path().string());
    // The document's last extension is replaced: for /docs/notes.v2.txt and "pdf", the folder is
    // /docs and the suggested name notes.v2.pdf.
    dialog.set_current_name(current.stem().string() + "." + Extension);
  }
  if (RunDialog(dialog) != Gtk::RESPONSE_ACCEPT) return {};
  std::string file = dialog.get_filename();
  dialog.hide();
  // Only a name without any extension gets one: "report" becomes "report.pdf", while "report.txt"
  // is kept as typed.
  if (!file.empty() && fs::path(file).extension().empty()) file += "." + Extension;
  return file;
}

}  // namespace pevrana
