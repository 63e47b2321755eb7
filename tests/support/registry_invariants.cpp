#include "registry_invariants.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_set>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {

namespace {

std::string ptr(const void* p) {
    std::ostringstream out;
    out << p;
    return out.str();
}

class Checker {
public:
    explicit Checker(BlkMapManagerImpl& impl) : impl_(impl) {}

    std::vector<std::string> run() {
        collectPooledRecords();
        checkEntries();
        checkRegisteredObjects();
        checkElements();
        checkBlockNodes();
        checkRecordPool(impl_.mappingBlockPool, &MappingBlock::mapVQBlk, "mapping block");
        checkRecordPool(impl_.mappingContextPool, &MappingContext::ctxVQBlk, "context");
        checkContextModelNames();
        checkCloneMap();
        checkDiagrams();
        return std::move(violations_);
    }

private:
    void fail(const std::string& what) { violations_.push_back(what); }

    void collectPooledRecords() {
        for (const auto& r : impl_.mappingBlockPool.records()) blocks_.insert(r.get());
        for (const auto& r : impl_.mappingContextPool.records()) contexts_.insert(r.get());
        for (HierElement* e : impl_.hierElementPool.all()) elements_.insert(e);
    }

    bool listedIn(const HierElement& element, const MappableObject* obj) const {
        return element.getMapObjCache().count(const_cast<MappableObject*>(obj)) != 0;
    }
    bool holds(const MappableObject& obj, const HierElement* element) const {
        const auto& held = obj.getHierElements();
        return std::any_of(held.begin(), held.end(), [&](const auto& e) { return e.get() == element; });
    }

    // Every entry's two records are alive and pooled, and it is found by each of its keys; both its
    // objects are present and carry its ID.
    void checkEntries() {
        const auto& table = impl_.entryTable;
        std::size_t snapshotSlots = 0;
        for (const BlkMapEntry& e : table.entries()) {
            const std::string id = "entry " + std::to_string(e.EntryID);
            auto ctx = e.MapCtx.lock();
            auto blk = e.MapBlk.lock();
            if (!ctx) fail(id + ": its context record is gone");
            if (!blk) fail(id + ": its mapping-block record is gone");
            if (ctx && !contexts_.count(ctx.get())) fail(id + ": its context record is not pooled");
            if (blk && !blocks_.count(blk.get())) fail(id + ": its mapping-block record is not pooled");
            if (table.findByEntryID(e.EntryID) != &e) fail(id + ": not found by its ID");
            auto inRange = [&](const auto& range) {
                return std::any_of(range.begin(), range.end(),
                                   [&](const BlkMapEntry& x) { return &x == &e; });
            };
            if (!inRange(table.entriesOfContext(e.MapCtx))) fail(id + ": not found by its context");
            if (!inRange(table.entriesOfMappingBlock(e.MapBlk)))
                fail(id + ": not found by its mapping block");
            if (!e.MapObj || !e.LastMapObj) {
                fail(id + ": an object is missing");
                continue;
            }
            if (e.MapObj == e.LastMapObj) fail(id + ": its current object is its saved one");
            if (e.MapObj->getMapObjID() != e.EntryID) fail(id + ": its current object carries another ID");
            if (e.LastMapObj->getMapObjID() != e.EntryID) fail(id + ": its saved object carries another ID");
            // A snapshot is a detached clone: nothing may reach it through an element, but the table
            // files it under every element it holds (the default element aside), so that it follows
            // a renamed one.
            for (const auto& el : e.LastMapObj->getHierElements()) {
                if (listedIn(*el, e.LastMapObj))
                    fail(id + ": saved object registered with " + el->getHierElementStr());
                if (el->getBlockNodeStr().empty()) continue;
                ++snapshotSlots;
                const auto holders = table.snapshotsHolding(el.get());
                if (std::find(holders.begin(), holders.end(), e.EntryID) == holders.end())
                    fail(id + ": saved object not filed under " + el->getHierElementStr());
            }
        }
        if (table.snapshotFilings() != snapshotSlots)
            fail("the table files " + std::to_string(table.snapshotFilings()) +
                 " snapshot slots, the snapshots hold " + std::to_string(snapshotSlots));
    }

