// The shared start-up routine: settings, language, templates, designs and plug-ins.
#include "shell/ViewerStart.h"

#include <filesystem>

#include "plugins/PluginFolder.h"
#include "plugins/WikiPlugin.h"
#include "resources/Language.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/Locale.h"
#include "shell/PageProducer.h"
#include "shell/PageSecurity.h"
#include "shell/PageText.h"
#include "shell/TextFormat.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// Gathers what the viewer needs before it can show a document, then supplies the captions, file
// names and filled pages that are made from it. StartViewer opens the settings first, because they
// name the language, the template and the design. Those three load separately, so one that fails
// is reported and stays null while the others still load. The caption, template and page helpers
// accept such a null and fall back to built-in text or to the application folder. Paths are joined
// by plain concatenation, so the application folder needs the trailing "/" that StartViewer adds.
constexpr const char* MessageSettingsDamagedKey = "Main.Message.SettingsDamaged";
constexpr const char* MessageSettingsDamaged =
    "設定ファイルを使えません。既定の設定で起動し、ファイルはそのまま残します。";
constexpr const char* MessageExportOverDocumentKey = "Main.Message.ExportOverDocument";
constexpr const char* MessageExportOverDocument =
    "書き出し先が文書そのものです。文書を上書きしないよう、書き出しを中止しました。";

// Runs Step; an error it raises is reported and leaves the part it prepares empty.
template <typename TStep>
void Guarded(const TStartReport& Report, TStep Step) {
  // Only errors derived from std::exception stop here; anything else thrown by the step leaves the
  // caller too.
  try {
    Step();
  } catch (const std::exception& error) {
    Report(error.what());
  }
}

std::unique_ptr<TLanguage> LoadLanguage(const std::string& AppFolder, std::string Id) {
  auto language = std::make_unique<TLanguage>(AppFolder + "language");
  // Without a language in the settings, the user's locale decides.
  if (Id.empty()) Id = GetUserLocaleName();
  language->Load(Id);
  // An empty current id after Load means that the wanted language was not taken up, so English is
  // tried. Keys that still have no text get their default in CaptionOf.
  if (language->CurrentId().empty()) language->Load("en");
  return language;
}

std::unique_ptr<TResourceFolder> OpenFolders(const std::string& AppFolder, const char* SubFolder,
                                             const char* DefaultName, const std::string& Current) {
  auto folders = std::make_unique<TResourceFolder>(AppFolder, SubFolder, DefaultName);
  folders->SetCurrentFolderName(Current);
  return folders;
}

// The same file for two paths, also when neither exists yet.
bool SameFile(const std::string& First, const std::string& Second) {
  // The first test compares the files themselves, so two hard links to one file match, but it
  // fails when a file is missing. The second compares resolved paths, so "out/../b.html" and
  // "b.html" match before either has been written.
  std::error_code error;
  if (fs::equivalent(First, Second, error)) return true;
  return fs::weakly_canonical(fs::absolute(First), error) ==
         fs::weakly_canonical(fs::absolute(Second), error);
}

}  // namespace

// These members are defaulted here and not in the header, which only declares the classes behind
// the unique_ptr members; destroying those needs the complete types.
TViewerStart::TViewerStart() = default;
TViewerStart::TViewerStart(TViewerStart&&) noexcept = default;
TViewerStart& TViewerStart::operator=(TViewerStart&&) noexcept = default;
TViewerStart::~TViewerStart() = default;

std::string SettingsDatabaseFile() {
  return TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db";
}

TViewerStart StartViewer(std::string AppFolder, const TStartReport& Report) {
  TViewerStart start;
  // An empty folder stays empty: adding "/" would turn paths relative to the working directory
  // into paths below the file system's root.
  if (!AppFolder.empty() && AppFolder.back() != '/') AppFolder += '/';
  start.AppFolder = AppFolder;
  std::string settingsFailure;
  try {
    start.Settings = std::make_unique<TAppSettings>(SettingsDatabaseFile());
  } catch (const std::exception& error) {
    settingsFailure = error.what();
    // Every start that is returned thus has a settings object, which the steps below dereference
    // without a check. An error from this second constructor is not caught and leaves StartViewer.
    start.Settings = std::make_unique<TAppSettings>(":memory:");
  }
  // The language comes first, so that the message about the settings is in the user's words.
  Guarded(Report, [&] { start.Language = LoadLanguage(AppFolder, start.Settings->GetLanguage()); });
  if (!settingsFailure.empty()) {
    Report(CaptionOf(start.Language.get(), MessageSettingsDamagedKey, MessageSettingsDamaged) +
           "\n" + SettingsDatabaseFile() + "\n" + settingsFailure);
  }
  Guarded(Report, [&] {
    start.Template = OpenFolders(AppFolder, "template", "normal", start.Settings->GetTemplate());
  });
  Guarded(Report, [&] {
    start.Design = OpenFolders(AppFolder, "css", "light", start.Settings->GetDesign());
  });
  return start;
}

