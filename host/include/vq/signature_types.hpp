// Host types that the plug-in only passes along.
#pragma once

#include <unordered_set>

class VQExecBD {};
class vqSegment {};
class vqAnnotation {};
class vqConnector {};

namespace vqplugin {
class PluginChangeReport {};
}  // namespace vqplugin

// Clipboard copy option: 1 is a copy by reference.
using CopyRefOption = int;
constexpr CopyRefOption VQ_COPY_BY_REFERENCE = 1;
