#include "vq/block.hpp"

#include <algorithm>

#include "host_state.hpp"
#include "kept_storage.hpp"
#include "qid_space.hpp"
#include "vq/array.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/exception.hpp"
#include "vq/graph.hpp"
#include "vq/message.hpp"

using vqhost::detail::state;

std::u16string VQPrmDesc::getCurrentUValue(const VQBlock* block, int) const {
    return block ? block->getGrPrmUValue(this) : std::u16string();
}

VQRootBD* VQRootBlockPlatformInfo::getGrBlockDiagram() const {
    return ownerGraph_ ? ownerGraph_->getBlockDiagram() : nullptr;
}

VQBlock* VQRootBlockPlatformInfo::getParentOfOwnerGraph() const {
    return ownerGraph_ ? ownerGraph_->getOwnerBlock() : nullptr;
}

VQRootBlock::VQRootBlock() : handle_(0) {}

const VQPrmDesc* VQRootBlock::getGrPrmDesc(const char* name) const {
    if (!name) return nullptr;
    for (const Param& p : params_)
        if (std::char_traits<char>::compare(p.desc->getName(), name,
                                            std::char_traits<char>::length(name) + 1) == 0)
            return p.desc.get();
    return nullptr;
}

std::u16string VQRootBlock::getGrPrmUValue(const VQPrmDesc* desc) const {
    for (const Param& p : params_)
        if (p.desc.get() == desc) return p.value;
    return std::u16string();
}

void VQRootBlock::setGrParamValue(VQBlock* block, PrmDescID id, const std::u16string& value) {
    for (Param& p : block->params_) {
        if (p.desc->getId() != id) continue;
        if (block->refuseWrites_) {
            mirel_core::BaseMsgID msg("Vornix:Host", "ParameterRefused",
                                      {std::string(p.desc->getName()), value});
            throw tovrin::core::except::IException(msg);
        }
        p.value = value;
        return;
    }
    mirel_core::BaseMsgID msg("Vornix:Host", "UnknownParameter", {static_cast<std::int64_t>(id)});
    throw tovrin::core::except::IException(msg);
}

VQBlock::VQBlock(InternalBlockTypeEnum type, VqBlockContext*) : typeCode_(type), platform_(this) {
    handle_ = state().blockByHandle.add(this);
    state().liveBlocks.insert(this);
}

VQBlock::VQBlock(const VQBlock* source)
    : typeCode_(source->typeCode_),
      typeName_(source->typeName_),
      name_(source->name_),
      platform_(this),
      stateFlags_(source->stateFlags_),
      qidId_(source->qidId_),
      ownQIDSpace_(source->ownQIDSpace_),
      compactQID_(source->compactQID_) {
    handle_ = state().blockByHandle.add(this);
    state().liveBlocks.insert(this);
    foreground_ = source->foreground_;
    for (const Param& p : source->params_) params_.push_back({std::make_unique<VQPrmDesc>(*p.desc), p.value});
    const VQRootBlockPlatformInfo& sp = source->platform_;
    platform_.inactiveLink = sp.inactiveLink;
    platform_.linked = sp.linked;
    platform_.ancestorBlock = sp.ancestorBlock;
    platform_.referenceBlock = sp.referenceBlock;
    platform_.maskSelfModifiable = sp.maskSelfModifiable;
    platform_.platformFlag = sp.platformFlag;
    platform_.commented = sp.commented;
    setNumOutputPorts(source->getNumOutputPorts());
    for (int i = 0; i < source->getNumOutputPorts(); ++i) {
        outports_[i]->setSignalName(source->outports_[i]->getSignalName());
        outports_[i]->setSignalLabel(source->outports_[i]->getSignalLabel());
        outports_[i]->setFlags(source->outports_[i]->getFlags());
    }
    for (const auto& [key, arr] : source->userData_) userData_[key] = wqDuplicateArray(arr);
    if (source->contentSet_) {
        contentSet_ = true;
        contentBlock_ = source->contentBlock_ == source ? this : source->contentBlock_;
    }
}

