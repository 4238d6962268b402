// The user's locale name in the form the language files use ("ja-JP").
#pragma once

#include <string>
#include <string_view>

namespace pevrana {

// The message locale of the environment: LC_ALL, else LC_MESSAGES, else LANG (the first that is
// set and not empty). "C", "POSIX" and no setting give the empty text.
std::string GetUserLocaleName();

// "ja_JP.UTF-8" gives "ja-JP", "de_DE@euro" gives "de-DE", "C" and "POSIX" give the empty text.
std::string LocaleNameFromPosix(std::string_view Value);

}  // namespace pevrana