    // A registered object is listed in exactly the caches of the elements it holds now.
    void checkRegisteredObjects() {
        std::map<const MappableObject*, std::set<const HierElement*>> listedBy;
        for (const HierElement* el : elements_)
            for (const MappableObject* obj : el->getMapObjCache()) {
                listedBy[obj].insert(el);
                registered_.insert(obj);
            }
        for (const MappableObject* obj : registered_) {
            for (const auto& el : obj->getHierElements())
                if (!listedIn(*el, obj))
                    fail("object " + ptr(obj) + " not listed by " + el->getHierElementStr() +
                         ", which it holds");
            for (const HierElement* el : listedBy[obj])
                if (!holds(*obj, el))
                    fail("object " + ptr(obj) + " listed by " + el->getHierElementStr() +
                         ", which it does not hold");
        }
    }

    // Every pooled element is found under its string and in the element sets of its nodes, which
    // are pooled.
    void checkElements() {
        for (const HierElement* el : elements_) {
            const std::string str = el->getHierElementStr();
            bool found = false;
            auto pooled = impl_.hierElementPool.find(str, found);
            if (pooled.get() != el) fail("element " + str + " is not what its string finds in the pool");
            std::weak_ptr<HierElement> self = el->getSPtrFromSelf();
            if (self.expired()) fail("pooled element " + str + " cannot be locked");
            for (const auto& node : el->getBlockNodes()) {
                if (!node) {
                    fail("element " + str + " has a null node");
                    continue;
                }
                if (!node->getHierElems().count(self))
                    fail("element " + str + " is not in the element set of its node " +
                         node->getBlockNodeStr());
                if (impl_.blockNodePool.findByNodeStr(node->getBlockNodeStr()) != node)
                    fail("element " + str + " holds the unpooled node " + node->getBlockNodeStr());
            }
        }
    }

    // Every pooled node is found under its string and its object, and every element it lists is
    // alive and passes through it.
    void checkBlockNodes() {
        for (BlockNode* node : impl_.blockNodePool.all()) {
            const std::string& str = node->getBlockNodeStr();
            auto self = node->getSPtrFromSelf();
            if (!self) {
                fail("pooled node " + str + " cannot be locked");
                continue;
            }
            if (impl_.blockNodePool.findByNodeStr(str) != self)
                fail("node " + str + " is not found under its string");
            auto byObj = impl_.blockNodePool.findAllByVQObj(node->getVQObj());
            if (std::find(byObj.begin(), byObj.end(), self) == byObj.end())
                fail("node " + str + " is not found under its object");
            checkNodeObject(*node);
            for (const auto& weak : node->getHierElems()) {
                auto el = weak.lock();
                if (!el) {
                    fail("node " + str + " lists an element that is gone");
                    continue;
                }
                const auto& nodes = el->getBlockNodes();
                if (std::find(nodes.begin(), nodes.end(), self) == nodes.end())
                    fail("node " + str + " lists " + el->getHierElementStr() +
                         ", which does not pass through it");
            }
        }
    }

