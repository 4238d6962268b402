// A PCRE2 regular expression over UTF-16 text, compiled once (with JIT where the machine has it).
//
// Every pattern is compiled with "any" as its newline convention (CR, LF, CR LF and the other
// Unicode line ends) and without Unicode properties, so \w, \d and \s are ASCII-only. Offsets are
// 0-based UTF-16 code unit indexes into the subject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_16;

namespace pevrana {

// The groups of one successful match. Group 0 is the whole match.
class Match {
 public:
  static constexpr size_t NotSet = static_cast<size_t>(-1);

  bool Matched(size_t group = 0) const { return group < FOffsets.size() / 2 && FOffsets[group * 2] != NotSet; }
  size_t Start(size_t group = 0) const { return FOffsets[group * 2]; }
  size_t End(size_t group = 0) const { return FOffsets[group * 2 + 1]; }
  size_t Length(size_t group = 0) const { return Matched(group) ? End(group) - Start(group) : 0; }
  // The text of the group; the empty text for a group that did not take part.
  std::u16string_view Group(size_t group = 0) const {
    return Matched(group) ? FSubject.substr(Start(group), Length(group)) : std::u16string_view();
  }
  size_t GroupCount() const { return FOffsets.size() / 2; }

 private:
  friend class Pattern;
  std::u16string_view FSubject;
  std::vector<size_t> FOffsets;
};

class Pattern {
 public:
  enum Option : uint32_t {
    None = 0,
    CaseInsensitive = 1u << 0,
    Multiline = 1u << 1,
  };

  // Compiles Source; a pattern that does not compile raises std::invalid_argument naming it.
  explicit Pattern(std::u16string_view source, uint32_t options = None);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Whether the pattern matches anywhere in Subject at or after Start.
  bool Test(std::u16string_view subject, size_t start = 0) const;
  // The first match at or after Start; false when there is none. Result refers to Subject.
  bool Find(std::u16string_view subject, size_t start, Match& result) const;
  // Every match replaced by Replacement, taken as it stands (no group references).
  std::u16string ReplaceAll(std::u16string_view subject, std::u16string_view replacement) const;

 private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_16* code) const;
  };
  int Run(std::u16string_view subject, size_t start) const;

  std::unique_ptr<pcre2_real_code_16, CodeDeleter> FCode;
  uint32_t FGroupCount = 0;
};

}  // namespace pevrana

// Defines Name() returning the pattern of the given source (and options), compiled on first use
// and shared by every caller after that.
#define PEVRANA_PATTERN(name, ...)                        \
  const ::pevrana::Pattern& name() {                      \
    static const ::pevrana::Pattern pattern(__VA_ARGS__); \
    return pattern;                                       \
  }
