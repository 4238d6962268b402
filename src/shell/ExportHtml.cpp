#include "shell/ExportHtml.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "document/WikiConverter.h"
#include "plugins/PluginFolder.h"
#include "resources/Language.h"
#include "resources/ResourceFolder.h"
#include "settings/AppSettings.h"
#include "shell/ConverterFactory.h"
#include "shell/DocumentReader.h"
#include "shell/Locale.h"
#include "shell/PageProducer.h"
#include "shell/PageSecurity.h"
#include "shell/PageText.h"

namespace pevrana {

int ExportHtml(const std::string& AppFolder, const std::string& OutPath,
               const std::string& FilePath, std::ostream& Errors) {
  try {
    std::unique_ptr<TAppSettings> settings;
    try {
      settings = std::make_unique<TAppSettings>(
          TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    } catch (const std::exception& error) {
      Errors << error.what() << "\n";
      settings = std::make_unique<TAppSettings>(":memory:");
    }

    std::unique_ptr<TLanguage> language;
    try {
      language = std::make_unique<TLanguage>(AppFolder + "language");
      std::string id = settings->GetLanguage();
      if (id.empty()) id = GetUserLocaleName();
      language->Load(id);
      if (language->CurrentId().empty()) language->Load("en");
    } catch (const std::exception& error) {
      Errors << error.what() << "\n";
      language.reset();
    }
    const auto caption = [&language](const std::string& Key, const std::string& Default) {
      const std::string text = language ? (*language)[Key] : std::string();
      return text.empty() ? Default : text;
    };

    std::string templatePath = AppFolder + "template/main.html";
    try {
      TResourceFolder templates(AppFolder, "template", "normal");
      templates.SetCurrentFolderName(settings->GetTemplate());
      templatePath = templates.CurrentPath() + "/main.html";
    } catch (const std::exception& error) {
      Errors << error.what() << "\n";
    }
    std::string design;
    try {
      TResourceFolder designs(AppFolder, "css", "light");
      designs.SetCurrentFolderName(settings->GetDesign());
      design = designs.CurrentName();
    } catch (const std::exception& error) {
      Errors << error.what() << "\n";
    }

    TWikiPluginTable plugins;
    try {
      plugins = LoadPluginFolder(AppFolder + "plugin");
    } catch (const std::exception& error) {
      Errors << error.what() << "\n";
    }

    std::string document = FilePath;
    if (document.empty()) {
      document = AppFolder + caption("File.Readme", "Readme.txt");
    }
    const std::u16string content = ReadDocumentText(document);

    std::error_code error;
    if (!std::filesystem::is_regular_file(templatePath, error)) {
      Errors << caption("Main.Message.TemplateNotFound", "テンプレートファイルが見つかりません。")
             << "\n" << templatePath << "\n";
      return 1;
    }
    const std::unique_ptr<TWikiConverter> converter = CreateConverter(settings->GetNotation());
    converter->SetPlugins(&plugins);
    converter->SetGiveIdToHeader(true);

    TPageTags tags;
    tags.CSSName = design;
    tags.Lang = caption("HTML.Language", "ja");
    tags.FileName = std::filesystem::path(document).filename().string();
    tags.ConvertDocument = [&] { return converter->WikiToHtml(content); };
    TPageProducer producer([&tags](const std::string& TagName) { return PageTagValue(TagName, tags); });
    producer.SetHTMLFile(templatePath);
    // The written page keeps the policy of the shown one, as a meta element of its head.
    const std::string nonce = NewScriptNonce();
    producer.SetScriptNonce(nonce);
    producer.SetPolicyMeta(ContentSecurityPolicy(nonce, settings->GetLoadRemoteImages()));
    const std::string page = producer.Content();

    std::ofstream out(OutPath, std::ios::binary | std::ios::trunc);
    if (!out) {
      Errors << "Cannot write the file \"" << OutPath << "\"\n";
      return 1;
    }
    out << page;
    out.close();
    if (!out) {
      Errors << "Cannot write the file \"" << OutPath << "\"\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    Errors << error.what() << "\n";
    return 1;
  }
}

}  // namespace pevrana
