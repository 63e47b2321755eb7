// Set-up surface of the stand-in host for tests and examples: models, blocks,
// subsystems, model references, ports, parameters, links, model files, and
// the logs through which tests see what the host was asked to do.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

namespace vqhost {

// A new loaded model, owned by the diagram set. Fails (throws std::invalid_argument)
// when a model of that name is loaded already.
VQRootBD& newModel(const std::string& name, int kind = VQ_BD_MODEL);
// Unloads the model; its blocks are destroyed and no look-up finds them again.
void closeModel(VQRootBD* bd);
// Writes the model to its model file (under fileName, or its own name), so it
// can be loaded again after it is closed. Clears the dirty flag.
void saveModel(VQRootBD* bd, const std::string& fileName = std::string());
bool hasModelFile(const std::string& name);
void deleteModelFile(const std::string& name);
// The names VQRootBD::loadSystem was asked for, in order.
const std::vector<std::u16string>& loadRequests();

// Closes every model, deletes every model file, empties the clipboard and the logs, and stops
// reusing host addresses.
void resetHost();

// While on, the storage of every destroyed block and diagram is kept, and each one made afterwards
// takes the storage of the one destroyed last that it fits in, so a pointer kept to a destroyed block
// or diagram points at the new one. Off (the default) lets kept storage go.
void reuseHostAddresses(bool on);

// Blocks. An empty qid lets the host choose the next identifier of the QID space.
VQBlock& addBlock(vqGraph* g, int typeCode, const std::string& typeName, const std::string& name,
                  const std::string& qid = std::string());
SubsystemBlock& addSubsystem(vqGraph* g, const std::string& name, bool ownQIDSpace = false,
                             const std::string& qid = std::string());
ModelRefBlock& addModelRef(vqGraph* g, const std::string& name, const std::string& modelName,
                           const std::string& qid = std::string());
// Adds a block made by the caller (a subclass of VQBlock), naming it.
template <class T>
T& adoptBlock(vqGraph* g, std::unique_ptr<T> block, const std::string& name, const std::string& qid = {}) {
    T& ref = *block;
    ref.setName(vqsvStringFrom8(name));
    if (!qid.empty()) ref.setQIDId(qid);
    g->addBlock(std::move(block));
    return ref;
}

// Makes a block an active (or inactive) library link to the library block at libraryPath.
void linkToLibrary(VQBlock& b, const std::string& libraryPath, bool active = true);
void setCommented(VQBlock& b, bool commented);
void setParam(VQBlock& b, const std::string& name, const std::string& value8);

// Compile state.
void setCompileActive(const VQBlock* b, bool active);
void setBdCompiled(const VQRootBD* bd, bool compiled);
// Compiles top as the top model of a compilation: top and every loaded model that its
// model-reference blocks name, directly or through the models they reach, get a compiled diagram
// that belongs to top's compilation (VQRootBD::getCompBd, VQCompBD::getTopModel); a model that has
// a compiled diagram keeps it, now belonging to top's compilation. Models that are not loaded are
// left out; the compile flags above stay as they are.
void compileModelHierarchy(VQRootBD& top);

// Whether the block or diagram exists now; false for a pointer to one that was destroyed.
bool isLiveBlock(const VQBlock* b);
bool isLiveDiagram(const VQRootBD* bd);

// Logs.
const std::vector<const vqGraph*>& invalidatedGraphs();
const std::vector<const VQBlock*>& evalParamsCalls();
const std::vector<const VQRootBD*>& dirtyMarks();
// The colour last set on a block through blk_SetFGColorPtr, or null.
const VQColor* foregroundColorSetOn(const VQBlock* b);
void clearLogs();

}  // namespace vqhost
