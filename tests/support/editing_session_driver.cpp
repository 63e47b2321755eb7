/*
 * Turns triples of bytes into editing operations on a small world of four models and checks after
 * each step that the block mappings are still what the edits imply. A step picks an operation and
 * its operands by modulo, runs it through the host session or the mapping manager, and updates a
 * record of expected mappings kept beside the registry. Checks then compare the registry with that
 * record, and round trips compare it with what was saved. The first deviation is kept as the
 * failure and stops further steps. Host and manager state is global, so the world resets it when
 * it is built and when it goes.
 */
#include "editing_session_driver.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <utility>

#include "core/core_tags.hpp"
#include "manager_services.hpp"
#include "registry/blkmap_manager_impl.hpp"
#include "registry_invariants.hpp"
#include "session_setup.hpp"
#include "vq/array.hpp"
#include "vq/block_types.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "vq/loader.hpp"
#include "vq/session.hpp"
#include "zqk/blkmap/blk_map_util_creator.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hierarchy_walks.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {

namespace {

// Direct access to the manager's implementation, which the checks need to read the context records
// and the entry table, and the set-up needs to empty them.
BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }

std::string name8(const VQBlock* b) { return xqs::string::cvt_ustring_string(b->getName().ustr()); }
std::string name8(const VQRootBD* bd) { return xqs::string::cvt_ustring_string(bd->getName().ustr()); }
std::string typeOf(const VQBlock* b) { return xqs::string::cvt_ustring_string(b->getBlockTypeName().ustr()); }
std::string qidOf(const VQBlock* b) { return sharedutils::getBlockFullQID(b); }
// The form used in the trail and in failure texts: a block G with the full QID top:1 reads
// "G(top:1)".
std::string shown(const VQBlock* b) { return name8(b) + "(" + qidOf(b) + ")"; }

// Decided by block type name, not by C++ class. This set and the one of isContextBlock are
// disjoint, so a block of a pair can be on one side only.
bool isMappingBlock(const VQBlock* b) {
    const std::string t = typeOf(b);
    return t == "ObserverPort" || t == "InjectorInport" || t == "InjectorOutport";
}
bool isContextBlock(const VQBlock* b) {
    const std::string t = typeOf(b);
    return t == "ObserverReference" || t == "InjectorReference";
}
// Anything that is not an injector reference falls to the observer parameter, so callers pass
// context blocks only.
const char* contextModelParameter(const VQBlock* b) {
    return typeOf(b) == "InjectorReference" ? core::kInjectorModelNamePrm : core::kObserverModelNamePrm;
}
// A block without the parameter gives an empty string, the same as a parameter whose value is
// empty.
std::string parameter(const VQBlock* b, const char* name) {
    const VQPrmDesc* desc = b->getGrPrmDesc(name);
    return desc ? xqs::string::cvt_ustring_string(b->getGrPrmUValue(desc)) : std::string();
}

// The block and every block inside it, outer blocks first.
std::vector<VQBlock*> withInner(VQBlock* b) {
    // The vector is its own work list: blocks appended in the loop are visited later by the same
    // loop. It goes by index because push_back may reallocate and would invalidate iterators. The
    // block itself is always element 0, which reinstantiate relies on when it erases the first
    // element to keep the contents alone.
    std::vector<VQBlock*> out{b};
    for (std::size_t i = 0; i < out.size(); ++i)
        if (const vqGraph* child = out[i]->getChildGraph())
            for (VQBlock* inner : child->blocks()) out.push_back(inner);
    return out;
}
// Covers nested blocks as well as those of the root graph. A removed block is in no graph, so it
// is not found here; closeModel adds those from removed_. The model must not be null.
std::vector<VQBlock*> blocksOfModel(const VQRootBD* bd) {
    std::vector<VQBlock*> out;
    for (VQBlock* b : bd->getRootGraph()->blocks())
        for (VQBlock* x : withInner(b)) out.push_back(x);
    return out;
}

// The element string with every node at or below the block whose full QID was from now below the
// full QID to.
std::string renumbered(const std::string& element, const std::string& from, const std::string& to) {
    // Works node by node between the bars, and copies the bars as they are, so an element ending
    // in a bar such as "UNK|" comes out unchanged.
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = element.find('|', start);
        std::string token = element.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // The colon belongs to the compared prefix so that only whole identifiers match. With from
        // "top:2" and to "top:1000", the node "top:2:1" becomes "top:1000:1", while "top:21" stays
        // as it is.
        if (token == from || token.compare(0, from.size() + 1, from + ":") == 0)
            token = to + token.substr(from.size());
        out += token;
        if (bar == std::string::npos) return out;
        out += '|';
        start = bar + 1;
    }
}

// Whether the element lies beyond the model reference whose full QID is ref: a node of the
// reference followed by a node of the referenced model.
bool reachesThrough(const std::string& element, const std::string& ref) {
    // Split at the bars first, because the test needs two neighbouring nodes. The last piece has
    // no bar after it and is taken before the loop ends.
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = element.find('|', start);
        tokens.push_back(element.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // The following piece must contain a colon to count as a node. With ref "top:3", the element
    // "top:3|ref:1" reaches through, while "top:3|" stops at the reference itself and does not.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i] == ref && tokens[i + 1].find(':') != std::string::npos) return true;
    return false;
}

// Indexed by operation number, so the texts must stand in the order of the operation enumerators.
// A new operation needs its text at the same position: one initializer too few leaves a null
// pointer at the end, which step would turn into a std::string.
const char* const kOperationNames[EditingSessionDriver::kOperationCount] = {
    "place a mapping block",
    "place a context block",
    "map",
    "copy",
    "paste",
    "drag a copy",
    "custom clone",
    "remove",
    "undo a removal",
    "destroy",
    "clear the undo history",
    "clear the clipboard",
    "renumber",
    "change a plain parameter",
    "change the model reference's model name",
    "change a context block's context model",
    "name a signal",
    "label a signal",
    "open a context model in a context, or leave it",
    "save",
    "save under a new name",
    "save and close",
    "close without saving",
    "open",
    "checkpoint: save all, close all, reopen",
    "discard: close without saving and reopen",
    "instantiate a new library link",
    "re-instantiate a library link",
    "break a library link",
    "compile",
};

// The roles of the models of the world, with their first names.
enum Role { Design = 0, Referenced = 1, Context = 2, Context2 = 3, kRoles = 4 };
// Indexed by Role. A model's current name is in World::names_ and can differ from this one after a
// save under a new name.
const char* const kHomeNames[kRoles] = {"top", "ref", "ctx", "ctx2"};
// The library has no role, so it is not among the models that the steps edit, close or save.
const char* const kLibrary = "lib";
// What an unmapped mapping block maps to.
const char* const kUnmapped = "UNK|";

}  // namespace

// Holds the host session together with the driver's own account of what the registry should show.
// Blocks are tracked by address while their model is loaded, and by name and QID across a close
// and reopen, since the addresses do not survive that.
class EditingSessionDriver::World {
public:
    using Pair = std::pair<const VQBlock*, const VQBlock*>;  // context block, mapping block
    // What the user sees by name: per context block ("name@full QID"), per mapping block (its
    // full QID), the mapped element.
    using View = std::map<std::string, std::map<std::string, std::string>>;

    // The order matters: global state left by an earlier world is cleared first, then the live
    // counts are taken as a baseline, then the session is made, and the models are built last,
    // when the hook that checks the registry is already in place.
    explicit World(const std::string& pluginFileName) {
        vqhost::resetHost();
        vqhost::clearLoaderFaults();
        vqhost::unregisterInProcessLibrary(kBlkMapUtilCoreLibraryName);
        vqhost::clearWarningLog();
        vqhost::clearFunctionCalls();
        vqhost::clearFunctions();
        BlkMapManager::getInstance()->clearMaps();
        // The entry table is emptied separately from the records here. finish does not do this,
        // because there leftover entries are what it looks for.
        impl().entryTable.clear();
        impl().cloneOperationMode = CloneOperationMode::None;
        // The baseline is taken after the reset and before the session exists, so what finish
        // counts beyond it was created during this world.
        diagnostics_ = vqhost::liveDiagnosticCount();
        arrays_ = vqhost::liveArrayCount();
        // Stale pointers then meet a live block of another kind in every build, not only where
        // the sanitizers keep freed memory poisoned.
        vqhost::reuseHostAddresses(true);
        registerSaveAndCloseFunctions();
        // The sibling library is a block library too: its blocks are made as its classes.
        session_ = std::make_unique<vqhost::HostSession>(
            pluginFileName, managerServices(), std::vector<std::string>{kBlkMapUtilCoreLibraryName});
        // The hook captures this, so the world must stay at one address while the session lives.
        // It runs after single host operations, which pins a fault to one of them even when a step
        // performs several.
        session_->setAfterEachOperation([this](const std::string& op) { checkRegistry("after " + op); });
        for (int r = 0; r < kRoles; ++r) names_[r] = kHomeNames[r];
        build();
    }

