// The plug-in's event boundary: the functions through which the host raises its
// editing, loading, compiling and simulation events. The host finds them by
// their (mangled) names, so their declarations are part of the interface.
//
// Each hook that matters fetches the manager and ends with one call to it; the
// others do nothing. A hook that answers a diagnostic hands it to the host,
// which shows it as a warning and destroys it.
#pragma once

#include <boost/any.hpp>
#include <string>
#include <unordered_set>

#include "vq/event_queue.hpp"
#include "vq/signature_types.hpp"
#include "vq/string.hpp"

class VQBlock;
class VQCompBD;
class VQPrmDesc;
class VQRootBD;
class vqPort;
class vqsvDiagnosticImpl;

// ---- Blocks --------------------------------------------------------------------------------------
vqsvDiagnosticImpl* blkmapDispatcherAddBlockEvent(VQRootBD* bd, VQBlock* blk);
vqsvDiagnosticImpl* blkmapDispatcherDestroyBlockEvent(VQRootBD* bd, VQBlock* blk);
vqsvDiagnosticImpl* blkmapDispatcherRemoveBlockEvent(VQRootBD* bd, VQBlock* blk);
void blkmapDispatcherEditBatchEvent(VQRootBD* bd, const vqplugin::PluginChangeReport& report);
void blkmapDispatcherBreakLibraryLinkEvent(VQRootBD* bd, VQBlock* blk);
void blkmapDispatcherReferenceInstantiatedEvent(VQRootBD* bd, VQBlock* blk);
void blkmapDispatcherReferenceReinstantiatedEvent(VQRootBD* bd, VQBlock* blk);
// The diagram is not passed on: the clone map only pairs the copy with its source.
void blkmapDispatcherCloneBlockEvent(VQRootBD* bd, VQBlock* source, VQBlock* copy);

// ---- Models --------------------------------------------------------------------------------------
// Whatever the registry answers about the closing model is destroyed unreported: the model goes.
void blkmapDispatcherDestroyModelEvent(VQRootBD* bd);
vqsvDiagnosticImpl* blkmapDispatcherPostModelLoadEvent(VQRootBD* bd);

// ---- Signals, parameters and QIDs ----------------------------------------------------------------
// The diagnostic argument is the host's and is left untouched.
void blkmapDispatcherSetSignalNameEvent(VQRootBD* bd, vqPort* port, const vqsvString& name,
                                        vqsvDiagnosticImpl*& diagnostic);
void blkmapDispatcherSetSignalLabelEvent(VQRootBD* bd, VQBlock* blk, vqPort* port, const vqsvString& label);
// The new value is not read: the registry reads parameters from the block.
vqsvDiagnosticImpl* blkmapDispatcherBlockParamChangeEvent(VQRootBD* bd, VQBlock* blk, VQPrmDesc* prm,
                                                          const boost::any& value);
vqsvDiagnosticImpl* blkmapDispatcherQIDSpaceUpdateEvent(VQBlock* blk, const std::string& oldStr,
                                                        const std::string& newStr);

// ---- Drag and drop -------------------------------------------------------------------------------
void blkmapDispatcherBeginExecuteDropEvent();
void blkmapDispatcherEndExecuteDropEvent();
void blkmapDispatcherSuccessfulDropEvent();

// ---- The clipboard graph -------------------------------------------------------------------------
// Only the option and the block set are read.
void blkmapDispatcherClearScrapGraphEvent(CopyRefOption option, const std::unordered_set<VQBlock*>& blocks,
                                          const std::unordered_set<vqSegment*>& segments,
                                          const std::unordered_set<vqAnnotation*>& annotations,
                                          const std::unordered_set<vqConnector*>& connectors);
void blkmapDispatcherBeginCopyToScrapGraphEvent(CopyRefOption option,
                                                const std::unordered_set<VQBlock*>& blocks,
                                                const std::unordered_set<vqSegment*>& segments,
                                                const std::unordered_set<vqAnnotation*>& annotations,
                                                const std::unordered_set<vqConnector*>& connectors);
void blkmapDispatcherEndCopyToScrapGraphEvent(CopyRefOption option,
                                              const std::unordered_set<VQBlock*>& blocks,
                                              const std::unordered_set<vqSegment*>& segments,
                                              const std::unordered_set<vqAnnotation*>& annotations,
                                              const std::unordered_set<vqConnector*>& connectors);
void blkmapDispatcherBeginPasteFromScrapGraphEvent(CopyRefOption option,
                                                   const std::unordered_set<VQBlock*>& blocks,
                                                   const std::unordered_set<vqSegment*>& segments,
                                                   const std::unordered_set<vqAnnotation*>& annotations,
                                                   const std::unordered_set<vqConnector*>& connectors);
// A paste stays open until the successful-paste hook closes it.
void blkmapDispatcherEndPasteFromScrapGraphEvent(CopyRefOption option,
                                                 const std::unordered_set<VQBlock*>& blocks,
                                                 const std::unordered_set<vqSegment*>& segments,
                                                 const std::unordered_set<vqAnnotation*>& annotations,
                                                 const std::unordered_set<vqConnector*>& connectors);
void blkmapDispatcherSuccessfulPasteFromScrapGraphEvent(CopyRefOption option,
                                                        const std::unordered_set<VQBlock*>& blocks,
                                                        const std::unordered_set<vqSegment*>& segments,
                                                        const std::unordered_set<vqAnnotation*>& annotations,
                                                        const std::unordered_set<vqConnector*>& connectors);

// ---- Compilation and simulation ------------------------------------------------------------------
void blkmapDispatcherStartOfMasterCompileEvent(VQCompBD* cbd, vqes::EventDiagnosticQueue& queue);
void blkmapDispatcherStartOfCompileEvent(VQCompBD* cbd, vqes::EventDiagnosticQueue& queue);
void blkmapDispatcherPostUpdateReferenceEvent(VQCompBD* cbd);
void blkmapDispatcherEndOfModelCompileEvent(VQCompBD* cbd, vqes::EventDiagnosticQueue& queue);
// A host exception of the registry becomes a message of the queue.
void blkmapDispatcherDestroyCBDEvent(VQCompBD* cbd, vqes::EventDiagnosticQueue& queue);
void blkmapDispatcherStartOfLinkEvent(VQExecBD* ebd);
void blkmapDispatcherPreStartOfSimEvent(VQExecBD* ebd);
void blkmapDispatcherEndOfLinkEvent(VQExecBD* ebd, vqsvDiagnosticImpl* const& diagnostic);
void blkmapDispatcherRunTimeUpdateEvent(VQExecBD* ebd);
