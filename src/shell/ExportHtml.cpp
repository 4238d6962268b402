// Writing the filled page of a document to a file without opening a window.
#include "shell/ExportHtml.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "document/HeadingLinks.h"
#include "document/WikiConverter.h"
#include "plugins/WikiPlugin.h"
#include "settings/AppSettings.h"
#include "shell/ConverterFactory.h"
#include "shell/DocumentNotation.h"
#include "shell/DocumentReader.h"
#include "shell/ImageHints.h"
#include "shell/folder/FolderPageSource.h"
#include "shell/PageLibraries.h"
#include "shell/StandalonePage.h"
#include "shell/TextFormat.h"
#include "shell/ViewerStart.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {

namespace {

// Reads, converts and fills in one pass. The heading links and the title are asked of the
// converter only after WikiToHtml has run on the content.
std::string ConvertedPage(const TViewerStart& Start, const std::string& Document,
                          const TWikiPluginTable& Plugins, const TPageScripts& Scripts, bool RemoteImages) {
  // The document's folder, or the site whose page it is, answers for the other pages.
  const auto book = std::make_shared<const TFolderBook>(std::filesystem::absolute(Document).parent_path());
  const TFolderPageSource source(book, Document);
  const TSitePage* page = source.SitePage();
  std::u16string content;
  try {
    // A site page is decoded with the encoding its site states; for any other document
    // ReadDocumentText settles how the bytes become text.
    content = page ? DecodePageText(ReadFileBytes(Document), page->Encoding) : ReadDocumentText(Document).Text;
  } catch (const TBinaryFileError&) {
    // The same exception type goes on to the caller, with the message now in the current language
    // and naming the document.
    throw TBinaryFileError(BinaryFileMessage(Start.Language.get(), Document));
  }
  const auto remembered = Start.Settings->GetRecentFileNotations();
  // A notation remembered for this document wins even on a site page: Pukiwiki is taken only when
  // the page belongs to a site and has no remembered entry. In all other cases NotationForFile
  // decides.
  const std::unique_ptr<TWikiConverter> converter =
      CreateConverter(page && !remembered.contains(Document)
                          ? TNotation::Pukiwiki
                          : NotationForFile(Document, remembered, Start.Settings->GetNotation()));
  // The converter gets bare addresses here, so source is declared before it and is destroyed after
  // it.
  converter->SetPageSource(&source);
  converter->SetPlugins(&Plugins);
  converter->SetGiveIdToHeader(true);
  converter->SetExtensions(ExtensionsOf(
      [&Start](const std::string& Key, const std::string& Default) {
        return CaptionOf(Start.Language.get(), Key, Default);
      },
      *Start.Settings));
  std::u16string html = converter->WikiToHtml(content);
  ResolveHeadingLinks(html, converter->Header());
  return FillPage(TemplateFileOf(Start.Template.get(), Start.AppFolder), Start.Design.get(),
                  Start.Language.get(), Document, [&] {
                    // Moves the converted text out, so this callable yields the page's content
                    // only once.
                    return RemoteImages ? WithoutImageHints(std::move(html)) : std::move(html);
                  },
                  Scripts, converter->DocumentTitle());
}

}  // namespace

std::string WriteStandalonePage(const std::string& OutPath, const std::string& Page,
                                const std::string& AppFolder, const std::string& StyleNonce) {
  try {
    // The whole page is built before the write begins, so an exception while building leaves a
    // file already at OutPath untouched. Both steps get the same nonce.
    WriteFileAtomically(OutPath, WithFormulaSheet(MakeStandalonePage(Page, AppFolder, StyleNonce), StyleNonce, AppFolder));
    return {};
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

std::string PageNotSavedMessage(const TCaptionOf& Caption, const std::string& Reason) {
  return FormatError(Caption("Main.Message.PageNotSaved",
                             "ページを保存できませんでした。既にあるファイルは元のままです。%s"),
                     Reason, 0);
}

int ExportHtml(const std::string& AppFolder, const std::string& OutPath,
               const std::string& FilePath, std::ostream& Errors) {
  try {
    const auto report = [&Errors](const std::string& Message) { Errors << Message << "\n"; };
    const TViewerStart start = StartViewer(AppFolder, report);
    const TWikiPluginTable plugins = LoadViewerPlugins(start.AppFolder, report);
    const std::string document = FilePath.empty() ? ReadmeFileOf(start.Language.get(), start.AppFolder) : FilePath;
    const TCaptionOf caption = [&start](const std::string& Key, const std::string& Default) {
      return CaptionOf(start.Language.get(), Key, Default);
    };
    // Runs before the document is converted, so a refusal ends the export with nothing written.
    if (const std::string refusal = CheckExportTarget(caption, OutPath, document); !refusal.empty()) {
      report(refusal);
      return 1;
    }
    const std::string templatePath = TemplateFileOf(start.Template.get(), start.AppFolder);
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined also ends
    // in the message below.
    if (!std::filesystem::is_regular_file(templatePath, error)) {
      report(CaptionOf(start.Language.get(), "Main.Message.TemplateNotFound",
                       "テンプレートファイルが見つかりません。") + "\n" + templatePath);
      return 1;
    }
    const std::vector<std::string> allowed = start.Settings->GetRemoteImageDocuments();
    // The list matters only when the general setting is off, and it is matched against the path
    // exactly as given: "a.txt" does not match an entry "/docs/a.txt".
    const bool remoteImages =
        start.Settings->GetLoadRemoteImages() || std::find(allowed.begin(), allowed.end(), document) != allowed.end();
    // One object serves both the filling and the writing, so the nonce in the page's scripts is
    // the one WriteStandalonePage receives.
    const TPageScripts scripts = WrittenPageScripts(remoteImages);
    // ConvertedPage runs as an argument, outside the try of WriteStandalonePage. Its exceptions
    // therefore reach the catch below and are reported in their own words, without the "not saved"
    // message.
    if (const std::string failure = WriteStandalonePage(
            OutPath, ConvertedPage(start, document, plugins, scripts, remoteImages), start.AppFolder, scripts.Nonce);
        !failure.empty()) {
      report(PageNotSavedMessage(caption, failure));
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    Errors << error.what() << "\n";
    return 1;
  }
}

}  // namespace pevrana
