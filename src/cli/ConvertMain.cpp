// pevrana-convert: converts one Markdown or PukiWiki document to HTML on standard output.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/ConvertOptions.h"
#include "markdown/MarkdownConverter.h"
#include "plugins/PluginFolder.h"
#include "pukiwiki/PukiwikiConverter.h"
#include "shell/AppFolder.h"
#include "shell/DocumentNotation.h"
#include "text/Encoding.h"
#include "text/Utf.h"

// Read by jemalloc, when it is linked in, as it starts: an allocation of 2 MB or more (the
// document, a line table, a long text) goes back to the system as soon as it is freed, instead of
// staying resident for a reuse that a conversion seldom makes. Deeply nested lists, unclosed
// emphasis and many link references peak 3.5 to 5 MB lower, at the same speed.
extern "C" const char* const malloc_conf = "oversize_threshold:2097152";

namespace {

using namespace pevrana;
using cli::TConvertOptions;

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitInput = 1;
constexpr int ExitConversion = 2;

// The notation of the document: the one asked for, else the one its file name names, else Markdown.
bool IsPukiwiki(const TConvertOptions& options) {
  if (options.Notation) return *options.Notation == "pukiwiki";
  return options.File != "-" && NotationOfName(options.File) == TNotation::Pukiwiki;
}

// The plug-in folder of the installation the program belongs to, when there is one.
std::optional<std::filesystem::path> InstalledPluginFolder(const char* programName) {
  std::error_code error;
  const std::filesystem::path folder = FindAppFolder(ProgramPath(programName)) + "plugin";
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

struct TReadError {
  std::string Message;
};

// Bytes read from a stream of unknown size to its end, into a buffer that is not zero-filled first.
class TInputBytes {
 public:
  explicit TInputBytes(std::istream& stream) {
    Reserve(MinimumCapacity);
    for (;;) {
      stream.read(FData.get() + FSize, static_cast<std::streamsize>(FCapacity - FSize));
      FSize += static_cast<size_t>(stream.gcount());
      if (!stream) return;
      Reserve(2 * FCapacity);
    }
  }

  std::string_view View() const { return {FData.get(), FSize}; }

 private:
  static constexpr size_t MinimumCapacity = size_t{1} << 16;

  void Reserve(size_t capacity) {
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(FData.get(), FSize, data.get());
    FData = std::move(data);
    FCapacity = capacity;
  }

  std::unique_ptr<char[]> FData;
  size_t FCapacity = 0;
  size_t FSize = 0;
};

TReadError CannotRead(const std::string& file, const std::string& reason) {
  return TReadError{"pevrana-convert: cannot read " + file + ": " + reason};
}

// The document in File ("-" for standard input), decoded. A file is decoded while it is read, so
// that its bytes and its text are not held whole at once; standard input, whose size is not known
// beforehand, is read whole first.
TDecodedText ReadDocument(const std::string& file) {
  if (file == "-") return DecodeDocumentBytes(TInputBytes(std::cin).View());
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) throw CannotRead(file, "it is a folder");
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw CannotRead(file, std::strerror(errno));
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  TDecodedText decoded = DecodeDocumentStream(stream, error ? 0 : static_cast<size_t>(size));
  if (stream.bad()) throw CannotRead(file, std::strerror(errno));
  return decoded;
}

// What one conversion makes.
struct TConversion {
  std::u16string Text;
  TWikiPluginTable Plugins;
  std::unique_ptr<TWikiConverter> Converter;
};

int Run(const TConvertOptions& options, const char* programName, TConversion& conversion) {
  std::u16string& text = conversion.Text;
  try {
    TDecodedText decoded = ReadDocument(options.File);
    if (!decoded.AssumedEncoding.empty())
      std::cerr << "pevrana-convert: " << (options.File == "-" ? "standard input" : options.File)
                << " read as " << decoded.AssumedEncoding << '\n';
    text = std::move(decoded.Text);
  } catch (const TReadError& error) {
    std::cerr << error.Message << '\n';
    return ExitInput;
  } catch (const TBinaryFileError& error) {
    std::cerr << "pevrana-convert: cannot read " << options.File << ": " << error.what() << '\n';
    return ExitInput;
  }

  TWikiPluginTable& plugins = conversion.Plugins;
  std::unique_ptr<TWikiConverter>& converter = conversion.Converter;
  if (IsPukiwiki(options)) {
    converter = std::make_unique<TPukiwikiConverter>();
    // An installation without a plug-in folder (a build tree) converts without plug-ins.
    const std::optional<std::filesystem::path> folder =
        options.NoPlugins      ? std::nullopt
        : options.PluginFolder ? std::optional<std::filesystem::path>(*options.PluginFolder)
                               : InstalledPluginFolder(programName);
    if (folder) {
      try {
        plugins = LoadPluginFolder(*folder);
      } catch (const EPluginFolderError& error) {
        std::cerr << "pevrana-convert: " << error.what() << '\n';
        return ExitInput;
      }
      converter->SetPlugins(&plugins);
    }
  } else {
    converter = std::make_unique<TMarkdownConverter>();
  }
  converter->SetGiveIdToHeader(true);

  try {
    if (options.Toc) {
      converter->WikiToHtml(text);
      for (const auto& item : converter->Header().HeaderList())
        std::cout << item->Level << '\t' << Utf16ToUtf8(item->Id) << '\t' << item->Line << '\t'
                  << Utf16ToUtf8(item->ShownText) << '\n';
    } else {
      converter->WikiToHtmlUtf8Consuming(std::move(text), [](std::string_view piece) { std::cout << piece; });
    }
  } catch (const std::exception& error) {
    std::cerr << "pevrana-convert: " << error.what() << '\n';
    return ExitConversion;
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "pevrana-convert: cannot write the output\n";
    return ExitInput;
  }
  return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  TConvertOptions options;
  try {
    options = cli::ParseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "pevrana-convert: " << error.what() << "\n\n" << cli::ConvertUsage;
    return ExitInput;
  }
  switch (options.Action) {
    case TConvertOptions::TAction::Help:
      std::cout << cli::ConvertUsage;
      return ExitOk;
    case TConvertOptions::TAction::Version:
      std::cout << "pevrana-convert " PEVRANA_VERSION "\n";
      return ExitOk;
    case TConvertOptions::TAction::Convert:
      break;
  }
  // What a conversion keeps (the tree of a whole conversion for --toc, the plug-ins) is left for
  // the end of the process to take back at once: freeing the tree node by node took about a tenth
  // of a conversion.
  TConversion conversion;
  const int exitCode = Run(options, argv[0], conversion);
  std::cout.flush();
  std::_Exit(exitCode);
}
