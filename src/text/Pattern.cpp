/*
 * Compiles PCRE2 patterns and runs them over UTF-16 text. The constructor does all the compiling;
 * Test, Find and ReplaceAll then go through Run, which leaves the match offsets in a block shared
 * by all patterns of the thread. Those offsets hold only until the next Run on that thread, so
 * they must be read or copied before it.
 */
#include "text/Pattern.h"

// Has to come before the include: pcre2.h requires it, and it sets the unit width of the generic
// names.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <stdexcept>

#include "text/Utf.h"

namespace pevrana {

namespace {

// Match data is per thread and reused by every pattern: a conversion runs many thousands of
// matches, and none of them needs its data after the next one starts.
class MatchData {
 public:
  MatchData() : FData(pcre2_match_data_create_16(Capacity, nullptr)) {}
  ~MatchData() { pcre2_match_data_free_16(FData); }
  // The destructor frees the block, so a copy would free it twice.
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data_16* Get() const { return FData; }
  // Counts offset pairs: one for the whole match and one for each group, which leaves room for 63
  // groups.
  static constexpr uint32_t Capacity = 64;

 private:
  pcre2_match_data_16* FData;
};

// Returns the same block on each call in a thread, which is how Find and ReplaceAll get at the
// offsets that Run left.
pcre2_match_data_16* ThreadMatchData() {
  thread_local MatchData data;
  return data.Get();
}

PCRE2_SPTR16 Units(std::u16string_view text) { return reinterpret_cast<PCRE2_SPTR16>(text.data()); }

}  // namespace

void Pattern::CodeDeleter::operator()(pcre2_real_code_16* code) const { pcre2_code_free_16(code); }

Pattern::Pattern(std::u16string_view source, uint32_t options) {
  // With PCRE2_MATCH_INVALID_UTF an unpaired surrogate in the subject does not make the match fail
  // with an error.
  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (options & CaseInsensitive) flags |= PCRE2_CASELESS;
  if (options & Multiline) flags |= PCRE2_MULTILINE;

  std::unique_ptr<pcre2_compile_context_16, decltype(&pcre2_compile_context_free_16)> context(
      pcre2_compile_context_create_16(nullptr), &pcre2_compile_context_free_16);
  // Line ends in the pattern's sense are then CR, LF, CR LF and the other Unicode line breaks,
  // whatever default the library was built with.
  pcre2_set_newline_16(context.get(), PCRE2_NEWLINE_ANY);

  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  FCode.reset(pcre2_compile_16(Units(source), source.size(), flags, &errorCode, &errorOffset, context.get()));
  if (!FCode) {
    PCRE2_UCHAR16 message[256];
    pcre2_get_error_message_16(errorCode, message, 256);
    std::u16string text(reinterpret_cast<const char16_t*>(message));
    throw std::invalid_argument("Pattern \"" + Utf16ToUtf8(source) + "\" does not compile at " +
                                std::to_string(errorOffset) + ": " + Utf16ToUtf8(text));
  }
  pcre2_pattern_info_16(FCode.get(), PCRE2_INFO_CAPTURECOUNT, &FGroupCount);
  // Run can therefore count on the block being large enough, and its result is never 0, PCRE2's
  // sign for too few pairs.
  if (FGroupCount + 1 > MatchData::Capacity)
    throw std::invalid_argument("Pattern \"" + Utf16ToUtf8(source) + "\" has too many groups");
  pcre2_jit_compile_16(FCode.get(), PCRE2_JIT_COMPLETE);  // falls back to the interpreter when unavailable
}

Pattern::~Pattern() = default;

int Pattern::Run(std::u16string_view subject, size_t start) const {
  if (start > subject.size()) return PCRE2_ERROR_NOMATCH;
  // The whole subject is passed along with the start, so lookbehinds and anchors see the text
  // before it.
  const int rc = pcre2_match_16(FCode.get(), Units(subject), subject.size(), start, 0, ThreadMatchData(), nullptr);
  if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
    // Resource limits (match or depth limit on pathological input) read as "no match": a
    // construct the pattern cannot decide is left as plain text rather than ending the conversion.
    return PCRE2_ERROR_NOMATCH;
  }
  return rc;
}

bool Pattern::Test(std::u16string_view subject, size_t start) const { return Run(subject, start) >= 0; }

bool Pattern::Find(std::u16string_view subject, size_t start, Match& result) const {
  const int rc = Run(subject, start);
  if (rc < 0) return false;
  const uint32_t groups = FGroupCount;
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer_16(ThreadMatchData());
  result.FSubject = subject;
  // The result code reaches only to the last group that took part. For (a)|(b)|(c) on "b" it is 3:
  // group 1 is unset, and group 3 lies beyond it, so both stay NotSet through this fill.
  result.FOffsets.assign((groups + 1) * 2, Match::NotSet);
  for (uint32_t i = 0; i < static_cast<uint32_t>(rc) && i <= groups; ++i) {
    if (vector[2 * i] == PCRE2_UNSET) continue;
    result.FOffsets[2 * i] = vector[2 * i];
    result.FOffsets[2 * i + 1] = vector[2 * i + 1];
  }
  return true;
}

// The replacement is inserted literally, without group references. Replacing x* by "-" in "axb"
// gives "-a--b-", as empty matches count too.
std::u16string Pattern::ReplaceAll(std::u16string_view subject, std::u16string_view replacement) const {
  std::u16string result;
  result.reserve(subject.size());
  size_t position = 0;
  size_t searchFrom = 0;
  while (searchFrom <= subject.size() && Run(subject, searchFrom) >= 0) {
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer_16(ThreadMatchData());
    const size_t start = vector[0];
    const size_t end = vector[1];
    result.append(subject.substr(position, start - position));
    result.append(replacement);
    position = end;
    if (end == start) {
      // An empty match: copy one character and go on after it.
      if (end >= subject.size()) break;
      // Without this step the same empty match would be found forever. It moves by a whole code
      // point so as not to split a surrogate pair.
      size_t length = 1;
      CodePointAt(subject, end, &length);
      result.append(subject.substr(end, length));
      position = end + length;
    }
    searchFrom = position;
  }
  if (position < subject.size()) result.append(subject.substr(position));
  return result;
}

}  // namespace pevrana
