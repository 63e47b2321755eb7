#include "vq/session.hpp"

#include <boost/any.hpp>
#include <stdexcept>

#include "host_state.hpp"
#include "qid_space.hpp"
#include "removal_history.hpp"
#include "session_operation.hpp"
#include "vq/block_path.hpp"
#include "vq/block_types.hpp"
#include "vq/builder.hpp"
#include "vq/event_queue.hpp"
#include "vq/exception.hpp"
#include "vq/loader.hpp"
#include "vq/qid.hpp"

namespace vqhost {

HostSession::HostSession(const std::string& pluginFileName, PluginServices services,
                         const std::vector<std::string>& blockLibraries)
    : services_(std::move(services)), removed_(std::make_unique<RemovalHistory>()) {
    int status = 0;
    library_ = kqLoadLibrary(pluginFileName.c_str(), &status);
    if (!library_)
        throw std::runtime_error("cannot load the plug-in " + pluginFileName + ": " + lastLoaderError());
    hooks_ = findPluginHooks(library_);
    for (const std::string& file : blockLibraries)
        if (!installBlockLibrary(file)) {
            // A library whose blocks would be made as plain blocks would hide what their classes do.
            withdrawBlockLibraries();
            throw std::runtime_error("cannot install the block library " + file + ": " + lastLoaderError());
        }
}

HostSession::~HostSession() { withdrawBlockLibraries(); }

void HostSession::setAfterEachOperation(std::function<void(const std::string&)> observer) {
    afterEach_ = std::move(observer);
}

void HostSession::take(vqsvDiagnosticImpl* d) {
    if (!d) return;
    vqsvReportAsWarning(d);
    vqsvDiscardDiagnostic(d);
}

void HostSession::raise(const std::function<void()>& call) {
    try {
        call();
    } catch (const tovrin::core::except::IException& e) {
        take(vqsvCreateDiagnosticFromIException(e, true));
    }
}

// ---- Models --------------------------------------------------------------------------------------

namespace {
// The active library links among the blocks, and below them where they are not links themselves:
// an instantiation brings in all that lies inside a link.
std::vector<SubsystemBlock*> outermostActiveLinks(const std::vector<VQBlock*>& blocks) {
    std::vector<SubsystemBlock*> links;
    std::vector<VQBlock*> pending(blocks);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        auto* subsystem = dynamic_cast<SubsystemBlock*>(pending[i]);
        if (!subsystem) continue;
        if (subsystem->getPlatformInfo().getGrBlockIsLinked()) {
            links.push_back(subsystem);
            continue;
        }
        for (VQBlock* inner : subsystem->get_subsystem_graph()->blocks()) pending.push_back(inner);
    }
    return links;
}
}  // namespace

void HostSession::raiseLinksInstantiated(VQRootBD* bd, const std::vector<VQBlock*>& blocks) {
    for (SubsystemBlock* linked : outermostActiveLinks(blocks))
        raise([&] { hooks_.referenceInstantiated(bd, linked); });
}

VQRootBD* HostSession::open(const std::string& name) {
    Operation op(*this, "open");
    const vqsvString modelName = vqsvStringFrom8(name);
    if (VQRootBD* loaded = vqBlockDiagramSet::nameToBlockDiagram(modelName)) {
        op.done();
        return loaded;
    }
    VQRootBD* bd = VQRootBD::loadSystem(modelName);
    if (bd) {
        // The host resolves the library links of a model it loads before it tells of the load: each
        // linked subsystem is instantiated (its contents came with the file), outer links only, as
        // an instantiation brings in all that lies inside.
        raiseLinksInstantiated(bd, bd->getRootGraph()->blocks());
        raise([&] { take(hooks_.postModelLoad(bd)); });
    }
    op.done();
    return bd;
}

DiagnosticPtr HostSession::save(VQRootBD& bd) {
    Operation op(*this, "save");
    const vqsvString name = bd.getName();
    if (services_.preModelSave)
        if (DiagnosticPtr refusal{services_.preModelSave(&bd, name, name)}) {
            op.done();
            return refusal;
        }
    saveModel(&bd);
    if (services_.postModelSave) take(services_.postModelSave(&bd, name, name));
    op.done();
    return nullptr;
}

DiagnosticPtr HostSession::saveAs(VQRootBD& bd, const std::string& newName) {
    Operation op(*this, "saveAs");
    const vqsvString oldName = bd.getName();
    const vqsvString name = vqsvStringFrom8(newName);
    if (services_.preModelSave)
        if (DiagnosticPtr refusal{services_.preModelSave(&bd, oldName, name)}) {
            op.done();
            return refusal;
        }
    saveModel(&bd, newName);
    bd.rename(name);
    if (services_.postModelSave) take(services_.postModelSave(&bd, oldName, name));
    op.done();
    return nullptr;
}

