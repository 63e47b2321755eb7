#include "vq/diagram.hpp"

#include <algorithm>

#include "host_state.hpp"
#include "kept_storage.hpp"
#include "vq/block.hpp"
#include "vq/graph.hpp"

using vqhost::detail::state;

VQRootBD::VQRootBD(const vqsvString& name, int kind)
    : name_(name), displayName_(name), kind_(kind), handle_(state().nextBdHandle++) {
    rootGraph_ = std::make_unique<vqGraph>(this, VQ_GRAPH_ROOT, nullptr);
    loadSave_ = std::make_unique<vqBlockDiagramLoadSave>();
    state().bdByHandle[handle_] = this;
    state().liveDiagrams.insert(this);
}

VQRootBD::~VQRootBD() {
    auto& st = state();
    rootGraph_->destroyAllBlocks();
    rootGraph_.reset();
    st.bdByHandle.erase(handle_);
    st.liveDiagrams.erase(this);
    auto it = st.byName.find(name_.rep());
    if (it != st.byName.end() && it->second == this) st.byName.erase(it);
    st.compiledBds.erase(this);
    st.guardDepth.erase(this);
}

void* VQRootBD::operator new(std::size_t size) { return vqhost::detail::keptDiagramStorage().allocate(size); }

void VQRootBD::operator delete(void* storage, std::size_t size) noexcept {
    vqhost::detail::keptDiagramStorage().release(storage, size);
}

VQRootBD* VQCompBD::getTopModel() const {
    return linked_ ? vqBlockDiagramSet::handleToBlockDiagram(topModelHandle_) : nullptr;
}

void VQCompBD::setTopModel(const VQRootBD* m) {
    linked_ = m != nullptr;
    topModelHandle_ = m ? m->getHandle() : 0;
}

bool VQRootBD::isBDPhaseAtOrAfter(BDModelPhases phase) const {
    return phase == BDModelPhases::None || phaseCompile_;
}

void VQRootBD::setPhaseAtOrAfter(BDModelPhases, bool answer) { phaseCompile_ = answer; }

void VQRootBD::rename(const vqsvString& newName) {
    auto& st = state();
    auto it = st.byName.find(name_.rep());
    if (it != st.byName.end() && it->second == this) st.byName.erase(it);
    if (displayName_ == name_) displayName_ = newName;
    name_ = newName;
    st.byName[name_.rep()] = this;
    // The QID spaces hold local QIDs only, which carry no model name: they stay as they are.
}

VQRootBD* vqBlockDiagramSet::nameToBlockDiagram(const vqsvString& name) {
    auto& m = state().byName;
    auto it = m.find(name.rep());
    return it == m.end() ? nullptr : it->second;
}

VQRootBD* vqBlockDiagramSet::nameToBlockDiagram(const std::string& name8) {
    return nameToBlockDiagram(vqsvStringFrom8(name8));
}

VQRootBD* vqBlockDiagramSet::nameToBlockDiagram(const std::u16string& name) {
    return nameToBlockDiagram(vqsvString(name));
}

VQRootBD* vqBlockDiagramSet::handleToBlockDiagram(double handle) {
    auto& m = state().bdByHandle;
    auto it = m.find(handle);
    return it == m.end() ? nullptr : it->second;
}

std::vector<VQRootBD*> vqBlockDiagramSet::loadedDiagrams() {
    std::vector<VQRootBD*> out;
    for (auto& d : state().diagrams) out.push_back(d.get());
    return out;
}

const vqBlockDiagramLoadSave* vqBlockDiagramLoadSave::get(const VQRootBD* bd) {
    static const vqBlockDiagramLoadSave clear;
    return bd && bd->loadSave_ ? bd->loadSave_.get() : &clear;
}

vqBlockDiagramLoadSave* vqBlockDiagramLoadSave::get(VQRootBD* bd) {
    return bd ? bd->loadSave_.get() : nullptr;
}

vqBlockDiagramLoadSave& vqBlockDiagramLoadSave::ensure(VQRootBD* bd) {
    if (!bd->loadSave_) bd->loadSave_ = std::make_unique<vqBlockDiagramLoadSave>();
    return *bd->loadSave_;
}

void vqBlockDiagramLoadSave::remove(VQRootBD* bd) { bd->loadSave_.reset(); }

vqBlockDiagramEditParams& vqBlockDiagramEditParams::get(const VQRootBD* bd) { return bd->editParams_; }

void vqbd_dirtyNotUpdatingBlockMTimes(VQRootBD* bd, bool) {
    if (!bd) return;
    bd->setDirty(true);
    state().dirtyMarks.push_back(bd);
}