    // Runs after a failure too, so a failed world leaves no state for the next one. The session
    // goes first, while the rest of the host is still set up. After a completed finish it is
    // already gone, and resetting it again does nothing.
    ~World() {
        session_.reset();
        BlkMapManager::getInstance()->clearMaps();
        impl().entryTable.clear();
        vqhost::resetHost();
        vqhost::clearFunctionCalls();
        vqhost::clearWarningLog();
        vqhost::clearFunctions();
        vqhost::reuseHostAddresses(false);
    }

    // Empty means that nothing has gone wrong so far. Once set it is not replaced, and steps and
    // checks return early.
    std::string failure;
    // One line per step, written before the operation runs and extended with what it did.
    std::vector<std::string> trail;

    // The operation number is reduced modulo the count, so any byte is a valid operation. The
    // meaning of a and b depends on the operation; often one byte carries two choices.
    void step(std::uint8_t operation, std::uint8_t a, std::uint8_t b) {
        if (!failure.empty()) return;
        const int op = operation % kOperationCount;
        // Recorded before the operation runs, so that the step that throws or fails is the last
        // one in the trail.
        trail.push_back(std::string(kOperationNames[op]) + " [" + std::to_string(op) + " " +
                        std::to_string(a) + " " + std::to_string(b) + "]");
        try {
            const std::string did = run(op, a, b);
            if (!did.empty()) trail.back() += ": " + did;
        } catch (const std::exception& e) {
            // An operation may be refused but must not throw, so an exception is a failure of its
            // own and does not leave the driver. Only exceptions derived from std::exception are
            // caught.
            fail(std::string("an exception left the operation: ") + e.what());
        }
        vqhost::clearFunctionCalls();
        // Skipped after a failure: the record of expected mappings may be half updated then, and
        // the first message is the useful one.
        if (failure.empty()) checkStep();
    }

    // Checks the last round trip and then that everything can be taken down without leftovers. It
    // ends the session, so no step may follow it.
    void finish() {
        if (!failure.empty()) return;
        trail.push_back("the end: checkpoint, contexts first");
        checkpoint(true);
        if (!failure.empty()) return;
        // Goes through the roles backwards, so the context models are closed before the design
        // model whose context blocks name them.
        for (int r = kRoles - 1; r >= 0; --r)
            if (VQRootBD* bd = loaded(static_cast<Role>(r))) {
                if (!closeModel(bd)) return fail("closing " + name8(bd) + " at the end was refused");
            }
        // The clipboard and the undo history can still hold blocks after all models are closed, so
        // they are emptied before anything is counted.
        session_->clearClipboard();
        session_->clearUndoHistory();
        if (!failure.empty()) return;
        session_.reset();
        BlkMapManager::getInstance()->clearMaps();
        // clearMaps drops the records, and the entries are expected to go with them. The table is
        // therefore examined as it is, not cleared first.
        if (!impl().entryTable.empty()) return fail("entries outlived their records");
        vqhost::resetHost();
        vqhost::clearFunctionCalls();
        vqhost::clearWarningLog();
        // Compared for equality with the baseline, so a count that fell below it is reported as
        // well.
        if (vqhost::liveDiagnosticCount() != diagnostics_) return fail("diagnostics leaked");
        if (vqhost::liveArrayCount() != arrays_) return fail("host arrays leaked");
    }

private:
    // ---- Checks --------------------------------------------------------------------------------

    void fail(const std::string& what) {
        // The first failure wins, since what goes wrong after it is likely a consequence.
        if (failure.empty()) failure = what;
    }

    // Called both by the session's hook and by checkStep. It does nothing once a failure is set,
    // so the registry is printed for the first unsound state only.
    void checkRegistry(const std::string& when) {
        if (!failure.empty()) return;
        const std::vector<std::string> violations = registryViolations();
        if (violations.empty()) return;
        std::string text = "the registry is not sound " + when + ":";
        for (const auto& v : violations) text += "\n    " + v;
        // What the registry holds, to read the report by.
        printRegistry("The registry " + when + ":");
        fail(text);
    }

