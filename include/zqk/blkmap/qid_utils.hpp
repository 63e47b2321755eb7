// Full and compact QIDs of blocks, and the look-up of a loaded block by full QID.
#pragma once

#include <string>

class VQBlock;
class VQRootBD;

namespace zqk::blkmap::sharedutils {

// The block's full QID ("top:5:9") as the host's identifier service writes it.
std::string getBlockFullQID(const VQBlock* block);
// Whether the host may be asked for the block's compact QID.
bool shouldGetOwnerQID(const VQBlock* block);
// The host's compact QID, or "-1" when it may not be asked for.
std::string getCompactQID(const VQBlock* block);
// A model's compact form is its display name.
std::string getCompactQID(const VQRootBD* model);
// The full QID cut before its last ":" ("top:5:9" gives "top:5").
std::string GetParentFullQID(const VQBlock* block);
// The loaded block a full QID names, or null; never loads a model.
VQBlock* getBlockFromFullQID(const std::string& fullQID);

}  // namespace zqk::blkmap::sharedutils
