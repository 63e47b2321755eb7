// An editing session of the host: it loads a plug-in and raises the plug-in's
// event hooks the way the host does while a user edits, copies, pastes, loads,
// saves and closes models.
//
// Every operation changes the models first as the host would and raises the
// hooks in the host's order around that change. The builder's plain set-up
// functions raise nothing, so a situation can still be built silently and an
// operation of the session then run on it.
//
// A diagnostic that a hook answers is taken over by the host: shown as a
// warning (vqhost::warningLog) and destroyed. A host exception leaving a hook
// is shown the same way; any other exception leaves the operation.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/plugin_hooks.hpp"
#include "vq/string.hpp"

namespace vqhost {

class RemovalHistory;

using DiagnosticPtr = std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter>;

// What the host asks of the plug-in's manager directly, as its own code does where it links the
// plug-in, rather than through a hook. A service left empty is a call the session leaves out.
struct PluginServices {
    // Before a model is written (old name, new name); a diagnostic stops the write.
    std::function<vqsvDiagnosticImpl*(VQRootBD*, const vqsvString&, const vqsvString&)> preModelSave;
    // After a model was written (old name, new name).
    std::function<vqsvDiagnosticImpl*(VQRootBD*, const vqsvString&, const vqsvString&)> postModelSave;
    // Before a model closes; a host exception refuses the close.
    std::function<std::vector<VQRootBD*>(VQRootBD*)> checkModelCloseAccess;
    // Before a block is removed; a diagnostic refuses the removal.
    std::function<vqsvDiagnosticImpl*(const VQBlock*)> checkBlockDeleteAccess;
    // The brackets of a drag-and-drop copy and of a custom clone.
    std::function<void(BlockSet*)> startDragAndDrop;
    std::function<void(BlockSet*)> endDragAndDrop;
    std::function<void(BlockSet*)> startCustomClone;
    std::function<void(BlockSet*)> endCustomClone;
};

class HostSession {
public:
    // Loads the plug-in by its file name from the host library's own folder and finds its hooks,
    // and installs the block libraries (vq/block_types.hpp) whose classes the session's blocks of
    // their types are made as. Throws std::runtime_error when the plug-in cannot be loaded or lacks a
    // hook; a block library that cannot be installed leaves its blocks the host's own.
    explicit HostSession(const std::string& pluginFileName, PluginServices services = {},
                         const std::vector<std::string>& blockLibraries = {});
    // Removed blocks still kept for undo are destroyed, raising nothing: the session is over. The
    // block libraries are withdrawn.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Runs after every operation of the session that returns normally, with the operation's name.
    void setAfterEachOperation(std::function<void(const std::string&)> observer);

    // ---- Blocks ----------------------------------------------------------------------------------
    // Puts the block (with whatever it holds) into g, named when a name is given, and raises the
    // add hook for it and every block inside it, outer blocks first, then the instantiation hook for
    // each library link it brings. An empty qid lets the host choose the identifier.
    template <class T>
    T& add(vqGraph* g, std::unique_ptr<T> block, const std::string& name = {}, const std::string& qid = {}) {
        T& ref = *block;
        place(g, std::unique_ptr<VQBlock>(std::move(block)), name, qid);
        return ref;
    }
    VQBlock& addBlock(vqGraph* g, int typeCode, const std::string& typeName, const std::string& name,
                      const std::string& qid = {});
    SubsystemBlock& addSubsystem(vqGraph* g, const std::string& name, bool ownQIDSpace = false,
                                 const std::string& qid = {});
    ModelRefBlock& addModelRef(vqGraph* g, const std::string& name, const std::string& modelName,
                               const std::string& qid = {});
    // Asks the plug-in whether the block may go; when it may, takes it out of its graph (kept for
    // undo) and raises the remove hook for it and every block inside it, outer blocks first. Its
    // identifiers stay taken in the QID space it left while it is kept.
    // False, with the refusal shown as a warning, when it may not.
    bool remove(VQBlock& block);
    // Puts the last removed block back into the graph it came from, with the identifiers it had,
    // and raises the add hooks as add does. Null when nothing is left to undo. Should an identifier
    // have been given to another block meanwhile (only the builder's set-up can do that), the
    // block returning gets a new one, as renumberQIDSpace gives it, hook included.
    VQBlock* undoRemove();
    // Raises the destroy hook for every block inside the block, innermost first, then for the
    // block, and destroys it. The block may lie in a graph or be a removed one kept for undo.
    // Removed blocks kept for undo that left a graph inside the block go with it, their destroy
    // hooks raised before that of the block whose graph they left: nothing is left to undo them
    // into.
    void destroy(VQBlock& block);
    // Destroys every removed block kept for undo, as destroy does.
    void clearUndoHistory();