    // A node's object is what its string names now: a loaded model of that name, or a live block
    // whose full QID it is. A block removed and kept for undo lies in no model and has no QID; its
    // node keeps it, deleted, for its return. No two nodes hold one object.
    void checkNodeObject(const BlockNode& node) {
        VQSVQZObjectBase* obj = node.getVQObj();
        if (!obj) return;
        const std::string& str = node.getBlockNodeStr();
        if (!holders_.emplace(obj, str).second)
            fail("nodes " + holders_[obj] + " and " + str + " hold one object " + ptr(obj));
        // Told apart by the host's lists of what exists, never by reading an object that may be gone:
        // the addresses are only compared until one list holds the object (both classes start with
        // the object base).
        const auto* block = reinterpret_cast<const VQBlock*>(obj);
        const auto* bd = reinterpret_cast<const VQRootBD*>(obj);
        if (vqhost::isLiveBlock(block)) {
            // Only a block in a model has a QID: one removed (or inside one removed) has none.
            const std::string qid = sharedutils::getBlockFullQID(block);
            if (!qid.empty()) {
                if (qid != str) fail("node " + str + " holds the block of " + qid);
            } else if (!node.isDeleted()) {
                fail("node " + str + " holds a block outside every model and is not deleted");
            }
        } else if (vqhost::isLiveDiagram(bd)) {
            const std::string name = xqs::string::cvt_ustring_string(bd->getName().ustr());
            if (name != str) fail("node " + str + " holds the model " + name);
        } else {
            fail("node " + str + " holds a destroyed object " + ptr(obj));
        }
    }

    // A record bound to a block in a graph is filed under that block's element, in its model.
    template <class Record>
    void checkBoundBlock(const std::string& what, const Record& r, const VQBlock* block) {
        if (!block || !vqhost::isLiveBlock(block) || r.rootGraph == vqGraph::getClipboardGraph()) return;
        const std::string qid = sharedutils::getBlockFullQID(block);
        if (qid.empty()) return;  // removed, kept for undo
        const std::string expected = "BLK|" + qid;
        if (r.getHierElementStr() != expected) fail(what + " is bound to the block of " + expected);
        if (r.rootBD != block->getPlatformInfo().getGrBlockDiagram())
            fail(what + " names another model than its block's");
    }

    // Diagrams point at no destroyed block, and every mapping block of a loaded model that may map
    // has a live record of its own.
    void checkDiagrams() {
        for (VQRootBD* bd : vqBlockDiagramSet::loadedDiagrams()) {
            const std::string name = xqs::string::cvt_ustring_string(bd->getName().ustr());
            if (bd->activeContextBlock && !vqhost::isLiveBlock(bd->activeContextBlock))
                fail("model " + name + " is open in the context of a destroyed block");
            if (bd->getDiagramType() == VQ_BD_LIBRARY) continue;
            std::vector<const vqGraph*> graphs{bd->getRootGraph()};
            for (std::size_t i = 0; i < graphs.size(); ++i)
                for (const VQBlock* b : graphs[i]->blocks()) {
                    if (const vqGraph* child = b->getChildGraph()) graphs.push_back(child);
                    if (!sharedutils::BlockIsMappingBlock(b)) continue;
                    auto record = impl_.mappingBlockPool.findMappingBlockByBlock(b);
                    const std::string what =
                        "mapping block " + sharedutils::getBlockFullQID(b) + " of " + name;
                    // Only until the plug-in files it is a block the test made silently let off.
                    if (!record) {
                        if (!unannounced().count(b)) fail(what + " has no record");
                    } else if (record->deleted) {
                        fail(what + " has a deleted record");
                    } else if (record->rootBD != bd || record->rootGraph != bd->getRootGraph()) {
                        fail(what + " has a record bound to no model or to another");
                    }
                }
        }
    }

    void checkHostObjects(const std::string& what, const VQRootBD* bd, const vqGraph* graph,
                          const VQBlock* block) {
        if (bd && !vqhost::isLiveDiagram(bd)) fail(what + " points at a destroyed diagram");
        if (block && !vqhost::isLiveBlock(block)) fail(what + " points at a destroyed block");
        if (graph && graph != vqGraph::getClipboardGraph()) {
            if (!bd || !vqhost::isLiveDiagram(bd))
                fail(what + " has a root graph but no live diagram");
            else if (bd->getRootGraph() != graph)
                fail(what + " has a root graph that is not its diagram's");
        }
    }