    // Every pair whose context block and mapping block are live and bound in a loaded model.
    static std::map<Pair, std::string> visible() {
        // Keyed by block address, so the result is good for comparison only until a block in it is
        // destroyed. Most checks take a new one after the operation.
        std::map<Pair, std::string> out;
        for (const auto& ctx : impl().mappingContextPool.records()) {
            // A context record can exist without a usable block: not bound yet, marked deleted, or
            // in no loaded model. Its entries are not something the user could see, so they are
            // left out.
            if (!ctx->ctxVQBlk || ctx->deleted || !ctx->rootBD) continue;
            for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(ctx)) {
                // The entry holds its mapping block weakly. An expired one is skipped here in the
                // same way as one that is deleted or not bound.
                auto blk = e.MapBlk.lock();
                if (!blk || blk->deleted || !blk->mapVQBlk || !blk->rootBD) continue;
                out[{ctx->ctxVQBlk, blk->mapVQBlk}] = mappedString(e.MapObj);
            }
        }
        return out;
    }
    // Looks at the first element only. "-" stands for no object or an object without elements,
    // which is different from the explicit unmapped value "UNK|".
    static std::string mappedString(const MappableObject* obj) {
        return obj && obj->getNumHierElements() ? obj->getHierElement(0)->getHierElementStr() : "-";
    }
    static std::string contextKey(const VQBlock* ctxBlock) { return name8(ctxBlock) + "@" + qidOf(ctxBlock); }
    // Replaces the block addresses of visible by names and QIDs, so that a view taken before a
    // close can be compared with one taken after the reopen.
    static View view() {
        View out;
        for (const auto& [pair, element] : visible())
            out[contextKey(pair.first)][qidOf(pair.second)] = element;
        return out;
    }
    static std::string describe(const View& v) {
        std::string s;
        for (const auto& [c, blocks] : v)
            for (const auto& [b, to] : blocks) s += "\n      " + c + ": " + b + " -> " + to;
        return s.empty() ? "\n      (none)" : s;
    }
    // The part before the first colon: "top:2:1" gives "top". A string without a colon is returned
    // whole, because substr is then given npos as its length.
    static std::string modelOfQID(const std::string& qid) { return qid.substr(0, qid.find(':')); }
    // The pairs of the view that a block of the model is in.
    static View restricted(const View& v, const std::string& model) {
        View out;
        for (const auto& [c, blocks] : v) {
            // A context key has the form name@QID. It is split at the last @, so a block name
            // containing that sign does no harm. For "ObsA@top:5" the model compared is "top".
            const bool ctxIn = modelOfQID(c.substr(c.rfind('@') + 1)) == model;
            for (const auto& [b, to] : blocks)
                if (ctxIn || modelOfQID(b) == model) out[c][b] = to;
        }
        return out;
    }

    // What differs between what was saved and what came back, empty when nothing does. A pair may
    // come back that was not there before, unmapped: a context block placed by a single add has
    // no entries until its model loads again, and loading gives it one for every mapping block of
    // its context model.
    static const std::string* find(const View& v, const std::string& ctx, const std::string& blk) {
        // Returns a pointer into the view, or null when either level of the key is absent. It must
        // not outlive the view. Looking up with find instead of operator[] keeps the const view
        // from gaining empty entries.
        auto c = v.find(ctx);
        if (c == v.end()) return nullptr;
        auto b = c->second.find(blk);
        return b == c->second.end() ? nullptr : &b->second;
    }
    // Two passes, since neither side alone shows everything: the first finds pairs lost or
    // changed, the second pairs that appeared. A pair saved as "UNK|" that returns with an element
    // is reported by the first; a pair absent before that returns as "UNK|" is reported by
    // neither.
    static std::string difference(const View& saved, const View& back) {
        std::string out;
        for (const auto& [c, blocks] : saved)
            for (const auto& [b, to] : blocks) {
                const std::string* came = find(back, c, b);
                if (!came)
                    out += "\n      " + c + ": " + b + " -> " + to + " did not come back";
                else if (*came != to)
                    out += "\n      " + c + ": " + b + " -> " + to + " came back as " + *came;
            }
        for (const auto& [c, blocks] : back)
            for (const auto& [b, to] : blocks) {
                if (!find(saved, c, b) && to != kUnmapped)
                    out += "\n      " + c + ": " + b + " -> " + to + " came back, and was not there";
            }
        return out;
    }

    // What the user made (or got back from a checkpoint) is still there as it was.
    void checkStep() {
        // Soundness comes first, because comparing mappings read from an unsound registry would
        // only hide the real cause.
        checkRegistry("after the step");
        if (!failure.empty()) return;
        // The comparison goes one way: what made_ expects must be there, but a visible pair that
        // made_ does not know is accepted. Operations with an unsettled outcome use this by
        // erasing their pairs from made_.
        const auto now = visible();
        for (const auto& [pair, expected] : made_) {
            // A removed block's pairs are not visible, but they stay in made_. After an undo the
            // block leaves removed_, and the old mapping is then demanded again.
            if (removed_.count(pair.first) || removed_.count(pair.second)) continue;
            auto it = now.find(pair);
            if (it == now.end())
                return fail("the mapping " + contextKey(pair.first) + ": " + qidOf(pair.second) + " -> " +
                            expected + " disappeared");
            if (it->second != expected)
                return fail("the mapping " + contextKey(pair.first) + ": " + qidOf(pair.second) + " -> " +
                            expected + " changed to " + it->second);
        }
    }

    // ---- The world -----------------------------------------------------------------------------

    void buildContextModel(VQRootBD& bd, bool injector) {
        // Gives a context model a block of each mapping type at the root, one in a subsystem with
        // its own QID space and one inside a library link, so that later steps meet all three
        // positions. The library must exist already, as the link is instantiated from it.
        vqGraph* g = bd.getRootGraph();
        session_->addBlock(g, VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P0");
        session_->addBlock(g, VQ_BLOCKTYPE_PLUGIN, "InjectorInport", "I0");
        session_->addBlock(g, VQ_BLOCKTYPE_PLUGIN, "InjectorOutport", "O0");
        SubsystemBlock& own = session_->addSubsystem(g, "Own", true);
        session_->addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN,
                           injector ? "InjectorInport" : "ObserverPort", "P1");
        SubsystemBlock& linked = session_->addSubsystem(g, "Lib");
        vqhost::linkToLibrary(linked, libraryPath(injector));
        session_->instantiateReference(linked);
    }
    // Gives "lib/InjBlock" or "lib/ObsBlock", matching the names under which build creates the two
    // library subsystems.
    static std::string libraryPath(bool injector) {
        return std::string(kLibrary) + (injector ? "/InjBlock" : "/ObsBlock");
    }

    void build() {
        // The library, never edited: its blocks carry identifiers no other block of a context model
        // has, since an instantiation copies them as they are.
        VQRootBD& lib = vqhost::newModel(kLibrary, VQ_BD_LIBRARY);
        // One library subsystem per kind, each with a mapping block and a plain block. Both use
        // the identifiers 901 and 902, which is why a link added later gets a QID space of its
        // own.
        for (bool injector : {false, true}) {
            SubsystemBlock& block =
                vqhost::addSubsystem(lib.getRootGraph(), injector ? "InjBlock" : "ObsBlock");
            vqhost::addBlock(block.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN,
                             injector ? "InjectorInport" : "ObserverPort", "LP", "901");
            vqhost::addBlock(block.get_subsystem_graph(), 1, "Gain", "LG", "902").setNumOutputPorts(1);
        }
        // The referenced model gets its content before the design model refers to it. Its block RG
        // has identifier 1 and two output ports, which the mapping through the reference in map
        // relies on.
        VQRootBD& ref = vqhost::newModel("ref");
        session_->addBlock(ref.getRootGraph(), 1, "Gain", "RG", "1").setNumOutputPorts(2);
        VQRootBD& top = vqhost::newModel("top");
        VQRootBD& ctx = vqhost::newModel("ctx");
        VQRootBD& ctx2 = vqhost::newModel("ctx2");
        vqGraph* g = top.getRootGraph();
        // Four output ports, because map chooses among targets 0 to 3 and signal takes a port
        // number modulo 4.
        session_->addBlock(g, 1, "Gain", "G", "1").setNumOutputPorts(4);
        SubsystemBlock& sub = session_->addSubsystem(g, "Sub", true, "2");
        session_->addBlock(sub.get_subsystem_graph(), 1, "Gain", "SG", "1").setNumOutputPorts(1);
        session_->addModelRef(g, "Ref", "ref", "3");
        // Two context blocks name the same context model and a third names the other one, so one
        // mapping block can be mapped differently in two contexts from the start.
        placeContextBlock(*session_, g, "ObsA", "ctx", false);
        placeContextBlock(*session_, g, "ObsB", "ctx", false);
        placeContextBlock(*session_, g, "Inj", "ctx2", true);
        buildContextModel(ctx, false);
        buildContextModel(ctx2, true);
        // Gives each model a file. Without it, closing one without saving would leave nothing to
        // open again.
        for (int r = 0; r < kRoles; ++r)
            if (auto refusal = session_->save(*loaded(static_cast<Role>(r))))
                return fail(std::string("the first save of ") + kHomeNames[r] + " was refused");
        // The starting expectation is what the registry shows now, unmapped pairs included.
        made_ = visible();
        takeCheckpoint();
    }

    // Looks the model up by its current name each time, and gives null when it is closed. Holding
    // a pointer per role instead would leave it dangling after a close.
    VQRootBD* loaded(Role r) const { return vqBlockDiagramSet::nameToBlockDiagram(names_[r]); }
    std::vector<VQRootBD*> loadedModels() const {
        std::vector<VQRootBD*> out;
        for (int r = 0; r < kRoles; ++r)
            if (VQRootBD* bd = loaded(static_cast<Role>(r))) out.push_back(bd);
        return out;
    }
    std::set<std::string> loadedNames() const {
        std::set<std::string> out;
        for (VQRootBD* bd : loadedModels()) out.insert(name8(bd));
        return out;
    }
    // Odd selects the second context model, even the first. Callers take further choices from a /
    // 2, so that those do not depend on this one.
    static Role contextRole(std::uint8_t a) { return a % 2 ? Context2 : Context; }
    VQRootBD* modelOfRole(std::uint8_t a) const { return loaded(static_cast<Role>(a % kRoles)); }

    // Called only when the loaded models agree with their files, after the first saves or after a
    // full round trip. Otherwise discard would compare a reopened model with a state that was
    // never written.
    void takeCheckpoint() {
        checkpoint_ = view();
        checkpointModels_ = loadedNames();
        checkpointValid_ = true;
        touched_.clear();
    }
    // By role, not by address: a model closed since may leave its address to another one.
    void touch(const VQRootBD* bd) {
        // A null pointer or a model without a role, such as the library, marks nothing.
        for (int r = 0; bd && r < kRoles; ++r)
            if (loaded(static_cast<Role>(r)) == bd) touched_.insert(r);
    }

    // ---- What the driver keeps of blocks that go ----------------------------------------------

    void forget(const std::vector<VQBlock*>& blocks) {
        // From here on addresses are only compared, not dereferenced, so this may run after the
        // blocks are destroyed. Callers must collect the full list, inner blocks included, before
        // they hand the blocks to the host.
        const std::set<const VQBlock*> gone(blocks.begin(), blocks.end());
        for (auto it = made_.begin(); it != made_.end();)
            it =
                gone.count(it->first.first) || gone.count(it->first.second) ? made_.erase(it) : std::next(it);
        for (const VQBlock* b : gone) removed_.erase(b);
        // Entries for the outer block go here; those for its inner blocks were only in removed_.
        removedTop_.erase(std::remove_if(removedTop_.begin(), removedTop_.end(),
                                         [&](const Removal& r) { return gone.count(r.block) != 0; }),
                          removedTop_.end());
        for (auto it = copied_.begin(); it != copied_.end();)
            it = gone.count(it->source) ? copied_.erase(it) : std::next(it);
        // The blocks a copied block was mapped with, too: a block made later may take the address.
        for (CopiedMapping& m : copied_)
            for (auto it = m.mapped.begin(); it != m.mapped.end();)
                it = gone.count(it->first) ? m.mapped.erase(it) : std::next(it);
        // paste uses this pointer to choose a graph near the source, so it must not be left
        // pointing at a destroyed block.
        if (gone.count(clipboardSource_)) clipboardSource_ = nullptr;
    }
    // Closes the model through the host; its blocks and its removed ones go with it.
    bool closeModel(VQRootBD* bd) {
        // Collected before the close, when the graphs can still be walked. Removed blocks are in
        // no graph and are added from removed_ by their model.
        std::vector<VQBlock*> gone = blocksOfModel(bd);
        for (const auto& [b, model] : removed_)
            if (model == bd) gone.push_back(const_cast<VQBlock*>(b));
        // A refused close changes nothing, so the set is put back. Otherwise the model would count
        // as changed and discard would skip a comparison it could make.
        const std::set<int> touchedBefore = touched_;
        touch(bd);  // while its name still finds it
        if (!session_->close(*bd)) {
            touched_ = touchedBefore;
            return false;
        }
        forget(gone);
        return true;
    }

    // ---- Picking ---------------------------------------------------------------------------------

    template <class T>
    static T* pick(const std::vector<T*>& v, std::uint8_t x) {
        // Any byte gives a valid choice: with three candidates, 7 picks index 1. Null stands for
        // an empty list, and callers answer it with a text, not a failure.
        return v.empty() ? nullptr : v[x % v.size()];
    }
    // Context blocks are looked for in the design model only, at any depth. With the design closed
    // the list is empty.
    std::vector<VQBlock*> contextBlocks() const {
        std::vector<VQBlock*> out;
        if (VQRootBD* top = loaded(Design))
            for (VQBlock* b : blocksOfModel(top))
                if (isContextBlock(b)) out.push_back(b);
        return out;
    }
    // Ordered by model and then by position in the graphs, so the same bytes pick the same block
    // when a sequence is replayed.
    std::vector<VQBlock*> mappingBlocks() const {
        std::vector<VQBlock*> out;
        for (Role r : {Context, Context2})
            if (VQRootBD* bd = loaded(r))
                for (VQBlock* b : blocksOfModel(bd))
                    if (isMappingBlock(b)) out.push_back(b);
        return out;
    }
    // The subsystems of the context models: the ones with a QID space of their own and the linked
    // ones.
    std::vector<VQBlock*> contextSubsystems(bool linkedOnly) const {
        std::vector<VQBlock*> out;
        for (Role r : {Context, Context2})
            if (VQRootBD* bd = loaded(r))
                for (VQBlock* b : blocksOfModel(bd))
                    if (dynamic_cast<SubsystemBlock*>(b) &&
                        (!linkedOnly || b->getPlatformInfo().getGrBlockIsLinked()))
                        out.push_back(b);
        return out;
    }
    // What a copy, a removal or a destroy works on, by family.
    std::vector<VQBlock*> editable(std::uint8_t family) const {
        // 0 gives mapping blocks, 1 context blocks, 2 subsystems. Since family is reduced modulo
        // 3, callers can pass a whole byte and use the quotient for a second choice.
        switch (family % 3) {
            case 0:
                return mappingBlocks();
            case 1:
                return contextBlocks();
            default:
                return contextSubsystems(false);
        }
    }
    // The same without the blocks inside a library link, which the host lets no one edit in place.
    std::vector<VQBlock*> editableInPlace(std::uint8_t family) const {
        std::vector<VQBlock*> out = editable(family);
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [](const VQBlock* b) {
                                     // The link block itself is kept, since it can be removed or
                                     // destroyed as a whole. Only what lies inside it is dropped.
                                     return sharedutils::BlockIsInActiveOrInactiveLink(b) &&
                                            !b->getPlatformInfo().getGrBlockIsLinked();
                                 }),
                  out.end());
        return out;
    }
    // Searches the root graph of the design model only, and gives null when the model is not
    // loaded.
    VQBlock* designBlock(const char* name) const {
        VQRootBD* top = loaded(Design);
        return top ? name_to_block(vqsvStringFrom8(name), top->getRootGraph()) : nullptr;
    }
    // Whether the graph is (or lies inside) the contents of a library link, which the host lets no
    // one edit in place.
    static bool insideLink(const vqGraph* g) {
        // A root graph has no owner block and so cannot be inside a link; a null graph is treated
        // the same way.
        const VQBlock* owner = g ? g->getOwnerBlock() : nullptr;
        if (!owner) return false;
        const VQRootBlockPlatformInfo& p = owner->getPlatformInfo();
        return p.getGrBlockIsLinked() || p.getGrIsBlockInactiveLink() ||
               sharedutils::BlockIsInActiveOrInactiveLink(owner);
    }
    // A graph to put copies into: the graph of the block, another context model's, a subsystem's
    // of the same model, the design model's; never the contents of a library link.
    vqGraph* targetGraph(const VQBlock* near, std::uint8_t x) const {
        // A block that is in no graph has no model to stay close to, so own is null and the
        // choices that depend on it fall through.
        VQRootBD* own = near && near->getPlatformInfo().getOwnerGraph() ? near->getBlockDiagram() : nullptr;
        // A choice that cannot be met breaks out to the design model's root graph below: for
        // instance 2 when the model has no suitable subsystem. This way a byte seldom leads to no
        // copy at all.
        switch (x % 4) {
            case 0:
                if (near && near->getPlatformInfo().getOwnerGraph() &&
                    !insideLink(near->getPlatformInfo().getOwnerGraph()))
                    return near->getPlatformInfo().getOwnerGraph();
                break;
            case 1:
                for (Role r : {Context, Context2})
                    if (VQRootBD* bd = loaded(r); bd && bd != own) return bd->getRootGraph();
                break;
            case 2:
                if (own)
                    for (VQBlock* b : blocksOfModel(own))
                        if (auto* s = dynamic_cast<SubsystemBlock*>(b);
                            s && s->hasOwnQIDSpaceFlag() && !insideLink(s->get_subsystem_graph()))
                            return s->get_subsystem_graph();
                break;
            default:
                break;
        }
        // With the design closed, the block's own root graph is the last resort. Null remains when
        // there is neither, and callers must check for it.
        if (VQRootBD* top = loaded(Design)) return top->getRootGraph();
        return own ? own->getRootGraph() : nullptr;
    }

    // The identifiers of the removed blocks kept for undo: the host keeps them taken.
    std::set<std::string> removedIdentifiers() const {
        // Holds bare identifiers without their QID space, so an identifier taken in one space is
        // avoided in the others too, which is stricter than needed but simple.
        std::set<std::string> ids;
        for (const auto& [b, model] : removed_) ids.insert(b->getQIDId());
        return ids;
    }

    std::string freshIdentifier() {
        // Never one a block of any model had, nor one a removed block holds, so a removed block that
        // comes back keeps its own.
        std::set<std::string> used = removedIdentifiers();
        for (VQRootBD* bd : loadedModels())
            for (const VQBlock* b : blocksOfModel(bd)) used.insert(b->getQIDId());
        std::string id;
        // The counter only goes up, so an identifier given out once is not given out again here,
        // even after its block was destroyed. The first candidate is "1000"; those in use are
        // skipped.
        do id = std::to_string(1000 + nextIdentifier_++);
        while (used.count(id));
        return id;
    }

    // ---- Copies ----------------------------------------------------------------------------------

    // The mappings of a mapping block or a context block as a source of a copy: per context (per
    // mapping block, for a context block), its element; where the block sits in the copied block.
    struct CopiedMapping {
        // Used as an identity and for messages. forget drops the whole record when this block is
        // destroyed.
        const VQBlock* source;
        // Positions are used because a copy gets new addresses and may get new identifiers. {0, 2}
        // means the third block inside the first block inside the copied one, and an empty path
        // the copied block itself.
        std::vector<std::size_t> path;  // child indices from the copied block down to it
        // The key is the other side of the pair: context blocks for a mapping block, mapping
        // blocks for a context block. The flag below tells which.
        std::map<const VQBlock*, std::string> mapped;
        bool context = false;
    };
    static void collectSources(VQBlock* b, std::vector<std::size_t>& path, std::vector<CopiedMapping>& out,
                               const std::map<Pair, std::string>& now) {
        const bool context = isContextBlock(b);
        if (isMappingBlock(b) || context) {
            // Takes its own copy of the path, since the shared vector goes on changing during the
            // walk.
            CopiedMapping m{b, path, {}, context};
            for (const auto& [pair, element] : now) {
                if (!context && pair.second == b) m.mapped[pair.first] = element;
                if (context && pair.first == b) m.mapped[pair.second] = element;
            }
            out.push_back(std::move(m));
        }
        // The path is extended before going down and shortened afterwards, so it describes the
        // current block at each level. Indices count all blocks of a graph, not only mapping
        // blocks, as atPath counts them too.
        if (const vqGraph* child = b->getChildGraph())
            for (std::size_t i = 0; i < child->blocks().size(); ++i) {
                path.push_back(i);
                collectSources(child->blocks()[i], path, out, now);
                path.pop_back();
            }
    }
    // A snapshot of the mappings at this moment. For a copy through the clipboard it must be taken
    // at the copy, not at the paste.
    static std::vector<CopiedMapping> sourcesOf(VQBlock* b) {
        std::vector<CopiedMapping> out;
        std::vector<std::size_t> path;
        collectSources(b, path, out, visible());
        return out;
    }
    // Null when the copy has no block at some position. checkCopies reports that as a block
    // missing from the copy.
    static VQBlock* atPath(VQBlock* b, const std::vector<std::size_t>& path) {
        for (std::size_t i : path) {
            const vqGraph* child = b ? b->getChildGraph() : nullptr;
            if (!child || i >= child->blocks().size()) return nullptr;
            b = child->blocks()[i];
        }
        return b;
    }
    // A copy in the model of its source maps, in each context, what its source maps now and
    // mapped when it was copied; a copied context block maps each mapping block as its source
    // does. A copy in another model starts from the defaults: it maps nothing but "UNK|".
    std::string checkCopies(VQBlock* copy, const std::vector<CopiedMapping>& sources) {
        // Returns a short note for the trail, or an empty text both when nothing was comparable
        // and when a check failed; the caller learns of a failure from the failure member only.
        const auto now = visible();
        int checked = 0;
        for (const CopiedMapping& m : sources) {
            // A source that was removed or destroyed since the copy has no current mapping to
            // compare with.
            if (removed_.count(m.source) || !vqhost::isLiveBlock(m.source)) continue;
            VQBlock* made = atPath(copy, m.path);
            if (!made || (m.context ? !isContextBlock(made) : !isMappingBlock(made))) {
                fail("the copy of " + shown(m.source) + " is not where it was copied");
                return {};
            }
            // In another model only unmapped pairs are accepted, and they are not added to made_.
            if (m.source->getBlockDiagram() != copy->getBlockDiagram()) {
                for (const auto& [pair, element] : now)
                    if ((pair.first == made || pair.second == made) && element != kUnmapped) {
                        fail("the copy " + shown(made) + " of " + shown(m.source) +
                             " in another model maps " + element + " in " + contextKey(pair.first));
                        return {};
                    }
                continue;
            }
            // Each remembered mapping of the source is checked with the same partner block, which
            // sits on the other side of the pair depending on the kind of source.
            for (const auto& [other, element] : m.mapped) {
                const Pair sourcePair = m.context ? Pair{m.source, other} : Pair{other, m.source};
                const Pair copyPair = m.context ? Pair{made, other} : Pair{other, made};
                auto source = now.find(sourcePair);
                // If the source mapped A when copied and was mapped to B before the paste, the
                // snapshot and the registry disagree, and neither is demanded of the copy.
                if (source == now.end() || source->second != element) continue;  // changed since
                auto it = now.find(copyPair);
                if (it == now.end() || it->second != element) {
                    fail("the copy " + shown(made) + " of " + shown(m.source) + " maps " +
                         (it == now.end() ? std::string("nothing") : it->second) + " with " + shown(other) +
                         ", where its source maps " + element);
                    return {};
                }
                // What was verified once becomes an expectation, so later steps must not disturb
                // the copy's mapping either.
                made_[copyPair] = element;
                ++checked;
            }
        }
        return checked ? std::to_string(checked) + " copied mappings checked" : std::string();
    }

    // ---- Round trips -----------------------------------------------------------------------------

    // Saves every loaded model, closes them all and opens them again, design first or context
    // models first: exactly what was saved comes back.
    void checkpoint(bool contextsFirst) {
        std::vector<std::string> names;
        for (VQRootBD* bd : loadedModels()) {
            // A refused save is not a failure, but some files may be newer than others by now, so
            // the old checkpoint can no longer be compared with and the round trip is given up.
            if (auto refusal = session_->save(*bd)) {
                trail.back() += " (the save of " + name8(bd) + " was refused)";
                checkpointValid_ = false;
                return;
            }
            names.push_back(name8(bd));
        }
        const View saved = view();
        // Closes in reverse order of roles. The models are looked up by name again, since closing
        // one may affect the others.
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(*it);
            if (!closeModel(bd)) return fail("closing " + *it + " was refused");
        }
        // The partition is stable, so the order of roles holds within each group: with
        // contextsFirst ctx, ctx2, top, ref, and without it top, ref, ctx, ctx2. Names are
        // compared with names_, so renamed models are sorted correctly.
        std::stable_partition(names.begin(), names.end(), [&](const std::string& n) {
            const bool context = n == names_[Context] || n == names_[Context2];
            return contextsFirst ? context : !context;
        });
        for (const std::string& n : names)
            if (!session_->open(n)) return fail("opening " + n + " again found no file");
        const View back = view();
        const std::string differs = difference(saved, back);
        if (!differs.empty())
            return fail("the round trip did not bring back what was saved:" + differs +
                        "\n    saved:" + describe(saved) + "\n    back:" + describe(back));
        // Closing dropped the expectations for the old blocks. The new ones are taken from the
        // registry, which was just found equal to what was saved apart from unmapped additions.
        made_ = visible();
        takeCheckpoint();
    }

    bool contextModelLoaded() const { return loaded(Context) || loaded(Context2); }

    std::string discard(Role role) {
        VQRootBD* bd = loaded(role);
        if (!bd) return "not loaded";
        // Copied out because the model is gone after the close, while its name is needed to open
        // it.
        const std::string name = name8(bd);
        // Only a model closed with nothing else changed since the checkpoint is expected to bring
        // back exactly the checkpoint: an edit elsewhere (a mapping, kept in the design model, or
        // a change of the context model a pair's other block lies in) leaves open what the pairs
        // of this model should show.
        const bool expectCheckpoint =
            checkpointValid_ && loadedNames() == checkpointModels_ &&
            std::all_of(touched_.begin(), touched_.end(), [&](int t) { return t == role; });
        if (!closeModel(bd)) return "close refused";
        if (!session_->open(name)) {
            fail("opening " + name + " again found no file");
            return {};
        }
        // Reopened from its file, the model counts as unchanged again, even when there is no
        // checkpoint to compare with.
        touched_.erase(role);
        if (!expectCheckpoint) return "reopened (no checkpoint to compare with)";
        const View expected = restricted(checkpoint_, name);
        const View back = restricted(view(), name);
        const std::string differs = difference(expected, back);
        if (!differs.empty()) {
            fail("closing " + name + " without saving did not bring back the checkpoint:" + differs +
                 "\n    checkpoint:" + describe(expected) + "\n    back:" + describe(back));
            return {};
        }
        // The blocks of the model are new ones, so their expectations, dropped by closeModel, are
        // entered again under the new addresses.
        for (const auto& [pair, element] : visible())
            if (pair.first->getBlockDiagram() == loaded(role) ||
                pair.second->getBlockDiagram() == loaded(role))
                made_[pair] = element;
        touched_.clear();
        return "the checkpoint is back";
    }

    // ---- Operations ------------------------------------------------------------------------------

    std::string run(int op, std::uint8_t a, std::uint8_t b) {
        // The returned text is appended to the step's line in the trail. Operations that take
        // fewer choices ignore the remaining byte.
        switch (op) {
            case PlaceMappingBlock:
                return placeMappingBlock(a, b);
            case PlaceContext:
                return placeContext(a);
            case Map:
                return map(a, b);
            case Copy:
                return copy(a, b);
            case Paste:
                return paste(a);
            case DragCopy:
                return clone(a, b, true);
            case CustomClone:
                return clone(a, b, false);
            case Remove:
                return remove(a, b);
            case Undo:
                return undo();
            case Destroy:
                return destroy(a, b);
            case ClearUndoHistory:
                return clearUndoHistory();
            case ClearClipboard:
                // The driver's notes on the clipboard are cleared together with it, so that a
                // later paste is not checked against an older copy.
                session_->clearClipboard();
                copied_.clear();
                clipboardSource_ = nullptr;
                return {};
            case Renumber:
                return renumber(a, b);
            case PlainParameter:
                return plainParameter(b);
            case ModelReferenceName:
                return modelName(b);
            case ContextModelName:
                return contextModelName(a, b);
            case NameSignal:
                return signal(a, b, true);
            case LabelSignal:
                return signal(a, b, false);
            case SwitchContext:
                return switchContext(a, b);
            case Save:
                return save(a);
            case SaveAs:
                return saveAs(a, b);
            case SaveAndClose:
                return close(a, true);
            case CloseWithoutSaving:
                return close(a, false);
            case Open:
                return open(a);
            case Checkpoint:
                checkpoint(a % 2);
                return a % 2 ? "contexts first" : "design first";
            case Discard:
                return discard(static_cast<Role>(a % kRoles));
            case Instantiate:
                return instantiate(a);
            case Reinstantiate:
                return reinstantiate(a);
            case BreakLink:
                return breakLink(a);
            case Compile:
            default:
                return compile(b);
        }
    }

    std::string placeMappingBlock(std::uint8_t a, std::uint8_t b) {
        // The lowest bit of a selects the model, the next one the subsystem Own, and b the block
        // type. With a = 3 the block goes into Own of the second context model.
        VQRootBD* bd = loaded(contextRole(a));
        if (!bd) return "model not loaded";
        vqGraph* g = bd->getRootGraph();
        // If Own was removed or destroyed in the meantime, the block goes into the root graph
        // instead.
        if ((a / 2) % 2)
            if (auto* own = dynamic_cast<SubsystemBlock*>(name_to_block(vqsvStringFrom8("Own"), g)))
                g = own->get_subsystem_graph();
        static const char* const kTypes[] = {"ObserverPort", "InjectorInport", "InjectorOutport"};
        // The counter is shared with placeContext and instantiate and does not go back, so a name
        // is not used twice.
        VQBlock& placed =
            session_->addBlock(g, VQ_BLOCKTYPE_PLUGIN, kTypes[b % 3], "N" + std::to_string(placed_++));
        touch(bd);
        checkFresh(&placed);
        return shown(&placed);
    }

    // A block placed new maps nothing in any context, whatever identifier it got (a destroyed
    // block's, say); what it shows then stays as it is.
    void checkFresh(VQBlock* placed) {
        // Contents are included because instantiate passes a whole subsystem. A pair is looked at
        // when either of its blocks is new.
        const std::vector<VQBlock*> blocks = withInner(placed);
        const std::set<const VQBlock*> fresh(blocks.begin(), blocks.end());
        for (const auto& [pair, element] : visible()) {
            if (!fresh.count(pair.first) && !fresh.count(pair.second)) continue;
            if (element != kUnmapped)
                return fail("the new block " + shown(fresh.count(pair.first) ? pair.first : pair.second) +
                            " maps " + element + " in " + contextKey(pair.first) + " at " +
                            qidOf(pair.second) + ", which nobody mapped");
            // Being unmapped is an expectation too: a later step that gives the new block a
            // mapping by accident is caught by checkStep.
            made_[pair] = element;
        }
    }

    std::string placeContext(std::uint8_t a) {
        VQRootBD* top = loaded(Design);
        if (!top) return "design not loaded";
        // 0 gives an observer reference to ctx, 1 an injector reference to ctx2, and 2 an observer
        // reference to ctx2, so the last two differ only in kind.
        const bool injector = a % 3 == 1;
        VQBlock& placed = placeContextBlock(*session_, top->getRootGraph(), "C" + std::to_string(placed_++),
                                            a % 3 == 0 ? "ctx" : "ctx2", injector);
        touch(top);
        checkFresh(&placed);
        return shown(&placed);
    }

    // What the sibling library does when the user picks an element of the design for a mapping
    // block in a context.
    std::string map(std::uint8_t a, std::uint8_t b) {
        // The low three bits of a choose the context block and the bits above them the target,
        // while b chooses the mapping block. With a = 58 that is context index 2, before the
        // modulo of the list, and target 7.
        VQBlock* ctxBlock = pick(contextBlocks(), a & 7);
        VQBlock* mapBlock = pick(mappingBlocks(), b);
        if (!ctxBlock || !mapBlock) return "nothing to map";
        VQBlock* gain = designBlock("G");
        auto* sub = dynamic_cast<SubsystemBlock*>(designBlock("Sub"));
        VQBlock* ref = designBlock("Ref");
        std::shared_ptr<HierElement> element;
        const int target = (a >> 3) % 9;
        // 0 to 3 are the ports of G, 4 is G, 5 the first block in Sub, 6 the model reference, 7 a
        // port beyond it and 8 Sub. For 7, with Ref at "top:3" and ModelName "ref", the path is
        // "top:3|ref:1" with port 1.
        if (target < 4 && gain)
            element = HierOutport::getOrCreateHierOutport(qidOf(gain), target);
        else if (target == 4 && gain)
            element = HierBlock::getOrCreateHierBlock(qidOf(gain));
        else if (target == 5 && sub && !sub->get_subsystem_graph()->blocks().empty())
            element = HierOutport::getOrCreateHierOutport(qidOf(sub->get_subsystem_graph()->blocks()[0]), 0);
        else if (target == 6 && ref)
            element = HierBlock::getOrCreateHierBlock(qidOf(ref));
        else if (target == 7 && ref)
            element =
                HierOutport::getOrCreateHierOutport(qidOf(ref) + "|" + parameter(ref, "ModelName") + ":1", 1);
        else if (target == 8 && sub)
            element = HierBlock::getOrCreateHierBlock(qidOf(sub));
        if (!element) return "no such element";
        // Read before the call. A pair that is not visible, such as a context with a mapping block
        // of a model it does not name, is still sent to the manager but gives no expectation.
        const bool had = visible().count({ctxBlock, mapBlock}) != 0;
        BlkMapManager::getInstance()->setMappableObjForCtxAndBlkPair(
            ctxBlock, qidOf(mapBlock), new HierElementObject(MappableObjTypeUnknown, element), false);
        // Both models count as changed, so discard makes no comparison for either until the next
        // checkpoint, unless one of the two is all that was touched.
        touch(ctxBlock->getBlockDiagram());
        touch(mapBlock->getBlockDiagram());
        const std::string str = element->getHierElementStr();
        if (had) made_[{ctxBlock, mapBlock}] = str;
        return contextKey(ctxBlock) + ": " + shown(mapBlock) + " -> " + str + (had ? "" : " (no such pair)");
    }

    std::string copy(std::uint8_t a, std::uint8_t b) {
        VQBlock* source = pick(editable(a), b);
        if (!source) return "nothing to copy";
        // Taken before the host copies, so it shows the source as the clipboard gets it. The
        // source may lie inside a library link, as copying does not edit it.
        copied_ = sourcesOf(source);
        clipboardSource_ = source;
        session_->copy({source});
        return shown(source);
    }

    std::string paste(std::uint8_t a) {
        if (vqGraph::getClipboardGraph()->blocks().empty()) return "the clipboard is empty";
        // A removed source is in no graph, so it cannot tell where to paste. A destroyed one was
        // already set to null by forget.
        const VQBlock* near = clipboardSource_;
        if (near && removed_.count(near)) near = nullptr;
        vqGraph* target = targetGraph(near, a);
        if (!target) return "no model to paste into";
        const std::vector<VQBlock*> pasted = session_->paste(target);
        touch(target->getBlockDiagram());
        std::string did = std::to_string(pasted.size()) + " into " + name8(target->getBlockDiagram());
        // The clipboard holds one block, copied whole.
        if (pasted.size() == 1 && failure.empty()) {
            const std::string checked = checkCopies(pasted[0], copied_);
            if (!checked.empty()) did += ", " + checked;
        }
        return did;
    }

    std::string clone(std::uint8_t a, std::uint8_t b, bool drag) {
        VQBlock* source = pick(editable(a), b);
        if (!source) return "nothing to copy";
        // a modulo 3 chose the family, so the quotient chooses the target. With a = 7 the source
        // is a context block and the target choice is 2, a subsystem of the same model.
        vqGraph* target = targetGraph(source, a / 3);
        if (!target) return "no model to copy into";
        // Taken before the copy is made; the copy is then checked at once, so source and snapshot
        // should still agree.
        const std::vector<CopiedMapping> sources = sourcesOf(source);
        VQBlock& made = drag ? session_->dragCopy(*source, target) : session_->customClone(*source, target);
        touch(target->getBlockDiagram());
        std::string did = shown(source) + " as " + shown(&made);
        if (failure.empty()) {
            const std::string checked = checkCopies(&made, sources);
            if (!checked.empty()) did += ", " + checked;
        }
        return did;
    }

    std::string remove(std::uint8_t a, std::uint8_t b) {
        VQBlock* block = pick(editableInPlace(a), b);
        if (!block) return "nothing to remove";
        VQRootBD* bd = block->getBlockDiagram();
        const std::string what = shown(block);
        // Read before the removal, because afterwards the block has left this graph. removedInside
        // needs it to find blocks whose graph is destroyed.
        vqGraph* from = block->getPlatformInfo().getOwnerGraph();
        if (!session_->remove(*block)) return what + ": refused";
        // Inner blocks are recorded too, because the pairs in made_ are with them and must wait as
        // well. made_ itself stays untouched, so that undo can demand the mappings again.
        for (VQBlock* x : withInner(block)) removed_[x] = bd;
        removedTop_.push_back({block, from});
        touch(bd);
        return what;
    }

    std::string undo() {
        // The host decides which removal is undone, so the driver looks up the returned block and
        // does not assume that it is the last one in its list.
        VQBlock* back = session_->undoRemove();
        if (!back) return "nothing to undo";
        for (VQBlock* x : withInner(back)) removed_.erase(x);
        removedTop_.erase(std::remove_if(removedTop_.begin(), removedTop_.end(),
                                         [&](const Removal& r) { return r.block == back; }),
                          removedTop_.end());
        touch(back->getBlockDiagram());
        return shown(back);
    }

    std::string destroy(std::uint8_t a, std::uint8_t b) {
        VQBlock* block = nullptr;
        // With an odd a a removed block is destroyed straight from the undo history, if there is
        // one. Otherwise the next bits of a choose the family of a block still in its graph.
        if (a % 2 && !removedTop_.empty())
            block = removedTop_[b % removedTop_.size()].block;
        else
            block = pick(editableInPlace(a / 2), b);
        if (!block) return "nothing to destroy";
        const bool wasRemoved = removed_.count(block) != 0;
        // A removed block's model comes from removed_, since it is no longer in a graph that could
        // tell.
        touch(wasRemoved ? removed_[block] : block->getBlockDiagram());
        std::string what = name8(block) + (wasRemoved ? " (removed)" : "");
        std::vector<VQBlock*> gone = withInner(block);
        // The host destroys with it the removed blocks that left a graph inside it: there is no
        // graph to undo them into.
        const std::vector<VQBlock*> undoGone = removedInside(gone);
        if (!undoGone.empty()) what += ", and " + std::to_string(undoGone.size()) + " removed from inside it";
        gone.insert(gone.end(), undoGone.begin(), undoGone.end());
        // Full QIDs must be read while the blocks still exist. renumber later gives such an
        // identifier to another block, to see whether old mappings come back with it.
        for (const VQBlock* x : gone) destroyedQIDs_.insert(qidOf(x));
        session_->destroy(*block);
        forget(gone);
        return what;
    }

    // The removed blocks (with what lies inside them) that left a graph inside one of the blocks,
    // or inside one of those, and so on.
    std::vector<VQBlock*> removedInside(const std::vector<VQBlock*>& blocks) const {
        // Starts from the graphs inside the given blocks and grows as removed blocks are found to
        // belong to them.
        std::set<const vqGraph*> inside;
        for (const VQBlock* x : blocks)
            if (const vqGraph* g = x->getChildGraph()) inside.insert(g);
        std::vector<VQBlock*> out;
        std::set<const VQBlock*> taken;
        // Repeats until a pass finds nothing new. Suppose B was removed from A, and then A from S:
        // destroying S meets B first, whose graph is not known yet, then takes A and adds its
        // graph, and the second pass takes B.
        for (bool more = true; more;) {
            more = false;
            for (const Removal& r : removedTop_) {
                // The graph is tested first, so a block is marked as taken only when it really
                // belongs. The mark keeps it from being returned again in a later pass.
                if (!inside.count(r.from) || !taken.insert(r.block).second) continue;
                for (VQBlock* x : withInner(r.block)) {
                    out.push_back(x);
                    if (const vqGraph* g = x->getChildGraph()) inside.insert(g);
                }
                more = true;
            }
        }
        return out;
    }

    std::string clearUndoHistory() {
        const std::size_t count = removedTop_.size();
        std::vector<VQBlock*> gone;
        // QIDs and models are noted before the host destroys the blocks. The count returned is of
        // outer blocks, while this list holds the inner ones as well.
        for (const auto& [b, bd] : removed_) {
            gone.push_back(const_cast<VQBlock*>(b));
            destroyedQIDs_.insert(qidOf(b));
            touch(bd);
        }
        session_->clearUndoHistory();
        forget(gone);
        return std::to_string(count) + " blocks";
    }

    // The block takes a new identifier; with b odd the identifier of a destroyed block of its QID
    // space, where there is one no block has now.
    std::string renumber(std::uint8_t a, std::uint8_t b) {
        // Blocks whose new identifier shows in mapped elements come first, then subsystems with
        // their own QID space, whose inner QIDs change with them, then mapping blocks that may be
        // edited in place.
        std::vector<VQBlock*> candidates;
        for (const char* n : {"G", "Sub", "Ref"})
            if (VQBlock* b = designBlock(n)) candidates.push_back(b);
        for (VQBlock* s : contextSubsystems(false))
            if (s->hasOwnQIDSpaceFlag()) candidates.push_back(s);
        for (VQBlock* m : editableInPlace(0)) candidates.push_back(m);
        VQBlock* block = pick(candidates, a);
        if (!block) return "nothing to renumber";
        const std::string from = qidOf(block);
        std::string id = freshIdentifier();
        if (b % 2) {
            // Keeps the trailing colon: "ctx:5:12" gives "ctx:5:". An identifier is free or taken
            // only within one such space.
            const std::string space = from.substr(0, from.rfind(':') + 1);
            std::set<std::string> used;
            for (VQRootBD* bd : loadedModels())
                for (const VQBlock* x : blocksOfModel(bd)) used.insert(qidOf(x));
            const std::set<std::string> kept = removedIdentifiers();
            // Takes the first in string order that lies directly in the space. For the space
            // "ctx:", "ctx:7" offers "7", while "ctx:7:1" is passed over for its further colon.
            // Identifiers of removed blocks are avoided, since an undo brings them back.
            for (const std::string& gone : destroyedQIDs_)
                if (gone.compare(0, space.size(), space) == 0 &&
                    gone.find(':', space.size()) == std::string::npos && !used.count(gone) &&
                    !kept.count(gone.substr(space.size()))) {
                    id = gone.substr(space.size());
                    break;
                }
        }
        session_->renumberQIDSpace(*block, id);
        const std::string to = qidOf(block);
        // The keys are addresses and stay valid, but the elements are text holding QIDs and must
        // follow. Snapshots in copied_ keep the old text, so checkCopies treats such mappings as
        // changed since the copy.
        for (auto& [pair, element] : made_) element = renumbered(element, from, to);
        touch(block->getBlockDiagram());
        return from + " as " + to;
    }

    std::string plainParameter(std::uint8_t b) {
        VQBlock* gain = designBlock("G");
        if (!gain) return "design not loaded";
        // No expectation changes here: a parameter that has nothing to do with mappings must leave
        // them alone, and checkStep verifies that.
        session_->setParameter(*gain, "Gain", std::to_string(b % 10));
        touch(gain->getBlockDiagram());
        return {};
    }

    std::string modelName(std::uint8_t b) {
        VQBlock* ref = designBlock("Ref");
        if (!ref) return "design not loaded";
        const std::string value = b % 2 ? "other" : "ref";
        // What was reached through the reference is reset, whatever the new name.
        const std::string through = qidOf(ref);
        for (auto it = made_.begin(); it != made_.end();)
            it = reachesThrough(it->second, through) ? made_.erase(it) : std::next(it);
        session_->setParameter(*ref, "ModelName", value);
        touch(ref->getBlockDiagram());
        return value;
    }

    std::string contextModelName(std::uint8_t a, std::uint8_t b) {
        VQBlock* ctxBlock = pick(contextBlocks(), a);
        if (!ctxBlock) return "no context block";
        // The last name belongs to no model of the world, so the context block can also end up
        // naming a model that is not there.
        static const char* const kNames[] = {"ctx", "ctx2", "ctxMissing"};
        const std::string value = kNames[b % 3];
        // Found out before the parameter changes, so that the trail tells the state the change
        // met.
        const bool open = [&] {
            for (Role r : {Context, Context2})
                if (VQRootBD* bd = loaded(r); bd && bd->activeContextBlock == ctxBlock) return true;
            return false;
        }();
        // The change drops every mapping of the context, those of copies made before it included.
        for (auto it = made_.begin(); it != made_.end();)
            it = it->first.first == ctxBlock ? made_.erase(it) : std::next(it);
        // A copied context block loses its whole snapshot. A copied mapping block loses only its
        // mapping in this context and keeps those in the others.
        for (CopiedMapping& m : copied_) {
            if (m.source == ctxBlock) m.mapped.clear();
            if (!m.context) m.mapped.erase(ctxBlock);
        }
        session_->setParameter(*ctxBlock, contextModelParameter(ctxBlock), value);
        touch(ctxBlock->getBlockDiagram());
        return contextKey(ctxBlock) + " names " + value +
               (open ? " (while its context model is open in it)" : "");
    }

    std::string signal(std::uint8_t a, std::uint8_t b, bool name) {
        VQBlock* gain = designBlock("G");
        if (!gain) return "design not loaded";
        vqPort* port = gain->getOutputPort(a % 4);
        // Only four values per kind, so different ports of G come to carry the same name or label,
        // and a repeated step may set the value already there.
        const std::string value = std::string(name ? "s" : "l") + std::to_string(b % 4);
        if (name)
            session_->setSignalName(*port, value);
        else
            session_->setSignalLabel(*port, value);
        touch(gain->getBlockDiagram());
        return value;
    }

    std::string switchContext(std::uint8_t a, std::uint8_t b) {
        // Odd takes a context model out of its context, even opens one in a context block. A
        // refusal by the manager is noted in the trail and is not a failure, but the checks after
        // the step still apply.
        if (b % 2) {
            VQRootBD* bd = loaded(contextRole(a));
            if (!bd || !bd->activeContextBlock) return "no context model open in a context";
            const vqhost::DiagnosticPtr refused(
                BlkMapManager::getInstance()->convertContextedMdlToStandalone(bd));
            touch(bd);
            return name8(bd) + " leaves its context" + (refused ? " (refused)" : "");
        }
        VQBlock* ctxBlock = pick(contextBlocks(), a);
        if (!ctxBlock) return "no context block";
        VQRootBD* bd =
            vqBlockDiagramSet::nameToBlockDiagram(parameter(ctxBlock, contextModelParameter(ctxBlock)));
        // A context block's parameter could name any model, so the design and the referenced model
        // are kept from being opened in a context.
        if (!bd || bd == loaded(Design) || bd == loaded(Referenced)) return "its context model is not loaded";
        const vqhost::DiagnosticPtr refused(
            BlkMapManager::getInstance()->convertStandaloneMdlToContexted(bd, ctxBlock));
        touch(bd);
        return name8(bd) + " in " + contextKey(ctxBlock) + (refused ? " (refused)" : "");
    }

    std::string save(std::uint8_t a) {
        VQRootBD* bd = modelOfRole(a);
        if (!bd) return "not loaded";
        // One saved file is newer than the checkpoint now, so discard stops comparing until the
        // next checkpoint. Set before the save, so it holds for a refused one too.
        checkpointValid_ = false;
        return name8(bd) + (session_->save(*bd) ? " refused" : "");
    }

    std::string saveAs(std::uint8_t a, std::uint8_t b) {
        const Role role = static_cast<Role>(a % kRoles);
        VQRootBD* bd = loaded(role);
        if (!bd) return "not loaded";
        checkpointValid_ = false;
        const std::string home = kHomeNames[role];
        const std::string from = names_[role];
        // Switches between two names: "ctx" becomes "ctxElsewhere", and a model already called
        // that goes back to "ctx".
        const std::string to = from == home ? home + "Elsewhere" : home;
        if (session_->saveAs(*bd, to)) return from + " as " + to + " refused";
        // Updated as soon as the host has renamed the model, because loaded finds a model by this
        // name.
        names_[role] = to;
        // A context model saved under a new name takes the contexts naming it back to what they
        // had saved, so its pairs are left unchecked until the next checkpoint.
        if (role == Context || role == Context2) forgetPairsOf(bd);
        if (b % 2) {
            // Renamed it stays: the contexts naming the old name no longer find a context model's
            // blocks, and whether a renamed design model's mappings follow its new name is not
            // settled, so what its blocks are in is left unchecked until the next checkpoint.
            forgetPairsOf(bd);
            return from + " as " + to;
        }
        // An even b saves it back under its former name in the same step. If that is refused the
        // model keeps the new name, which names_ already holds.
        if (session_->saveAs(*bd, from)) return from + " as " + to + ", back refused";
        names_[role] = from;
        vqhost::deleteModelFile(to);
        return from + " as " + to + " and back";
    }
    // The model of a block in a graph or removed from one.
    const VQRootBD* modelOf(const VQBlock* b) const {
        // A removed block is in no graph, so its model is taken from the record made at its
        // removal.
        auto it = removed_.find(b);
        return it != removed_.end() ? it->second : b->getBlockDiagram();
    }
    void forgetPairsOf(const VQRootBD* bd) {
        // Drops a pair when either of its blocks belongs to the model, those waiting for an undo
        // included.
        for (auto it = made_.begin(); it != made_.end();) {
            const bool in = modelOf(it->first.first) == bd || modelOf(it->first.second) == bd;
            it = in ? made_.erase(it) : std::next(it);
        }
    }

    std::string close(std::uint8_t a, bool saving) {
        VQRootBD* bd = modelOfRole(a);
        if (!bd) return "not loaded";
        const std::string name = name8(bd);
        // Saving makes the checkpoint outdated. Closing without saving leaves it standing, but the
        // set of loaded models then differs from it until the model is opened again.
        if (saving) {
            checkpointValid_ = false;
            if (session_->save(*bd)) return name + ": save refused";
        }
        if (!closeModel(bd)) return name + ": refused";
        return name;
    }

    std::string open(std::uint8_t a) {
        const Role role = static_cast<Role>(a % kRoles);
        if (loaded(role)) return "loaded already";
        // Pairs that come back here are not added to made_, as the file may be older than the last
        // edits. They are expected again only after a checkpoint or a matching discard.
        if (!session_->open(names_[role])) {
            // A model renamed and closed before it was saved under its new name: its old file.
            if (names_[role] != kHomeNames[role] && session_->open(kHomeNames[role])) {
                names_[role] = kHomeNames[role];
                return names_[role] + " (its old name)";
            }
            return names_[role] + ": no file";
        }
        return names_[role];
    }

    std::string instantiate(std::uint8_t a) {
        const Role role = contextRole(a);
        VQRootBD* bd = loaded(role);
        if (!bd) return "not loaded";
        // A QID space of its own: the library's identifiers are taken in the model already.
        SubsystemBlock& linked =
            session_->addSubsystem(bd->getRootGraph(), "L" + std::to_string(placed_++), true);
        // The remaining bit of a chooses the kind of link, with the opposite sense for the second
        // model. For a = 0, 1, 2, 3 that is ObsBlock in ctx, InjBlock in ctx2, InjBlock in ctx and
        // ObsBlock in ctx2.
        vqhost::linkToLibrary(linked, libraryPath(role == Context2 ? (a / 2) % 2 == 0 : (a / 2) % 2 == 1));
        session_->instantiateReference(linked);
        touch(bd);
        checkFresh(&linked);
        return shown(&linked);
    }

    std::string reinstantiate(std::uint8_t a) {
        std::vector<SubsystemBlock*> candidates;
        // The static_cast holds because contextSubsystems returns only blocks that passed a
        // dynamic_cast to SubsystemBlock.
        for (VQBlock* b : contextSubsystems(true)) {
            candidates.push_back(static_cast<SubsystemBlock*>(b));
        }
        SubsystemBlock* s = pick(candidates, a);
        if (!s) return "no library link";
        // Its contents are destroyed and made again with the identifiers they had: each new mapping
        // block maps what the old one of its QID mapped.
        std::vector<VQBlock*> inner = withInner(s);
        // The link block stays and only its contents are replaced, so it is taken off the list and
        // its own expectations are kept.
        inner.erase(inner.begin());
        // Keyed by the mapping block's QID, the one thing old and new blocks share. The context
        // blocks lie in the design model and survive, so their addresses can serve as inner keys.
        // Only mappings already expected are carried over.
        std::map<std::string, std::map<const VQBlock*, std::string>> before;
        for (const auto& [pair, element] : visible())
            if (std::find(inner.begin(), inner.end(), pair.second) != inner.end() && made_.count(pair))
                before[qidOf(pair.second)][pair.first] = element;
        const std::vector<VQBlock*> undoGone = removedInside(inner);
        inner.insert(inner.end(), undoGone.begin(), undoGone.end());
        forget(inner);
        session_->reinstantiateReference(*s);
        touch(s->getBlockDiagram());
        const auto now = visible();
        std::vector<VQBlock*> fresh = withInner(s);
        fresh.erase(fresh.begin());
        for (VQBlock* b : fresh) {
            // A new block whose QID had no expected mapping before is left unchecked.
            auto had = before.find(qidOf(b));
            if (had == before.end()) continue;
            for (const auto& [ctx, element] : had->second) {
                auto it = now.find({ctx, b});
                if (it == now.end() || it->second != element) {
                    fail("the new " + shown(b) + " maps " +
                         (it == now.end() ? std::string("nothing") : it->second) + " in " + contextKey(ctx) +
                         ", where the block it replaced mapped " + element);
                    return {};
                }
                made_[{ctx, b}] = element;
            }
        }
        return shown(s);
    }

    std::string breakLink(std::uint8_t a) {
        VQBlock* s = pick(contextSubsystems(true), a);
        if (!s) return "no library link";
        // The expectations stay as they are, so the mappings of the blocks inside must outlast the
        // loss of the link.
        session_->breakLibraryLink(*s);
        touch(s->getBlockDiagram());
        return shown(s);
    }

    std::string compile(std::uint8_t b) {
        VQRootBD* top = loaded(Design);
        if (!top) return "design not loaded";
        // Neither touched_ nor made_ changes: compiling must not alter a mapping, whether the
        // compiled diagram is kept or destroyed.
        session_->compile(*top);
        if (b % 2) session_->destroyCompiledDiagram(*top);
        return b % 2 ? "and the compiled diagram destroyed" : std::string();
    }

    // Null after a completed finish.
    std::unique_ptr<vqhost::HostSession> session_;
    long diagnostics_ = 0;
    long arrays_ = 0;
    // The current names by role; saveAs changes them, and open may set one back to its home name.
    std::string names_[kRoles];
    int placed_ = 0;
    int nextIdentifier_ = 0;

    // The mappings that must stay as they are, by block; pairs with a removed block wait for it.
    std::map<Pair, std::string> made_;
    // A block belongs here from its removal until it is undone or destroyed. The stored model is a
    // pointer, so closeModel must drop the entries of a model that closes.
    std::map<const VQBlock*, const VQRootBD*> removed_;  // every removed block, inner ones too, by model
    // The blocks removed themselves, as the host's undo history holds them, with the graph each left.
    struct Removal {
        VQBlock* block;
        const vqGraph* from;
    };
    // In order of removal. Holds only blocks that were removed themselves, so destroy does not
    // pick an inner one.
    std::vector<Removal> removedTop_;
    // Only grows. An identifier in it may be in use again, which is why renumber checks it against
    // the living and the removed blocks.
    std::set<std::string> destroyedQIDs_;  // the full QIDs destroyed blocks had
    std::vector<CopiedMapping> copied_;    // the mapping blocks on the clipboard, as they were copied
    const VQBlock* clipboardSource_ = nullptr;

    View checkpoint_;
    // The names loaded at the checkpoint. With a different set loaded, some pairs would be missing
    // or extra without any error.
    std::set<std::string> checkpointModels_;
    bool checkpointValid_ = false;
    std::set<int> touched_;  // the roles of the models changed since the checkpoint
};

