// The host's events, each forwarded to the one manager operation that handles it.
#include "zqk/blkmap/host_event_hooks.hpp"

#include "registry/blkmap_manager_impl.hpp"
#include "registry/host_exception_guard.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

using zqk::blkmap::BlkMapManager;

namespace {
// The manager takes the clipboard sets by pointer and never changes them.
std::unordered_set<VQBlock*>* setOf(const std::unordered_set<VQBlock*>& blocks) {
    // No copy is made: the pointer aims at the host's own set, so it is good only while the hook's
    // argument lives, and writing through it would change the host's set.
    return const_cast<std::unordered_set<VQBlock*>*>(&blocks);
}
}  // namespace

// ---- Blocks --------------------------------------------------------------------------------------

vqsvDiagnosticImpl* blkmapDispatcherAddBlockEvent(VQRootBD* bd, VQBlock* blk) {
    return BlkMapManager::getInstance()->blockBeingAdded(bd, blk);
}

// Destroying and deleting a block are separate events with separate manager operations; the two
// hooks must not be swapped. Each hands the manager's diagnostic back to the host unread.
vqsvDiagnosticImpl* blkmapDispatcherDestroyBlockEvent(VQRootBD* bd, VQBlock* blk) {
    return BlkMapManager::getInstance()->blockBeingDestroyed(bd, blk);
}

vqsvDiagnosticImpl* blkmapDispatcherRemoveBlockEvent(VQRootBD* bd, VQBlock* blk) {
    return BlkMapManager::getInstance()->blockBeingDeleted(bd, blk);
}

void blkmapDispatcherEditBatchEvent(VQRootBD* bd, const vqplugin::PluginChangeReport& report) {
    BlkMapManager::getInstance()->handleEditBatchEvent(bd, report);
}

// For a subsystem the handler adds the block and then its contents again, dropping the
// diagnostics, since this hook has no result to carry them. The clone pairs are cleared for every
// kind of block.
void blkmapDispatcherBreakLibraryLinkEvent(VQRootBD* bd, VQBlock* blk) {
    BlkMapManager::getInstance()->LibraryLinkBroken(bd, blk);
}

// With no return value, what goes wrong while the block and its contents are added leaves the
// handler as a host exception made from the joined diagnostics. It is not caught here.
void blkmapDispatcherReferenceInstantiatedEvent(VQRootBD* bd, VQBlock* blk) {
    BlkMapManager::getInstance()->ReferenceBlockInstantiated(bd, blk);
}

// Unlike the first instantiation, the handler destroys the records of the subsystem's old contents
// before it adds the new ones, and clears the clone pairs, which may still name blocks that are
// gone.
void blkmapDispatcherReferenceReinstantiatedEvent(VQRootBD* bd, VQBlock* blk) {
    BlkMapManager::getInstance()->ReferenceBlockReinstantiated(bd, blk);
}

void blkmapDispatcherCloneBlockEvent(VQRootBD*, VQBlock* source, VQBlock* copy) {
    BlkMapManager::getInstance()->blockCloned(source, copy);
}

// ---- Models --------------------------------------------------------------------------------------

void blkmapDispatcherDestroyModelEvent(VQRootBD* bd) {
    // Without a diagram there is no root graph to hand on and nothing of the registry to close.
    if (!bd) return;
    vqsvDiagnosticImpl* d = BlkMapManager::getInstance()->modelBeingDestroyed(bd, bd->getRootGraph());
    // The event has no result, so the diagnostic ends here; without this call it would leak.
    vqsvDiagnosticDeleter()(d);
}

// Must run once the model's blocks exist: after adding them, the handler drops entries of contexts
// naming this model whose mapping blocks are still missing from the model's own QID space. Run
// earlier, it would take blocks not yet loaded for lost ones.
vqsvDiagnosticImpl* blkmapDispatcherPostModelLoadEvent(VQRootBD* bd) {
    if (!bd) return nullptr;
    return BlkMapManager::getInstance()->loadModelComplete(bd, bd->getRootGraph());
}

// ---- Signals, parameters and QIDs ----------------------------------------------------------------

void blkmapDispatcherSetSignalNameEvent(VQRootBD* bd, vqPort* port, const vqsvString& name,
                                        vqsvDiagnosticImpl*&) {
    // The handler itself ignores a null port and ports that carry no signal of a block. The
    // diagnostic argument is left as the host passed it.
    if (!bd) return;
    BlkMapManager::getInstance()->signalNameChanged(bd, port, name);
}

void blkmapDispatcherSetSignalLabelEvent(VQRootBD* bd, VQBlock*, vqPort* port, const vqsvString& label) {
    if (!bd) return;
    // The new label is passed on, and the handler pairs it with the name it reads from the port;
    // the name event does the reverse.
    BlkMapManager::getInstance()->signalLabelChanged(bd, port, label);
}

