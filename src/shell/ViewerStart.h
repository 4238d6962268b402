// The start-up routine that the window and the exports without a window share: the settings
// store, the template and design folders and the language, each failure reported in words.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "document/Extensions.h"
#include "plugins/PluginTable.h"

namespace pevrana {

class TAppSettings;
class TLanguage;
class TResourceFolder;

// Receives the message of a problem met at start-up; start-up goes on after it.
using TStartReport = std::function<void(const std::string& Message)>;

// What the viewer reads before it can show a document. Template, Design and Language are empty
// when their folders cannot be read.
struct TViewerStart {
  std::string AppFolder;  // with a trailing "/"
  std::unique_ptr<TAppSettings> Settings;
  std::unique_ptr<TResourceFolder> Template;
  std::unique_ptr<TResourceFolder> Design;
  std::unique_ptr<TLanguage> Language;

  TViewerStart();
  TViewerStart(TViewerStart&&) noexcept;
  TViewerStart& operator=(TViewerStart&&) noexcept;
  ~TViewerStart();
};

// The file of the settings store.
std::string SettingsDatabaseFile();

// Opens the settings store and prepares the folders and the language from it. A settings file
// that cannot be used is reported and left as it is; the run then keeps default settings in
// memory.
TViewerStart StartViewer(std::string AppFolder, const TStartReport& Report);

// The text of Key in Language, or Default when it has none (or there is no language).
std::string CaptionOf(const TLanguage* Language, const std::string& Key, const std::string& Default);

// "main.html" of the current template folder (of the application folder's "template" folder when
// the templates could not be read).
std::string TemplateFileOf(const TResourceFolder* Templates, const std::string& AppFolder);
// The Readme that the language names.
std::string ReadmeFileOf(const TLanguage* Language, const std::string& AppFolder);

// The filled page of a converted document: the template at TemplatePath with the design's name,
// the language's page language, the title from DocumentFile and Html as the document, its
// scripts governed by Scripts.
// How the page's scripts are governed: the nonce that only the template's own script elements
// carry, and the policy written into the page's head (empty when it travels with the page).
struct TPageScripts {
  std::string Nonce;
  std::string PolicyMeta;
};
// The scripts of a page written to a file: a fresh nonce, and the policy inside the page as a
// meta element of its head, since no viewer sends it along.
TPageScripts WrittenPageScripts(bool LoadRemoteImages);
// The page's title is DocumentTitle, when the document gives itself one, else from DocumentFile.
std::string FillPage(const std::string& TemplatePath, const TResourceFolder* Design,
                     const TLanguage* Language, const std::string& DocumentFile,
                     const std::function<std::u16string()>& Html, const TPageScripts& Scripts,
                     const std::u16string& DocumentTitle = {});

// The plug-ins of the application folder; a folder that cannot be listed is reported and gives
// an empty table.
TWikiPluginTable LoadViewerPlugins(const std::string& AppFolder, const TStartReport& Report);

// The message that refuses to show the binary file Path, in the language's words.
std::string BinaryFileMessage(const TLanguage* Language, const std::string& Path);

// Gives the text of a language key, or Default when the language has none.
using TCaptionOf = std::function<std::string(const std::string& Key, const std::string& Default)>;

// The forms of other sites' Markdown as the settings have them, the alerts titled in the words of
// Caption.
TExtensions ExtensionsOf(const TCaptionOf& Caption, const TAppSettings& Settings);

// The message when Target of an export is the document itself (after resolving both paths), or
// the empty text when it may be written.
std::string CheckExportTarget(const TCaptionOf& Caption, const std::string& Target,
                              const std::string& Document);

}  // namespace pevrana
