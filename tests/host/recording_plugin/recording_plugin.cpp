// A plug-in that only records the hooks the host raises, with their arguments,
// so the host session's order of events can be checked without the registry.
//
// Blocks are written as their full paths, sets as their sorted paths. The
// knobs let a test make the forwarding hooks answer a diagnostic, or make one
// hook throw the host's exception.
#include <algorithm>
#include <boost/any.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/event_queue.hpp"
#include "vq/exception.hpp"
#include "vq/graph.hpp"
#include "vq/signature_types.hpp"

namespace {
// One log for the whole plug-in: hooks append to it through record(), and vqRecordingPluginLog()
// hands out its address, so the test reads and clears this same vector. Nothing in the plug-in
// empties it, so entries stay from one test to the next until the reader clears them.
std::vector<std::string> g_log;
// A process-wide switch read by answer() and by the compiled diagram's destroy hook. It keeps its
// value until it is set again, so a test that turns it on has to turn it off.
bool g_answerDiagnostics = false;
// Compared for equality with the short hook name passed to record(), such as "CloneBlock", not
// with the exported function's name. The empty string means that no hook throws, because no
// recorded name is empty.
std::string g_throwIn;

std::string text(const std::u16string& s) { return xqs::string::cvt_ustring_string(s); }
std::string text(const vqsvString& s) { return text(s.ustr()); }
std::string text(const VQRootBD* bd) { return bd ? text(bd->getName()) : "null"; }
// A null block is written as "null" instead of being dereferenced. The path tells where the block
// lies at the moment of the call: "top/Sub/A" inside a model, but just "Lone" for a block that
// lies in no graph.
std::string text(const VQBlock* b) { return b ? text(b->getFullPath(false)) : "null"; }
// The index counts from zero and the log from one, so the port with index 1 of top/G is written
// "top/G:2".
std::string text(const vqPort* p) {
    return p ? text(p->getOwner()) + ":" + std::to_string(p->getIndex() + 1) : "null";
}
// The iteration order of an unordered_set is unspecified, so the paths are sorted as text to make
// the log line repeatable. An empty set gives "{}", and the blocks top/B and top/A give
// "{top/A,top/B}".
std::string text(const std::unordered_set<VQBlock*>& blocks) {
    std::vector<std::string> paths;
    for (const VQBlock* b : blocks) paths.push_back(text(b));
    std::sort(paths.begin(), paths.end());
    std::string out = "{";
    // The string starts as the single brace, so a size above 1 means that a path is already there
    // and a comma is due.
    for (const auto& p : paths) out += (out.size() > 1 ? "," : "") + p;
    return out + "}";
}

// Each hook passes through here. Without arguments the entry is the bare hook name, with no
// trailing space, which the tests compare literally.
void record(const std::string& hook, const std::string& args = {}) {
    g_log.push_back(args.empty() ? hook : hook + " " + args);
    // The entry is pushed before the throw, so a hook that throws still shows in the log. Whatever
    // the hook would do after record(), such as answering a diagnostic, is skipped.
    if (hook == g_throwIn)
        throw tovrin::core::except::IException(mirel_core::BaseMsgID("Vornix:Test", "Thrown", {hook}));
}

// Makes a new diagnostic on each call and gives it up to whoever receives the pointer; the plug-in
// keeps no reference to it. Null stands for no objection and is the answer while the switch is
// off.
vqsvDiagnosticImpl* answer(const std::string& hook) {
    if (!g_answerDiagnostics) return nullptr;
    return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Vornix:Test", "Answered", {hook}), "");
}

vqsvDiagnosticImpl* blockEvent(const char* hook, VQRootBD* bd, VQBlock* blk) {
    record(hook, "bd=" + text(bd) + " blk=" + text(blk));
    return answer(hook);
}

// The option is written as its number, so a test that copies with option 1 expects "option=1".
void scrapEvent(const char* hook, CopyRefOption option, const std::unordered_set<VQBlock*>& blocks) {
    record(hook, "option=" + std::to_string(option) + " blocks=" + text(blocks));
}
}  // namespace

// The three knobs have C linkage because the test looks them up by their plain names. That lookup
// checks no types, so a changed signature here must be changed in the test's casts as well.
extern "C" std::vector<std::string>* vqRecordingPluginLog() { return &g_log; }
extern "C" void vqRecordingPluginAnswerDiagnostics(bool answer) { g_answerDiagnostics = answer; }
// Null is turned into the empty string, which switches throwing off; assigning a null pointer to a
// std::string would be undefined.
extern "C" void vqRecordingPluginThrowIn(const char* hook) { g_throwIn = hook ? hook : ""; }