VQBlock::~VQBlock() {
    auto& st = state();
    st.blockByHandle.erase(handle_);
    st.liveBlocks.erase(this);
    st.compileActive.erase(this);
    for (auto& [key, arr] : userData_) wqDestroyArray(arr);
    // Graphs hand their blocks out before these go, so this is only for a block torn down in place.
    if (const vqGraph* g = platform_.getOwnerGraph())
        if (vqhost::detail::QIDSpace* space = vqhost::detail::spaceOf(g)) space->leave(qidId_);
}

void* VQBlock::operator new(std::size_t size) { return vqhost::detail::keptBlockStorage().allocate(size); }

void VQBlock::operator delete(void* storage, std::size_t size) noexcept {
    vqhost::detail::keptBlockStorage().release(storage, size);
}

VQBlock* VQBlock::Clone() const { return new VQBlock(this); }
void VQBlock::Draw(WinRec_tag* win, const VQRect&) {
    blk_SetFGColorPtr(this, win, getGrForegroundColorPtr());
}
void VQBlock::DialogCallback(int) {}
bool VQBlock::isVirtual(VQBlkVirtualQueryType) const { return false; }
void VQBlock::CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode) {}
std::string VQBlock::getDialogController() const { return "Vornix.DefaultDialog"; }
BlockCapCreator VQBlock::getCapabilities() const { return AllocCapabilities(CapabilitySet::Set9); }
void VQBlock::checkCanAddToGraph(bool, const vqGraph*) const {}

BlockCapCreator VQBlock::AllocCapabilities(CapabilitySet set) {
    BlockCapCreator c;
    c.set = set;
    return c;
}

void VQBlock::AddCapability(BlockCapCreator& caps, CapId id, CapSupport support, const char* text) {
    caps.entries.push_back({id, support, text ? text : ""});
}

std::u16string VQBlock::getFullPath(bool) const {
    const vqGraph* g = platform_.getOwnerGraph();
    std::u16string prefix = g ? g->getFullPath() : std::u16string();
    return prefix.empty() ? name_.ustr() : prefix + u"/" + name_.ustr();
}

VQBlock* VQBlock::Handle2Block(double handle, bool) { return state().blockByHandle.find(handle); }

VQBlock* VQBlock::resolveContentBlock(bool) const {
    if (contentSet_) return contentBlock_;
    return const_cast<VQBlock*>(this);
}

void VQBlock::setParam(const std::string& name, const std::u16string& value) {
    for (Param& p : params_)
        if (name == p.desc->getName()) {
            p.value = value;
            return;
        }
    params_.push_back({std::make_unique<VQPrmDesc>(name, static_cast<PrmDescID>(params_.size() + 1)), value});
}

vqPort* VQBlock::getOutputPort(int index) const {
    return index >= 0 && index < getNumOutputPorts() ? outports_[index].get() : nullptr;
}

void VQBlock::setNumOutputPorts(int n) {
    if (n < 0) n = 0;
    while (getNumOutputPorts() > n) outports_.pop_back();
    while (getNumOutputPorts() < n)
        outports_.push_back(std::make_unique<vqPort>(this, VQ_PORT_OUTPUT, getNumOutputPorts()));
}

void VQBlock::setQIDId(const std::string& id) {
    if (const vqGraph* g = platform_.getOwnerGraph()) {
        // What lies in the block's own QID space is named relative to it, so only its own entry moves.
        if (vqhost::detail::QIDSpace* space = vqhost::detail::spaceOf(g)) {
            space->leave(qidId_);
            space->place(id, this);
        } else {
            vqhost::detail::noteDetachedIdentifier(id);
        }
    }
    qidId_ = id;
}