    // ---- The clipboard and clones ----------------------------------------------------------------
    // Replaces the clipboard by copies of the blocks: a clipboard that holds blocks is cleared
    // first; then the begin-copy hook with the source blocks, the clone hook for every copied block
    // (nested ones too), and the end-copy hook with the copies now in the clipboard graph.
    void copy(const std::vector<VQBlock*>& blocks, CopyRefOption option = 0);
    // Copies of the clipboard's blocks into target, each with the identifiers of its original
    // where they are free in target's QID space and new ones where they are not: the begin-paste
    // hook, then per pasted block the clone hooks and the add hooks, then the end-paste and
    // successful-paste hooks. Answers the pasted blocks.
    std::vector<VQBlock*> paste(vqGraph* target, CopyRefOption option = 0);
    // The clear hook with the clipboard's blocks, then the blocks are destroyed (removed blocks
    // kept for undo that left a graph inside them first, as destroy does). Nothing happens when the
    // clipboard is empty.
    void clearClipboard();
    // A copy of source dropped into target by drag and drop (identifiers as in paste).
    VQBlock& dragCopy(VQBlock& source, vqGraph* target);
    // A copy of source made by a custom clone (identifiers as in paste).
    VQBlock& customClone(VQBlock& source, vqGraph* target);

    // ---- Models ----------------------------------------------------------------------------------
    // Loads the model from its file and raises the post-load hook; a model that is loaded already
    // is answered as it is, and null when there is no file.
    VQRootBD* open(const std::string& name);
    // Asks the plug-in before the write, writes the model and tells the plug-in after it. Answers
    // the refusal that stopped the write, or null when the model was written.
    DiagnosticPtr save(VQRootBD& bd);
    // The same under a new name: the file is written under the new name and the diagram renamed
    // before the plug-in is told.
    DiagnosticPtr saveAs(VQRootBD& bd, const std::string& newName);
    // Asks the plug-in, raises the destroy-model hook and closes the model (its blocks' classes
    // see their destructors run). Removed blocks kept for undo that left the model go with it,
    // after the destroy-model hook, with no hook raised for them, as for its other blocks.
    // False, with the refusal shown as a warning, when refused.
    bool close(VQRootBD& bd);

    // ---- Parameters, signals, QIDs, links and references -----------------------------------------
    void setParameter(VQBlock& block, const std::string& name, const std::string& value8);
    void setSignalName(vqPort& port, const std::string& name8);
    void setSignalLabel(vqPort& port, const std::string& label8);
    // Gives the block a new identifier in its QID space and raises the QID-space hook with the
    // block's full QID before and after. Throws std::invalid_argument for a block that lies in no
    // graph, and when the identifier is taken in that space (by a block lying there or by a removed
    // one kept for undo).
    void renumberQIDSpace(VQBlock& block, const std::string& newId);
    void breakLibraryLink(VQBlock& block);
    // Fills the linked subsystem with copies of its library block's contents and raises the
    // instantiation hook. The copies keep their library identifiers where they are free in the
    // subsystem's QID space and get new ones where they are not, as in paste. Throws
    // std::logic_error when the block's library block cannot be found.
    void instantiateReference(SubsystemBlock& block);
    // Destroys the contents (removed blocks kept for undo that left a graph inside them go, as in
    // destroy), so their identifiers are free again, fills the subsystem again from its library
    // block, each block under the identifiers the block of its name had (where free), and raises
    // the re-instantiation hook.
    void reinstantiateReference(SubsystemBlock& block);
    void reportEditBatch(VQRootBD& bd);

    // ---- Compilation and simulation --------------------------------------------------------------
    // Compiles the model as the top model of a compilation (vqhost::compileModelHierarchy: the
    // loaded models it references join it) and raises the compile hooks for the model's compiled
    // diagram.
    void compile(VQRootBD& bd);
    // Raises the compiled-diagram destruction hook and destroys the model's compiled diagram.
    // Nothing happens when the model has none.
    void destroyCompiledDiagram(VQRootBD& bd);
    void simulate();

    const PluginHooks& hooks() const { return hooks_; }
    void* library() const { return library_; }

private:
    class Operation;

    VQBlock& place(vqGraph* g, std::unique_ptr<VQBlock> block, const std::string& name,
                   const std::string& qid);
    void raiseAdded(VQRootBD* bd, VQBlock* block);
    // The library links a new block brings (itself, or inside it) are instantiated as the host
    // resolves them; their contents came with the block.
    void raiseLinksInstantiated(VQRootBD* bd, const std::vector<VQBlock*>& blocks);
    // Raises the destroy hooks of the block and what lies inside it, innermost first, and destroys
    // the removed blocks that left a graph inside it (after the blocks lying in that graph).
    void raiseDestroyed(VQRootBD* bd, VQBlock* block);
    // Raises the destroy hooks of a removed block kept for undo, as destroy does, and destroys it.
    void destroyRemoved(VQBlock* block);
    // Destroys every removed block kept for undo that left a graph inside the block (not the
    // block itself), innermost first.
    void destroyRemovedInside(const VQBlock* block);
    // Destroys every removed block kept for undo that left the graph itself.
    void destroyRemovedFrom(const vqGraph* graph);
    VQBlock& cloneInto(VQBlock& source, vqGraph* target);
    // The identifiers the contents of a subsystem had, per block name, in walk order.
    using PreviousIdentifiers = std::map<std::u16string, std::vector<std::string>>;
    void fillFromLibrary(SubsystemBlock& block, const PreviousIdentifiers& previous);
    // The host takes over what a hook answers.
    void take(vqsvDiagnosticImpl* d);
    // Runs a call of hooks; a host exception leaving it is shown as a warning.
    void raise(const std::function<void()>& call);

    void* library_ = nullptr;
    PluginHooks hooks_;
    PluginServices services_;
    std::function<void(const std::string&)> afterEach_;
    int depth_ = 0;
    std::unique_ptr<RemovalHistory> removed_;
};

}  // namespace vqhost