// Building the world already runs checks, so failed can be true before the first step.
EditingSessionDriver::EditingSessionDriver(const std::string& pluginFileName)
    : world_(std::make_unique<World>(pluginFileName)) {}

// Defined here, where World is a complete type, as destroying it through a unique_ptr requires.
EditingSessionDriver::~EditingSessionDriver() = default;

void EditingSessionDriver::step(std::uint8_t operation, std::uint8_t a, std::uint8_t b) {
    world_->step(operation, a, b);
}

void EditingSessionDriver::run(const std::uint8_t* data, std::size_t size, std::size_t maxSteps) {
    // Three bytes make a step, and bytes missing at the end count as 0: four bytes give one full
    // step and one with a = b = 0. Stops early at a failure or at maxSteps, and leaves the call of
    // finish to the caller.
    for (std::size_t i = 0, n = 0; i < size && n < maxSteps && !failed(); i += 3, ++n)
        step(data[i], i + 1 < size ? data[i + 1] : 0, i + 2 < size ? data[i + 2] : 0);
}

void EditingSessionDriver::finish() { world_->finish(); }

bool EditingSessionDriver::failed() const { return !world_->failure.empty(); }
const std::string& EditingSessionDriver::failure() const { return world_->failure; }
const std::vector<std::string>& EditingSessionDriver::trail() const { return world_->trail; }

std::string EditingSessionDriver::report() const {
    std::string out = "steps:";
    // Steps are numbered from 1. Since steps after a failure are not recorded, the last line is
    // the step that failed.
    for (std::size_t i = 0; i < trail().size(); ++i)
        out += "\n  " + std::to_string(i + 1) + ". " + trail()[i];
    if (failed()) out += "\nfailed: " + failure();
    return out;
}

const char* EditingSessionDriver::operationName(int operation) {
    // The second modulo handles negative numbers, whose remainder is negative or zero in C++: -1
    // becomes the last index.
    return kOperationNames[((operation % kOperationCount) + kOperationCount) % kOperationCount];
}

}  // namespace zqk::blkmap::test
