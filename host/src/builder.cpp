#include "vq/builder.hpp"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "host_state.hpp"
#include "kept_storage.hpp"
#include "qid_space.hpp"
#include "vq/block_types.hpp"

using vqhost::detail::state;

namespace vqhost {

namespace {
VQRootBD& registerDiagram(std::unique_ptr<VQRootBD> bd) {
    auto& st = state();
    VQRootBD& ref = *bd;
    st.byName[ref.getName().rep()] = &ref;
    st.diagrams.push_back(std::move(bd));
    return ref;
}
}  // namespace

namespace detail {
namespace {
using CopyMap = std::unordered_map<const VQBlock*, VQBlock*>;

// Pairs every block below the originals with its copy; copies keep their originals' order.
void pairCopies(const std::vector<VQBlock*>& from, const std::vector<VQBlock*>& to, CopyMap& copyOf) {
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        copyOf[from[i]] = to[i];
        const vqGraph* f = from[i]->getChildGraph();
        const vqGraph* t = to[i]->getChildGraph();
        if (f && t) pairCopies(f->blocks(), t->blocks(), copyOf);
    }
}

// A copy resolves its content to the copy of its original's content when that was copied too;
// a block copy alone still points at the original's content, which goes when the model closes.
void relinkContent(const std::vector<VQBlock*>& from, const std::vector<VQBlock*>& to) {
    CopyMap copyOf;
    pairCopies(from, to, copyOf);
    for (const auto& [original, copy] : copyOf) {
        VQBlock* content = original->resolveContentBlock(true);
        if (content == original) continue;  // unset, or itself, which the copy already mirrors
        auto it = copyOf.find(content);
        if (it != copyOf.end()) copy->setContentBlock(it->second);
    }
}

std::vector<VQBlock*> blocksOfFile(const ModelFile& file) {
    std::vector<VQBlock*> out;
    for (const auto& b : file.blocks) out.push_back(b.get());
    return out;
}
}  // namespace
}  // namespace detail

VQRootBD& newModel(const std::string& name, int kind) {
    if (vqBlockDiagramSet::nameToBlockDiagram(name))
        throw std::invalid_argument("a model named '" + name + "' is loaded already");
    return registerDiagram(std::make_unique<VQRootBD>(vqsvStringFrom8(name), kind));
}

void closeModel(VQRootBD* bd) {
    auto& ds = state().diagrams;
    auto it = std::find_if(ds.begin(), ds.end(), [&](const auto& p) { return p.get() == bd; });
    if (it == ds.end()) return;
    std::unique_ptr<VQRootBD> doomed = std::move(*it);
    ds.erase(it);
    doomed.reset();
}

void saveModel(VQRootBD* bd, const std::string& fileName) {
    detail::ModelFile file;
    file.kind = bd->getDiagramType();
    file.displayName = bd->getDisplayName().ustr();
    if (const vqBlockDiagramLoadSave* rec = vqBlockDiagramLoadSave::get(bd)) {
        file.hasLoadSave = true;
        file.loadSave = *rec;
    } else {
        file.hasLoadSave = false;
    }
    for (VQBlock* b : bd->getRootGraph()->blocks()) file.blocks.emplace_back(b->Clone());
    detail::relinkContent(bd->getRootGraph()->blocks(), detail::blocksOfFile(file));
    std::u16string key = fileName.empty() ? bd->getName().ustr() : xqs::string::cvt_string_ustring(fileName);
    state().files[key] = std::move(file);
    bd->setDirty(false);
}

bool hasModelFile(const std::string& name) {
    return state().files.count(xqs::string::cvt_string_ustring(name)) != 0;
}

void deleteModelFile(const std::string& name) { state().files.erase(xqs::string::cvt_string_ustring(name)); }

const std::vector<std::u16string>& loadRequests() { return state().loadRequests; }

void resetHost() {
    auto& st = state();
    while (!st.diagrams.empty()) closeModel(st.diagrams.back().get());
    st.files.clear();
    if (st.clipboard) {
        st.clipboard->destroyAllBlocks();
        // The clipboard and detached graphs number their blocks afresh.
        detail::forgetSpaceOpenedBy(st.clipboard.get());
    }
    detail::restartDetachedNumbering();
    st.compileActive.clear();
    st.compiledBds.clear();
    clearLogs();
    reuseHostAddresses(false);
}