bool HostSession::close(VQRootBD& bd) {
    Operation op(*this, "close");
    if (services_.checkModelCloseAccess) {
        try {
            services_.checkModelCloseAccess(&bd);
        } catch (const tovrin::core::except::IException& e) {
            take(vqsvCreateDiagnosticFromIException(e, true));
            op.done();
            return false;
        }
    }
    raise([&] { hooks_.destroyModel(&bd); });
    // The removed blocks of the model go with it, as its other blocks do: the host tells of none of
    // them (their classes' destructors run).
    for (VQBlock* b : removed_->removedFromDiagram(&bd))
        if (removed_->holds(b)) removed_->take(b);
    closeModel(&bd);
    op.done();
    return true;
}

// ---- Parameters, signals, QIDs, links and references ---------------------------------------------

void HostSession::setParameter(VQBlock& block, const std::string& name, const std::string& value8) {
    Operation op(*this, "setParameter");
    const std::u16string value = xqs::string::cvt_string_ustring(value8);
    block.setParam(name, value);
    auto* desc = const_cast<VQPrmDesc*>(block.getGrPrmDesc(name.c_str()));
    const boost::any newValue = value;
    raise([&] { take(hooks_.blockParamChange(block.getBlockDiagram(), &block, desc, newValue)); });
    op.done();
}

void HostSession::setSignalName(vqPort& port, const std::string& name8) {
    Operation op(*this, "setSignalName");
    port.setSignalName(vqsvStringFrom8(name8));
    VQRootBD* bd = port.getOwner() ? port.getOwner()->getBlockDiagram() : nullptr;
    vqsvDiagnosticImpl* d = nullptr;
    raise([&] { hooks_.setSignalName(bd, &port, port.getSignalName(), d); });
    take(d);
    op.done();
}

void HostSession::setSignalLabel(vqPort& port, const std::string& label8) {
    Operation op(*this, "setSignalLabel");
    port.setSignalLabel(vqsvStringFrom8(label8));
    VQBlock* owner = port.getOwner();
    VQRootBD* bd = owner ? owner->getBlockDiagram() : nullptr;
    raise([&] { hooks_.setSignalLabel(bd, owner, &port, port.getSignalLabel()); });
    op.done();
}

void HostSession::renumberQIDSpace(VQBlock& block, const std::string& newId) {
    Operation op(*this, "renumberQIDSpace");
    // Only a block in a graph has a QID space, and so a QID to change: a removed one keeps its
    // identifiers taken for its return.
    const vqGraph* owner = block.getPlatformInfo().getOwnerGraph();
    if (!owner) throw std::invalid_argument("the block lies in no graph");
    // A host gives a block only an identifier that nothing of its QID space holds, a removed block
    // that may come back included: two blocks under one full QID would make the change ambiguous.
    if (newId != block.getQIDId())
        if (const detail::QIDSpace* space = detail::spaceOf(owner))
            if (space->isTaken(newId))
                throw std::invalid_argument("the identifier " + newId + " is taken in the block's QID space");
    const std::string oldQID = QIDServiceVQ::getQIDFullStringNoDiagnostic(&block);
    block.setQIDId(newId);
    const std::string newQID = QIDServiceVQ::getQIDFullStringNoDiagnostic(&block);
    raise([&] { take(hooks_.qidSpaceUpdate(&block, oldQID, newQID)); });
    op.done();
}

void HostSession::breakLibraryLink(VQBlock& block) {
    Operation op(*this, "breakLibraryLink");
    VQRootBlockPlatformInfo& p = block.getPlatformInfo();
    p.linked = false;
    p.inactiveLink = false;
    p.referenceBlock.clear();
    p.ancestorBlock.clear();
    raise([&] { hooks_.breakLibraryLink(block.getBlockDiagram(), &block); });
    op.done();
}

namespace {
// The identifiers of a block and of all that lies inside it, in walk order.
void collectIdentifiers(const VQBlock* b, std::vector<std::string>& ids) {
    ids.push_back(b->getQIDId());
    if (const vqGraph* g = b->getChildGraph())
        for (const VQBlock* inner : g->blocks()) collectIdentifiers(inner, ids);
}
// Gives a detached copy and what lies inside it the identifiers, in the same walk order, while
// the shapes agree.
void applyIdentifiers(VQBlock* b, const std::vector<std::string>& ids, std::size_t& next) {
    if (next >= ids.size()) return;
    b->setQIDId(ids[next++]);
    if (const vqGraph* g = b->getChildGraph())
        for (VQBlock* inner : g->blocks()) applyIdentifiers(inner, ids, next);
}
}  // namespace

