// The event hooks a block-map plug-in exports, as the host finds and calls them.
//
// The hooks are plain functions of the global namespace with C++ linkage, so
// the host finds each one by its mangled name. The names live in one table
// (pluginHookTable), with the signature each must have: a hook whose
// declaration drifts is not found, and loading the plug-in fails loudly.
#pragma once

#include <boost/any.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "vq/diagnostic.hpp"
#include "vq/event_queue.hpp"
#include "vq/signature_types.hpp"
#include "vq/string.hpp"

class VQBlock;
class VQCompBD;
class VQPrmDesc;
class VQRootBD;
class vqPort;

namespace vqhost {

using BlockSet = std::unordered_set<VQBlock*>;
using SegmentSet = std::unordered_set<vqSegment*>;
using AnnotationSet = std::unordered_set<vqAnnotation*>;
using ConnectorSet = std::unordered_set<vqConnector*>;

// The hooks' types. A hook that answers a diagnostic hands it to the host, which shows it as a
// warning and destroys it.
using BlockEventHook = vqsvDiagnosticImpl* (*)(VQRootBD*, VQBlock*);
using BlockNoticeHook = void (*)(VQRootBD*, VQBlock*);
using EditBatchHook = void (*)(VQRootBD*, const vqplugin::PluginChangeReport&);
using DestroyModelHook = void (*)(VQRootBD*);
using PostModelLoadHook = vqsvDiagnosticImpl* (*)(VQRootBD*);
using CloneBlockHook = void (*)(VQRootBD*, VQBlock*, VQBlock*);
using SetSignalNameHook = void (*)(VQRootBD*, vqPort*, const vqsvString&, vqsvDiagnosticImpl*&);
using SetSignalLabelHook = void (*)(VQRootBD*, VQBlock*, vqPort*, const vqsvString&);
using BlockParamChangeHook = vqsvDiagnosticImpl* (*)(VQRootBD*, VQBlock*, VQPrmDesc*, const boost::any&);
using DropHook = void (*)();
using QIDSpaceUpdateHook = vqsvDiagnosticImpl* (*)(VQBlock*, const std::string&, const std::string&);
using ScrapGraphHook = void (*)(CopyRefOption, const BlockSet&, const SegmentSet&, const AnnotationSet&,
                                const ConnectorSet&);
using CompileQueueHook = void (*)(VQCompBD*, vqes::EventDiagnosticQueue&);
using CompileHook = void (*)(VQCompBD*);
using ExecHook = void (*)(VQExecBD*);
using EndOfLinkHook = void (*)(VQExecBD*, vqsvDiagnosticImpl* const&);

// Every hook of a loaded plug-in.
struct PluginHooks {
    BlockEventHook addBlock = nullptr;
    BlockEventHook destroyBlock = nullptr;
    BlockEventHook removeBlock = nullptr;
    EditBatchHook editBatch = nullptr;
    BlockNoticeHook breakLibraryLink = nullptr;
    BlockNoticeHook referenceInstantiated = nullptr;
    BlockNoticeHook referenceReinstantiated = nullptr;
    DestroyModelHook destroyModel = nullptr;
    PostModelLoadHook postModelLoad = nullptr;
    CloneBlockHook cloneBlock = nullptr;
    SetSignalNameHook setSignalName = nullptr;
    SetSignalLabelHook setSignalLabel = nullptr;
    BlockParamChangeHook blockParamChange = nullptr;
    DropHook beginExecuteDrop = nullptr;
    DropHook endExecuteDrop = nullptr;
    DropHook successfulDrop = nullptr;
    QIDSpaceUpdateHook qidSpaceUpdate = nullptr;
    ScrapGraphHook clearScrapGraph = nullptr;
    ScrapGraphHook beginCopyToScrapGraph = nullptr;
    ScrapGraphHook endCopyToScrapGraph = nullptr;
    ScrapGraphHook beginPasteFromScrapGraph = nullptr;
    ScrapGraphHook endPasteFromScrapGraph = nullptr;
    ScrapGraphHook successfulPasteFromScrapGraph = nullptr;
    CompileQueueHook startOfMasterCompile = nullptr;
    CompileQueueHook startOfCompile = nullptr;
    CompileHook postUpdateReference = nullptr;
    CompileQueueHook endOfModelCompile = nullptr;
    CompileQueueHook destroyCBD = nullptr;
    ExecHook startOfLink = nullptr;
    ExecHook preStartOfSim = nullptr;
    EndOfLinkHook endOfLink = nullptr;
    ExecHook runTimeUpdate = nullptr;
};

// One row of the hook table: the hook's plain name, its mangled name and its signature as a
// demangler spells it.
struct PluginHookName {
    const char* name;
    const char* mangledName;
    const char* signature;
};

// The 32 hooks, in the order of PluginHooks.
const std::vector<PluginHookName>& pluginHookTable();

// Finds every hook of a library answered by kqLoadLibrary. Throws std::runtime_error naming the
// hooks it cannot find.
PluginHooks findPluginHooks(void* library);

}  // namespace vqhost
