// Messages of the block classes and checkers: identifiers of the library's catalog with UTF-16
// arguments, and the names and paths they take, empty for an object that is not there.
#pragma once

#include <string>
#include <vector>

#include "vq/message.hpp"

class VQBlock;
class VQRootBD;
class vqGraph;
class vqsvDiagnosticImpl;

namespace zqk::blkmap::detail {

mirel_core::BaseMsgID blkMapMessage(const char* key, const std::vector<std::u16string>& args);
// A new diagnostic of the message, owned by the caller.
vqsvDiagnosticImpl* blkMapDiagnostic(const char* key, const std::vector<std::u16string>& args);
// Throws the host exception carrying the message.
[[noreturn]] void throwBlkMapDiagnostic(const char* key, const std::vector<std::u16string>& args);

std::u16string blockPathOf(const VQBlock* block);
std::u16string graphPathOf(const vqGraph* graph);
std::u16string modelNameOf(const VQRootBD* bd);
// The model that holds the block; null for no block or a block in no model.
VQRootBD* diagramOf(const VQBlock* block);

}  // namespace zqk::blkmap::detail