void HostSession::fillFromLibrary(SubsystemBlock& block, const PreviousIdentifiers& previous) {
    const VQRootBlockPlatformInfo& p = block.getPlatformInfo();
    const std::u16string& path = p.getGrBlockIsLinked() ? p.referenceBlock : p.ancestorBlock;
    const VQBlockPath libPath(path, true);
    const VQBlock* libBlock =
        vqFindBlockInBlockDiagram(libPath, vqBlockDiagramSet::nameToBlockDiagram(libPath.getModelName()));
    const auto* libSubsystem = dynamic_cast<const SubsystemBlock*>(libBlock);
    if (!libSubsystem)
        throw std::logic_error("no library subsystem at " + xqs::string::cvt_ustring_string(path));
    vqGraph* target = block.get_subsystem_graph();
    for (const VQBlock* b : libSubsystem->get_subsystem_graph()->blocks()) {
        std::unique_ptr<VQBlock> copy(b->Clone());
        // A block the contents had before comes back under the identifiers it had.
        auto had = previous.find(copy->getName().ustr());
        if (had != previous.end()) {
            std::size_t next = 0;
            applyIdentifiers(copy.get(), had->second, next);
        }
        detail::giveFreeIdentifiers(target, copy.get());
        target->addBlock(std::move(copy));
    }
}

void HostSession::instantiateReference(SubsystemBlock& block) {
    Operation op(*this, "instantiateReference");
    fillFromLibrary(block, {});
    raise([&] { hooks_.referenceInstantiated(block.getBlockDiagram(), &block); });
    op.done();
}

void HostSession::reinstantiateReference(SubsystemBlock& block) {
    Operation op(*this, "reinstantiateReference");
    // The contents come again with the identifiers they had, block by block, by name.
    PreviousIdentifiers previous;
    for (const VQBlock* b : vqgg::blocksOf(block.get_subsystem_graph(), vqgg::IterationStyle::Direct)) {
        collectIdentifiers(b, previous[b->getName().ustr()]);
        destroyRemovedInside(b);
    }
    block.get_subsystem_graph()->destroyAllBlocks();
    fillFromLibrary(block, previous);
    raise([&] { hooks_.referenceReinstantiated(block.getBlockDiagram(), &block); });
    op.done();
}

void HostSession::reportEditBatch(VQRootBD& bd) {
    Operation op(*this, "reportEditBatch");
    const vqplugin::PluginChangeReport report;
    raise([&] { hooks_.editBatch(&bd, report); });
    op.done();
}

// ---- Compilation and simulation ------------------------------------------------------------------

namespace {
// The host shows what the listeners queued.
void showQueued(vqes::EventDiagnosticQueue& queue) {
    if (queue.diagnostic()) vqsvReportAsWarning(queue.diagnostic());
}
}  // namespace

void HostSession::compile(VQRootBD& bd) {
    Operation op(*this, "compile");
    compileModelHierarchy(bd);
    VQCompBD* cbd = bd.getCompBd(true);
    vqes::EventDiagnosticQueue queue;
    raise([&] {
        hooks_.startOfMasterCompile(cbd, queue);
        hooks_.startOfCompile(cbd, queue);
        hooks_.postUpdateReference(cbd);
        hooks_.endOfModelCompile(cbd, queue);
    });
    showQueued(queue);
    op.done();
}

void HostSession::destroyCompiledDiagram(VQRootBD& bd) {
    Operation op(*this, "destroyCompiledDiagram");
    if (VQCompBD* cbd = bd.getCompBd(true)) {
        vqes::EventDiagnosticQueue queue;
        raise([&] { hooks_.destroyCBD(cbd, queue); });
        showQueued(queue);
        bd.setCompBd(nullptr);
    }
    op.done();
}

void HostSession::simulate() {
    Operation op(*this, "simulate");
    VQExecBD exec;
    vqsvDiagnosticImpl* linkResult = nullptr;
    raise([&] {
        hooks_.startOfLink(&exec);
        hooks_.preStartOfSim(&exec);
        hooks_.endOfLink(&exec, linkResult);
        hooks_.runTimeUpdate(&exec);
    });
    op.done();
}

}  // namespace vqhost
