// What the scenario fixture and the editing-session driver set up alike, without the test
// framework: the answers of the host's language that saves and closes call, and context blocks
// placed as the library places them.
#pragma once

#include <string>

#include "vq/block.hpp"
#include "vq/graph.hpp"
#include "vq/session.hpp"

namespace zqk::blkmap::test {

// Every model closes alone ("Vornix.zqkblkmap.internal.getMdlsToBeClosed" answers its input), and
// every dialog closes ("Vornix.zqkblkmap.internal.closeDialogForCtxBlk" answers nothing).
void registerSaveAndCloseFunctions();

// A context block placed through the session with its context model already named.
VQBlock& placeContextBlock(vqhost::HostSession& session, vqGraph* g, const std::string& name,
                           const std::string& ctxModel, bool injector);

}  // namespace zqk::blkmap::test
