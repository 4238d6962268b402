#pragma once

#include <map>
#include <memory>
#include <string>

namespace pevrana {

class TWikiPlugin;

// Plug-ins by name; the key is the plug-in name with ASCII letters lower-cased.
using TWikiPluginTable = std::map<std::u16string, std::unique_ptr<TWikiPlugin>>;

} // namespace pevrana