void VQBlock::setOwnQIDSpaceFlag(bool own) {
    const vqGraph* child = getChildGraph();
    const bool opened = vqhost::detail::opensQIDSpace(this);
    if (!child || own == ownQIDSpace_) {
        ownQIDSpace_ = own;
        return;
    }
    // The contents keep their identifiers in the space they now lie in.
    const vqGraph* g = platform_.getOwnerGraph();
    if (opened)
        vqhost::detail::forgetSpaceOpenedBy(child);
    else
        vqhost::detail::leaveSpaceAll(g ? vqhost::detail::spaceOf(g) : nullptr, child);
    ownQIDSpace_ = own;
    vqhost::detail::placeAllInSpace(vqhost::detail::spaceOf(child), child);
}

void VQBlock::setUserData(const std::string& key, wqArray_tag* value) {
    auto it = userData_.find(key);
    if (it != userData_.end()) {
        wqDestroyArray(it->second);
        if (!value) {
            userData_.erase(it);
            return;
        }
        it->second = value;
        return;
    }
    if (value) userData_[key] = value;
}

const wqArray_tag* VQBlock::getUserData(const std::string& key) const {
    auto it = userData_.find(key);
    return it == userData_.end() ? nullptr : it->second;
}

SubsystemBlock::SubsystemBlock() : VQBlock(VQ_BLOCKTYPE_SUBSYSTEM, nullptr) {
    typeName_ = vqsvString(u"SubSystem");
    graph_ = std::make_unique<vqGraph>(nullptr, VQ_GRAPH_SUBSYSTEM, this);
}

SubsystemBlock::SubsystemBlock(const SubsystemBlock* source)
    : VQBlock(source),
      injector(source->injector),
      vornixFunction(source->vornixFunction),
      dataflow(source->dataflow) {
    graph_ = std::make_unique<vqGraph>(nullptr, VQ_GRAPH_SUBSYSTEM, this);
    const vqGraph* sg = source->graph_.get();
    graph_->setOwnerKind(sg->getOwnerKind());
    graph_->setConditionCount(sg->getConditionCount());
    if (ConfiguratorBlockMgr* m = sg->getConfiguratorBlockMgr(ConfiguratorBlockIndex::IRT))
        graph_->setConfiguratorBlockMgr(true, m->hasHeldObject());
    for (VQBlock* child : sg->blocks()) graph_->addBlock(std::unique_ptr<VQBlock>(child->Clone()));
}

SubsystemBlock::~SubsystemBlock() { graph_.reset(); }

VQBlock* SubsystemBlock::Clone() const { return new SubsystemBlock(this); }

ModelRefBlock::ModelRefBlock() : VQBlock(VQ_BLOCKTYPE_MODELREF, nullptr) {
    typeName_ = vqsvString(u"ModelReference");
    setParam("ModelName", mdlref::GetModelRefDefaultModelName().ustr());
}

ModelRefBlock::ModelRefBlock(const ModelRefBlock* source)
    : VQBlock(source),
      simMode(source->simMode),
      protectedModel(source->protectedModel),
      componentRef_(source->componentRef_) {}

VQBlock* ModelRefBlock::Clone() const { return new ModelRefBlock(this); }

namespace mdlref {
bool didModelBlockReferenceProtectedModelAtLastRefresh(const VQBlock* block) {
    auto* mr = dynamic_cast<const ModelRefBlock*>(block);
    return mr && mr->protectedModel;
}
vqsvString GetModelRefDefaultModelName() { return vqsvString(u"<Enter Model Name>"); }
}  // namespace mdlref

int get_model_blk_sim_mode(const VQBlock* block) {
    auto* mr = dynamic_cast<const ModelRefBlock*>(block);
    return mr ? mr->simMode : 0;
}

namespace VQLangBlocksUtil {
bool BlockIsOrInsideCommentedBlock(const VQBlock* block) {
    // Bounded by the nesting depth; a graph never contains its own owner.
    for (const VQBlock* b = block; b; b = b->getPlatformInfo().getParentOfOwnerGraph())
        if (b->getPlatformInfo().commented) return true;
    return false;
}
}  // namespace VQLangBlocksUtil

void blk_SetFGColorPtr(VQBlock* block, WinRec_tag* win, const VQColor* color) {
    if (win) win->lastForegroundColor = color;
    vqhost::detail::BlockAccess::logForeground(block, color);
}
