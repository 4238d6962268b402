// Telling pictures, programs and other files apart as the system's handler does: by the content
// type that GIO gives the file, its name and its permission bits.
#include "shell/FileHandoff.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "shell/GLibOwnership.h"

namespace pevrana {

namespace {

// Content types (and their subtypes) of files that run something when they are opened.
constexpr std::array<const char*, 20> RunnableTypes = {
    "application/x-executable", "application/x-sharedlib", "application/x-desktop",
    "application/x-shellscript", "application/x-ms-dos-executable", "application/x-msdownload",
    "application/vnd.microsoft.portable-executable", "application/x-msi", "application/x-ms-shortcut",
    "application/x-bat", "application/x-java-archive", "application/x-java-jnlp-file",
    "application/ecmascript", "application/javascript", "text/javascript", "text/x-python",
    "text/vbscript", "application/x-php", "application/vnd.appimage", "application/x-powershell"};

// Endings of names that some system runs, whatever content type this system gives them.
constexpr std::array<std::string_view, 40> RunnableEndings = {
    ".exe", ".com", ".bat", ".cmd", ".msi", ".msc", ".cpl", ".scr", ".pif", ".lnk", ".url",
    ".reg", ".hta", ".ps1", ".psm1", ".vbs", ".vbe", ".js", ".jse", ".mjs", ".wsf", ".wsh",
    ".jar", ".jnlp", ".py", ".pyw", ".pl", ".rb", ".php", ".lua", ".tcl", ".sh", ".bash",
    ".zsh", ".csh", ".command", ".desktop", ".appimage", ".run", ".bin"};

std::string LowerCase(std::string Text) {
  for (char& ch : Text) ch = g_ascii_tolower(ch);
  return Text;
}

bool HasRunnableEnding(const std::string& Name) {
  const std::string lower = LowerCase(Name);
  return std::any_of(RunnableEndings.begin(), RunnableEndings.end(), [&lower](std::string_view Ending) {
    return lower.size() >= Ending.size() && lower.compare(lower.size() - Ending.size(), Ending.size(), Ending) == 0;
  });
}

bool IsRunnableType(const std::string& Type) {
  if (Type.find("script") != std::string::npos && Type.find("postscript") == std::string::npos) return true;
  return std::any_of(RunnableTypes.begin(), RunnableTypes.end(),
                     [&Type](const char* Runnable) { return g_content_type_is_a(Type.c_str(), Runnable); });
}

std::string ProgramFor(const std::string& Type) {
  const TGObjectRef<GAppInfo> program(g_app_info_get_default_for_type(Type.c_str(), FALSE));
  if (program.Object == nullptr) return {};
  const char* name = g_app_info_get_display_name(program.Object);
  return name != nullptr ? name : "";
}

}  // namespace

TFileHandoffInfo HandoffOfFile(const std::string& Path) {
  TFileHandoffInfo info;
  const TGObjectRef<GFile> file(g_file_new_for_path(Path.c_str()));
  const TGObjectRef<GFileInfo> details(g_file_query_info(
      file.Object, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_STANDARD_TYPE
      "," G_FILE_ATTRIBUTE_UNIX_MODE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (details.Object == nullptr) return info;
  const char* type = g_file_info_get_content_type(details.Object);
  info.ContentType = type != nullptr ? type : "application/octet-stream";
  const bool folder = g_file_info_get_file_type(details.Object) == G_FILE_TYPE_DIRECTORY;
  const guint32 mode = g_file_info_get_attribute_uint32(details.Object, G_FILE_ATTRIBUTE_UNIX_MODE);
  const bool executableBit = !folder && (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  if (executableBit || (!folder && (IsRunnableType(info.ContentType) || HasRunnableEnding(Path)))) {
    return info;  // runnable
  }
  info.Program = ProgramFor(info.ContentType);
  // A vector picture may carry scripts, and its handler is often a web browser.
  const bool picture = info.ContentType.rfind("image/", 0) == 0 &&
                       !g_content_type_is_a(info.ContentType.c_str(), "image/svg+xml");
  info.Kind = picture ? TFileHandoff::Picture : TFileHandoff::Ask;
  return info;
}

}  // namespace pevrana