// The forwarding hooks keep C++ linkage. The host's table holds their mangled names, which encode
// the parameter types, so changing a parameter changes the symbol the host has to find.
vqsvDiagnosticImpl* blkmapDispatcherAddBlockEvent(VQRootBD* bd, VQBlock* blk) {
    return blockEvent("AddBlock", bd, blk);
}
vqsvDiagnosticImpl* blkmapDispatcherDestroyBlockEvent(VQRootBD* bd, VQBlock* blk) {
    return blockEvent("DestroyBlock", bd, blk);
}
vqsvDiagnosticImpl* blkmapDispatcherRemoveBlockEvent(VQRootBD* bd, VQBlock* blk) {
    return blockEvent("RemoveBlock", bd, blk);
}
void blkmapDispatcherEditBatchEvent(VQRootBD* bd, const vqplugin::PluginChangeReport&) {
    record("EditBatch", "bd=" + text(bd));
}
void blkmapDispatcherBreakLibraryLinkEvent(VQRootBD* bd, VQBlock* blk) {
    blockEvent("BreakLibraryLink", bd, blk);
}
void blkmapDispatcherReferenceInstantiatedEvent(VQRootBD* bd, VQBlock* blk) {
    blockEvent("ReferenceInstantiated", bd, blk);
}
void blkmapDispatcherReferenceReinstantiatedEvent(VQRootBD* bd, VQBlock* blk) {
    blockEvent("ReferenceReinstantiated", bd, blk);
}
void blkmapDispatcherCloneBlockEvent(VQRootBD* bd, VQBlock* source, VQBlock* copy) {
    record("CloneBlock", "bd=" + text(bd) + " source=" + text(source) + " copy=" + text(copy));
}
void blkmapDispatcherDestroyModelEvent(VQRootBD* bd) { record("DestroyModel", "bd=" + text(bd)); }
// The diagram must not be null here, although text() would accept it, because its root graph is
// read. The count covers the blocks directly in that graph, taken while the hook runs.
vqsvDiagnosticImpl* blkmapDispatcherPostModelLoadEvent(VQRootBD* bd) {
    record("PostModelLoad",
           "bd=" + text(bd) + " blocks=" + std::to_string(bd->getRootGraph()->blocks().size()));
    return answer("PostModelLoad");
}
void blkmapDispatcherSetSignalNameEvent(VQRootBD* bd, vqPort* port, const vqsvString& name,
                                        vqsvDiagnosticImpl*&) {
    record("SetSignalName", "bd=" + text(bd) + " port=" + text(port) + " name=" + text(name));
}
void blkmapDispatcherSetSignalLabelEvent(VQRootBD* bd, VQBlock* blk, vqPort* port, const vqsvString& label) {
    record("SetSignalLabel",
           "bd=" + text(bd) + " blk=" + text(blk) + " port=" + text(port) + " label=" + text(label));
}
// The new value must be held as a std::u16string; any other type makes any_cast throw. Beside it
// the block's own value is read back, so "value=3 now=3" proves that the change was made before
// the hook was raised.
vqsvDiagnosticImpl* blkmapDispatcherBlockParamChangeEvent(VQRootBD* bd, VQBlock* blk, VQPrmDesc* prm,
                                                          const boost::any& value) {
    record("BlockParamChange",
           "bd=" + text(bd) + " blk=" + text(blk) + " prm=" + (prm ? prm->getName() : "null") + " value=" +
               text(boost::any_cast<std::u16string>(value)) + " now=" + text(blk->getGrPrmUValue(prm)));
    return answer("BlockParamChange");
}
vqsvDiagnosticImpl* blkmapDispatcherQIDSpaceUpdateEvent(VQBlock* blk, const std::string& oldStr,
                                                        const std::string& newStr) {
    record("QIDSpaceUpdate", "blk=" + text(blk) + " old=" + oldStr + " new=" + newStr);
    return answer("QIDSpaceUpdate");
}
void blkmapDispatcherBeginExecuteDropEvent() { record("BeginExecuteDrop"); }
void blkmapDispatcherEndExecuteDropEvent() { record("EndExecuteDrop"); }
void blkmapDispatcherSuccessfulDropEvent() { record("SuccessfulDrop"); }
// Of the four sets only the blocks reach the log. The same holds for the other scrap graph hooks,
// so a change in the segments, annotations or connectors passed does not show in a test.
void blkmapDispatcherClearScrapGraphEvent(CopyRefOption option, const std::unordered_set<VQBlock*>& blocks,
                                          const std::unordered_set<vqSegment*>&,
                                          const std::unordered_set<vqAnnotation*>&,
                                          const std::unordered_set<vqConnector*>&) {
    scrapEvent("ClearScrapGraph", option, blocks);
}
void blkmapDispatcherBeginCopyToScrapGraphEvent(CopyRefOption option,
                                                const std::unordered_set<VQBlock*>& blocks,
                                                const std::unordered_set<vqSegment*>&,
                                                const std::unordered_set<vqAnnotation*>&,
                                                const std::unordered_set<vqConnector*>&) {
    scrapEvent("BeginCopyToScrapGraph", option, blocks);
}
void blkmapDispatcherEndCopyToScrapGraphEvent(CopyRefOption option,
                                              const std::unordered_set<VQBlock*>& blocks,
                                              const std::unordered_set<vqSegment*>&,
                                              const std::unordered_set<vqAnnotation*>&,
                                              const std::unordered_set<vqConnector*>&) {
    scrapEvent("EndCopyToScrapGraph", option, blocks);
}
void blkmapDispatcherBeginPasteFromScrapGraphEvent(CopyRefOption option,
                                                   const std::unordered_set<VQBlock*>& blocks,
                                                   const std::unordered_set<vqSegment*>&,
                                                   const std::unordered_set<vqAnnotation*>&,
                                                   const std::unordered_set<vqConnector*>&) {
    scrapEvent("BeginPasteFromScrapGraph", option, blocks);
}
void blkmapDispatcherEndPasteFromScrapGraphEvent(CopyRefOption option,
                                                 const std::unordered_set<VQBlock*>& blocks,
                                                 const std::unordered_set<vqSegment*>&,
                                                 const std::unordered_set<vqAnnotation*>&,
                                                 const std::unordered_set<vqConnector*>&) {
    scrapEvent("EndPasteFromScrapGraph", option, blocks);
}
void blkmapDispatcherSuccessfulPasteFromScrapGraphEvent(CopyRefOption option,
                                                        const std::unordered_set<VQBlock*>& blocks,
                                                        const std::unordered_set<vqSegment*>&,
                                                        const std::unordered_set<vqAnnotation*>&,
                                                        const std::unordered_set<vqConnector*>&) {
    scrapEvent("SuccessfulPasteFromScrapGraph", option, blocks);
}
void blkmapDispatcherStartOfMasterCompileEvent(VQCompBD*, vqes::EventDiagnosticQueue&) {
    record("StartOfMasterCompile");
}
void blkmapDispatcherStartOfCompileEvent(VQCompBD*, vqes::EventDiagnosticQueue&) { record("StartOfCompile"); }
void blkmapDispatcherPostUpdateReferenceEvent(VQCompBD*) { record("PostUpdateReference"); }
void blkmapDispatcherEndOfModelCompileEvent(VQCompBD*, vqes::EventDiagnosticQueue&) {
    record("EndOfModelCompile");
}
// This hook returns nothing, so its answer is appended to the diagnostic in the caller's queue.
// The check on the switch keeps a null answer from being appended. A null compiled diagram is
// logged as "top=null".
void blkmapDispatcherDestroyCBDEvent(VQCompBD* cbd, vqes::EventDiagnosticQueue& queue) {
    record("DestroyCBD", "top=" + text(cbd ? cbd->getTopModel() : nullptr));
    if (g_answerDiagnostics)
        vqsvConcatenateDiagnosticsNoCheck(queue.diagnostic(), answer("DestroyCBD"), false);
}
// The link and simulation hooks log their bare names, so tests can check their order but not which
// executable diagram they were given.
void blkmapDispatcherStartOfLinkEvent(VQExecBD*) { record("StartOfLink"); }
void blkmapDispatcherPreStartOfSimEvent(VQExecBD*) { record("PreStartOfSim"); }
void blkmapDispatcherEndOfLinkEvent(VQExecBD*, vqsvDiagnosticImpl* const&) { record("EndOfLink"); }
void blkmapDispatcherRunTimeUpdateEvent(VQExecBD*) { record("RunTimeUpdate"); }
