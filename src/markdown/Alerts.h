// Alerts: a block quote whose first line is "[!NOTE]", "[!TIP]", "[!IMPORTANT]", "[!WARNING]" or
// "[!CAUTION]" (in any letter case) alone is a titled box of that kind.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "document/Extensions.h"
#include "document/WikiNode.h"

namespace pevrana::markdown {

// The kind the first line of a quote's content names, if it is an alert's marker.
std::optional<TAlertKind> AlertMarkerOf(std::u16string_view line);

// The alert of Kind holding the blocks of the parsed Quote, titled Title (plain text).
std::unique_ptr<TWikiNode> MakeAlert(TWikiNode& quote, TAlertKind kind, std::u16string_view title);

}  // namespace pevrana::markdown