void reuseHostAddresses(bool on) {
    detail::keptBlockStorage().setKeeping(on);
    detail::keptDiagramStorage().setKeeping(on);
}

VQBlock& addBlock(vqGraph* g, int typeCode, const std::string& typeName, const std::string& name,
                  const std::string& qid) {
    return adoptBlock(g, makeBlock(typeCode, vqsvStringFrom8(typeName)), name, qid);
}

SubsystemBlock& addSubsystem(vqGraph* g, const std::string& name, bool ownQIDSpace, const std::string& qid) {
    auto b = std::make_unique<SubsystemBlock>();
    b->setOwnQIDSpaceFlag(ownQIDSpace);
    return adoptBlock(g, std::move(b), name, qid);
}

ModelRefBlock& addModelRef(vqGraph* g, const std::string& name, const std::string& modelName,
                           const std::string& qid) {
    auto b = std::make_unique<ModelRefBlock>();
    b->setParam("ModelName", xqs::string::cvt_string_ustring(modelName));
    return adoptBlock(g, std::move(b), name, qid);
}

void linkToLibrary(VQBlock& b, const std::string& libraryPath, bool active) {
    auto& p = b.getPlatformInfo();
    std::u16string path = xqs::string::cvt_string_ustring(libraryPath);
    p.linked = active;
    p.inactiveLink = !active;
    (active ? p.referenceBlock : p.ancestorBlock) = path;
}

void setCommented(VQBlock& b, bool commented) { b.getPlatformInfo().commented = commented; }

void setParam(VQBlock& b, const std::string& name, const std::string& value8) {
    b.setParam(name, xqs::string::cvt_string_ustring(value8));
}

void setCompileActive(const VQBlock* b, bool active) {
    if (active)
        state().compileActive.insert(b);
    else
        state().compileActive.erase(b);
}

void setBdCompiled(const VQRootBD* bd, bool compiled) {
    if (compiled)
        state().compiledBds.insert(bd);
    else
        state().compiledBds.erase(bd);
}

bool isLiveBlock(const VQBlock* b) { return state().liveBlocks.contains(b); }
bool isLiveDiagram(const VQRootBD* bd) { return state().liveDiagrams.count(bd) != 0; }

const std::vector<const vqGraph*>& invalidatedGraphs() { return state().invalidated; }
const std::vector<const VQBlock*>& evalParamsCalls() { return state().evalParamsCalls; }
const std::vector<const VQRootBD*>& dirtyMarks() { return state().dirtyMarks; }

const VQColor* foregroundColorSetOn(const VQBlock* b) { return detail::BlockAccess::loggedForeground(b); }

void clearLogs() {
    auto& st = state();
    st.invalidated.clear();
    st.evalParamsCalls.clear();
    st.dirtyMarks.clear();
    st.loadRequests.clear();
    ++st.logGeneration;
}

}  // namespace vqhost

VQRootBD* VQRootBD::loadSystem(const vqsvString& name) {
    auto& st = state();
    st.loadRequests.push_back(name.ustr());
    if (VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(name)) return bd;
    auto it = st.files.find(name.ustr());
    if (it == st.files.end()) return nullptr;
    const vqhost::detail::ModelFile& file = it->second;
    auto bd = std::make_unique<VQRootBD>(name, file.kind);
    bd->setDisplayName(vqsvString(file.displayName));
    if (file.hasLoadSave)
        vqBlockDiagramLoadSave::ensure(bd.get()) = file.loadSave;
    else
        vqBlockDiagramLoadSave::remove(bd.get());
    for (const auto& b : file.blocks) bd->getRootGraph()->addBlock(std::unique_ptr<VQBlock>(b->Clone()));
    vqhost::detail::relinkContent(vqhost::detail::blocksOfFile(file), bd->getRootGraph()->blocks());
    return &vqhost::registerDiagram(std::move(bd));
}