std::string CaptionOf(const TLanguage* Language, const std::string& Key, const std::string& Default) {
  if (Language != nullptr) {
    // A key with an empty text counts as missing, so the caller never gets a blank caption unless
    // Default is blank.
    std::string text = (*Language)[Key];
    if (!text.empty()) return text;
  }
  return Default;
}

std::string TemplateFileOf(const TResourceFolder* Templates, const std::string& AppFolder) {
  return (Templates != nullptr ? Templates->CurrentPath() : AppFolder + "template") + "/main.html";
}

std::string ReadmeFileOf(const TLanguage* Language, const std::string& AppFolder) {
  return AppFolder + CaptionOf(Language, "File.Readme", "Readme.txt");
}

TPageScripts WrittenPageScripts(bool LoadRemoteImages) {
  TPageScripts scripts;
  // The policy must name the same nonce that FillPage puts on the template's scripts, so both come
  // from this one value and travel together.
  scripts.Nonce = NewScriptNonce();
  scripts.PolicyMeta = WrittenPagePolicy(scripts.Nonce, LoadRemoteImages);
  return scripts;
}

std::string FillPage(const std::string& TemplatePath, const TResourceFolder* Design,
                     const TLanguage* Language, const std::string& DocumentFile,
                     const std::function<std::u16string()>& Html, const TPageScripts& Scripts,
                     const std::u16string& DocumentTitle) {
  TPageTags tags;
  tags.Title = Utf16ToUtf8(DocumentTitle);
  tags.CSSName = Design != nullptr ? Design->CurrentName() : std::string();
  tags.Lang = CaptionOf(Language, "HTML.Language", "ja");
  tags.FileName = FileNameOf(DocumentFile);
  tags.ConvertDocument = Html;
  // The producer looks tags up through a reference to the local variable, so the page has to be
  // produced before this function returns.
  TPageProducer producer([&tags](const std::string& TagName) { return PageTagValue(TagName, tags); });
  producer.SetHTMLFile(TemplatePath);
  producer.SetScriptNonce(Scripts.Nonce);
  producer.SetPolicyMeta(Scripts.PolicyMeta);
  return producer.Content();
}

TWikiPluginTable LoadViewerPlugins(const std::string& AppFolder, const TStartReport& Report) {
  TWikiPluginTable plugins;
  // The table is assigned only once the whole load has returned, so an error part way leaves it
  // empty.
  Guarded(Report, [&] { plugins = LoadPluginFolder(AppFolder + "plugin"); });
  return plugins;
}

std::string CheckExportTarget(const TCaptionOf& Caption, const std::string& Target,
                              const std::string& Document) {
  if (!SameFile(Target, Document)) return {};
  return Caption(MessageExportOverDocumentKey, MessageExportOverDocument) + "\n" + Target;
}

std::string BinaryFileMessage(const TLanguage* Language, const std::string& Path) {
  // The path stands in for the reason and goes in after the number, so a "%d" in a file name
  // survives. The 0 shows only if a language's format has a "%d" of its own.
  return FormatError(CaptionOf(Language, "Main.Message.BinaryFile",
                               "「%s」はバイナリファイルのため表示できません。"),
                     Path, 0);
}

TExtensions ExtensionsOf(const TCaptionOf& Caption, const TAppSettings& Settings) {
  TExtensions extensions;
  // The order must match the indexes of AlertTitles. With a larger AlertKindCount the added keys
  // would be null pointers, so a new kind needs its key here.
  static constexpr const char* AlertKeys[AlertKindCount] = {"Page.Alert.Note", "Page.Alert.Tip", "Page.Alert.Important",
                                                            "Page.Alert.Warning", "Page.Alert.Caution"};
  for (size_t kind = 0; kind < AlertKindCount; ++kind) {
    // The title already in place serves as the default, so a language without the key keeps it.
    extensions.AlertTitles[kind] =
        Utf8ToUtf16(Caption(AlertKeys[kind], Utf16ToUtf8(extensions.AlertTitles[kind])));
  }
  extensions.DollarMath = Settings.GetDollarMath();
  extensions.FrontMatterTable = Settings.GetFrontMatterTable();
  return extensions;
}

}  // namespace pevrana