    // Every record is filed under its keys in every index, and points at nothing the host has
    // destroyed.
    template <class Pool, class Record>
    void checkRecordPool(const Pool& pool, VQBlock* Record::*block, const char* kind) {
        for (const auto& r : pool.records()) {
            const std::string what = std::string(kind) + " record " + ptr(r.get());
            if (!r->hierElement) {
                fail(what + " has no element");
                continue;
            }
            const std::string str = r->getHierElementStr();
            auto filed = [&](const auto& range) {
                return std::any_of(range.begin(), range.end(), [&](const auto& x) { return x == r; });
            };
            if (!filed(pool.byBlock((*r).*block))) fail(what + " (" + str + ") not filed under its block");
            if (!filed(pool.byMdlName(r->mdlName)))
                fail(what + " (" + str + ") not filed under its model name");
            if (!filed(pool.byRootGraph(r->rootGraph)))
                fail(what + " (" + str + ") not filed under its root graph");
            if (!filed(pool.byHierElementStr(str)))
                fail(what + " (" + str + ") not filed under its element string");
            if (!elements_.count(r->hierElement.get()))
                fail(what + " (" + str + ") holds an unpooled element");
            if (r->weakPtrCache.lock() != r) fail(what + " (" + str + ") has a wrong self pointer");
            checkHostObjects(what + " (" + str + ")", r->rootBD, r->rootGraph, (*r).*block);
            checkBoundBlock(what + " (" + str + ")", *r, (*r).*block);
        }
    }

    void checkContextModelNames() {
        const auto& pool = impl_.mappingContextPool;
        for (const auto& r : pool.records()) {
            auto range = pool.byCtxMdlName(r->ctxMdlName);
            if (std::none_of(range.begin(), range.end(), [&](const auto& x) { return x == r; }))
                fail("context record " + ptr(r.get()) + " not filed under its context model name");
        }
    }

    // The dumps read the blocks of the clone map.
    void checkCloneMap() {
        for (const auto& [copy, source] : impl_.blkCloneMap) {
            if (!vqhost::isLiveBlock(copy)) fail("the clone map holds a destroyed copy " + ptr(copy));
            if (source && !vqhost::isLiveBlock(source))
                fail("the clone map holds a destroyed source " + ptr(source));
        }
    }

    BlkMapManagerImpl& impl_;
    std::unordered_set<const MappingBlock*> blocks_;
    std::unordered_set<const MappingContext*> contexts_;
    std::unordered_set<const HierElement*> elements_;
    std::set<const MappableObject*> registered_;
    std::map<const VQSVQZObjectBase*, std::string> holders_;
    std::vector<std::string> violations_;
};

}  // namespace

// The clone-map table reads the blocks it names. A pair naming a block that the host destroyed (a
// violation just reported) is held back while the dump prints, so the report never reads freed
// memory, and put back after it, so the report leaves the registry as it found it.
void printRegistry(const std::string& title) {
    BlkCloneMap& cloneMap = BlkMapManager::getInstance()->getImpl()->blkCloneMap;
    BlkCloneMap heldBack;
    for (auto it = cloneMap.begin(); it != cloneMap.end();) {
        const auto [copy, source] = *it;
        if (vqhost::isLiveBlock(copy) && (!source || vqhost::isLiveBlock(source))) {
            ++it;
            continue;
        }
        heldBack.insert(*it);
        it = cloneMap.erase(it);
    }
    BlkMapManager::getInstance()->debugPrintMaps(title);
    cloneMap.insert(heldBack.begin(), heldBack.end());
}

std::unordered_set<const VQBlock*>& unannounced() {
    static std::unordered_set<const VQBlock*> blocks;
    return blocks;
}

std::vector<std::string> registryViolations() {
    return Checker(*BlkMapManager::getInstance()->getImpl()).run();
}

}  // namespace zqk::blkmap::test