// The new value is not forwarded: where the handler needs it, as for a context block's model name,
// it reads the parameter's current value from the block.
vqsvDiagnosticImpl* blkmapDispatcherBlockParamChangeEvent(VQRootBD* bd, VQBlock* blk, VQPrmDesc* prm,
                                                          const boost::any&) {
    if (!bd) return nullptr;
    // The host shows what a hook answers; a warning the handler showed already would be shown twice.
    // The handler says so itself: an address compared after the fact may be a diagnostic made since.
    bool shown = false;
    // Two cases: a changed ModelName that resets mappings is reported as a warning and sets shown,
    // so the host gets null; a failure to close a context block's dialogs leaves shown false, so
    // its diagnostic goes to the host.
    vqsvDiagnosticImpl* result =
        BlkMapManager::getInstance()->getImpl()->BlockParamChanged(bd, blk, prm, &shown);
    if (result && shown) {
        // The result belongs to this hook once it is not returned, so it is released before null
        // is answered.
        vqsvDiagnosticDeleter()(result);
        return nullptr;
    }
    return result;
}

// The block serves only as a null check; the rename works from the two strings, moving nodes,
// records and saved snapshots from the old one to the new.
vqsvDiagnosticImpl* blkmapDispatcherQIDSpaceUpdateEvent(VQBlock* blk, const std::string& oldStr,
                                                        const std::string& newStr) {
    if (!blk) return nullptr;
    return BlkMapManager::getInstance()->blockQIDChanged(blk, oldStr, newStr);
}

// ---- Drag and drop -------------------------------------------------------------------------------
// The host's drag-and-drop bracket is the manager's own, which the host calls directly.

void blkmapDispatcherBeginExecuteDropEvent() {}
void blkmapDispatcherEndExecuteDropEvent() {}
void blkmapDispatcherSuccessfulDropEvent() {}

// ---- The clipboard graph -------------------------------------------------------------------------

void blkmapDispatcherClearScrapGraphEvent(CopyRefOption, const std::unordered_set<VQBlock*>&,
                                          const std::unordered_set<vqSegment*>&,
                                          const std::unordered_set<vqAnnotation*>&,
                                          const std::unordered_set<vqConnector*>&) {
    BlkMapManager::getInstance()->scrapGraphCleared();
}

// Only the blocks and the copy option matter to the registry; segments, annotations and connectors
// are ignored in all clipboard hooks.
void blkmapDispatcherBeginCopyToScrapGraphEvent(CopyRefOption option,
                                                const std::unordered_set<VQBlock*>& blocks,
                                                const std::unordered_set<vqSegment*>&,
                                                const std::unordered_set<vqAnnotation*>&,
                                                const std::unordered_set<vqConnector*>&) {
    BlkMapManager::getInstance()->startCopyToScrapGraph(option, setOf(blocks));
}

void blkmapDispatcherEndCopyToScrapGraphEvent(CopyRefOption, const std::unordered_set<VQBlock*>& blocks,
                                              const std::unordered_set<vqSegment*>&,
                                              const std::unordered_set<vqAnnotation*>&,
                                              const std::unordered_set<vqConnector*>&) {
    BlkMapManager::getInstance()->endCopyToScrapGraph(setOf(blocks));
}

void blkmapDispatcherBeginPasteFromScrapGraphEvent(CopyRefOption, const std::unordered_set<VQBlock*>& blocks,
                                                   const std::unordered_set<vqSegment*>&,
                                                   const std::unordered_set<vqAnnotation*>&,
                                                   const std::unordered_set<vqConnector*>&) {
    BlkMapManager::getInstance()->startPasteFromScrapGraph(setOf(blocks));
}

// Empty because the manager's end of paste runs from the successful-paste hook below; this event
// alone does not finish a paste.
void blkmapDispatcherEndPasteFromScrapGraphEvent(CopyRefOption, const std::unordered_set<VQBlock*>&,
                                                 const std::unordered_set<vqSegment*>&,
                                                 const std::unordered_set<vqAnnotation*>&,
                                                 const std::unordered_set<vqConnector*>&) {}

void blkmapDispatcherSuccessfulPasteFromScrapGraphEvent(CopyRefOption,
                                                        const std::unordered_set<VQBlock*>& blocks,
                                                        const std::unordered_set<vqSegment*>&,
                                                        const std::unordered_set<vqAnnotation*>&,
                                                        const std::unordered_set<vqConnector*>&) {
    BlkMapManager::getInstance()->endPasteFromScrapGraph(setOf(blocks));
}

// ---- Compilation and simulation ------------------------------------------------------------------

void blkmapDispatcherStartOfMasterCompileEvent(VQCompBD*, vqes::EventDiagnosticQueue&) {}
void blkmapDispatcherStartOfCompileEvent(VQCompBD*, vqes::EventDiagnosticQueue&) {}
void blkmapDispatcherPostUpdateReferenceEvent(VQCompBD*) {}
void blkmapDispatcherEndOfModelCompileEvent(VQCompBD*, vqes::EventDiagnosticQueue&) {}

void blkmapDispatcherDestroyCBDEvent(VQCompBD*, vqes::EventDiagnosticQueue& queue) {
    // A host exception is joined to the diagnostic already in the queue, or discarded when it
    // holds no items; exceptions of other types still leave the hook.
    zqk::blkmap::runQueueingHostExceptions(queue, [] { BlkMapManager::getInstance()->clearBlkCloneMap(); });
}

void blkmapDispatcherStartOfLinkEvent(VQExecBD*) {}
void blkmapDispatcherPreStartOfSimEvent(VQExecBD*) {}
void blkmapDispatcherEndOfLinkEvent(VQExecBD*, vqsvDiagnosticImpl* const&) {}
void blkmapDispatcherRunTimeUpdateEvent(VQExecBD*) {}
