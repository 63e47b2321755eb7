/*
 * Turns a block node string such as "m:a|n:b" into a list of shared nodes, one for each level of
 * each item, and answers questions by walking that list. A model node after the first starts the
 * segment of another model, and the local queries stop there. The queries for loaded blocks also
 * ask the host, so their answers change with what is loaded. The destructor first unlinks the
 * element from its nodes, then takes it from the manager.
 */
#include "zqk/blkmap/hier_element.hpp"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "element/host_lookups.hpp"
#include "element/node_count_hint.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/qid.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {

void appendHop(std::string& collected, const std::string& s) {
    if (!collected.empty()) collected += '|';
    collected += s;
}

}  // namespace

// Counts each "|" and each ":" not followed by another ":", plus one. "m:a|b" gives 3, for "m",
// "m:a" and "b"; "a::b" gives 2. Here it only sizes a reserve, so a miscount does not change the
// nodes made.
std::size_t nodeCountHint(const std::string& s) {
    std::size_t count = 0;
    for (std::size_t i = 0, n = s.size(); i < n;) {
        if (s[i] == '|') {
            ++count;
            ++i;
        } else if (s[i] == ':' && i + 1 < n && s[i + 1] != ':') {
            ++count;
            i += 2;
        } else {
            ++i;
        }
    }
    return count + 1;
}

HierElement::HierElement() = default;

HierElement::HierElement(const std::string& str) : blockNodeStr(str) {
    initializeBlockNodes(blockNodes, str);
}

HierElement::HierElement(const std::vector<VQBlock*>& path, const VQSVQZObjectBase* obj) {
    blockNodes.reserve(path.size() + 1);
    // One node for each block, not one for each level: the path "m:r" with the object "n:b" gives
    // two nodes and "m:r|n:b".
    for (VQBlock* block : path) {
        blockNodes.push_back(std::make_shared<BlockNode>(block));
        blockNodeStr += sharedutils::getBlockFullQID(block);
        blockNodeStr += '|';
    }
    if (vqObjectAsBlockDiagram(obj) || vqObjectAsBlock(obj)) {
        blockNodes.push_back(std::make_shared<BlockNode>(obj));
        blockNodeStr += blockNodes.back()->getBlockNodeStr();
    } else if (!blockNodeStr.empty()) {
        // No object to end the path with: keep the string well formed.
        blockNodeStr.pop_back();
    }
}

// nodeLinks is not taken over: the links belong to the original, and the copy must not erase them
// from the nodes.
HierElement::HierElement(const HierElement& other)
    : blockNodeStr(other.blockNodeStr), blockNodes(other.blockNodes), mapObjCache(other.mapObjCache) {}

HierElement::~HierElement() {
    // There is one link more than there are nodes: slot i belongs to hierElems of node i, slot n
    // to endingHere of the last. They go before blockNodes is cleared, as the nodes holding those
    // lists may die with it.
    if (nodeLinks) {
        const std::size_t n = blockNodes.size();
        for (std::size_t i = 0; i < n; ++i)
            if (nodeLinks[i].is_linked()) blockNodes[i]->hierElems.erase(nodeLinks[i]);
        if (nodeLinks[n].is_linked()) blockNodes.back()->endingHere.erase(nodeLinks[n]);
    }
    // Releasing the shares may destroy nodes no other element holds; they leave their pool then.
    blockNodes.clear();
    // blockNodeStr still exists here, which matters because a pool entry points into its text.
    BlkMapManager::getInstance()->removeHierElement(this);
}

void HierElement::initializeBlockNodes(std::vector<std::shared_ptr<BlockNode>>& nodes,
                                       const std::string& str) {
    nodes.reserve(nodes.size() + nodeCountHint(str));
    std::vector<std::string> items;
    boost::split(items, str, boost::is_any_of("|"));
    BlkMapManager* manager = BlkMapManager::getInstance();
    for (const std::string& item : items) {
        std::size_t p = 0;
        for (;;) {
            p = item.find(':', p + 1);
            std::string prefix = item.substr(0, p);
            // Each colon after position 0 ends a prefix, so "m:a:b" yields "m", "m:a" and "m:a:b".
            // A prefix ending in ":" comes from a doubled or trailing colon and is skipped: "a::b"
            // yields "a" and "a::b".
            if (prefix.empty() || prefix.back() != ':') {
                if (auto node = manager->getOrCreateBlockNode(prefix)) nodes.push_back(std::move(node));
            }
            if (p == std::string::npos) break;
        }
    }
}

int HierElement::getHierElementStatus(bool) const { return 0; }

std::shared_ptr<HierElement> HierElement::getOrCreateHierElement() {
    return BlkMapManager::getInstance()->getOrCreateHierElement<HierElement>(constructHierElementStr());
}

// True when this list is a prefix of the other's, so an element counts as its own parent. Nodes
// compare by address, not by text.
bool HierElement::isBlockNodeParentOf(const std::shared_ptr<const HierElement>& other) const {
    const std::size_t n = blockNodes.size();
    if (!other || other->blockNodes.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (blockNodes[i] != other->blockNodes[i]) return false;
    return true;
}

std::string HierElement::getLocalModelName() const {
    return blockNodes.empty() ? std::string() : blockNodes.front()->getBlockNodeStr();
}

std::string HierElement::getLastNodeStr() const {
    return blockNodes.empty() ? std::string() : blockNodes.back()->getBlockNodeStr();
}

// For "m:a|n:b" the nodes are m, m:a, n and n:b, and the answer is 2. The search starts at 1
// because node 0 is the local model itself.
std::size_t HierElement::findLocalSegmentEnd() const {
    for (std::size_t i = 1; i < blockNodes.size(); ++i)
        if (blockNodes[i]->isModelNode()) return i;
    return blockNodes.size();
}

// Answers the list's size for a node not listed; callers compare i + 1 with the size, which covers
// that case and the last node at once.
std::size_t HierElement::positionOf(const BlockNode* node) const {
    for (std::size_t i = 0; i < blockNodes.size(); ++i)
        if (blockNodes[i].get() == node) return i;
    return blockNodes.size();
}

std::string HierElement::getLocalInnermostQIDSpaceStr() const {
    if (blockNodes.size() < 2) return std::string();
    const std::size_t e = findLocalSegmentEnd();
    // The node before the segment's last is the space that holds it: "m:s:b" ends at 3 and gives
    // node 1, "m:s". An end of 1 leaves the model alone, and e - 2 would wrap.
    if (e == 1) return std::string();
    return blockNodes[e - 2]->getBlockNodeStr();
}

VQSVQZObjectBase* HierElement::getLocalInnermostQIDSpaceVQObj() const {
    if (blockNodes.size() < 2) return nullptr;
    const std::size_t e = findLocalSegmentEnd();
    if (e == 1) return nullptr;
    const BlockNode& node = *blockNodes[e - 2];
    if (node.isBlockNode()) return sharedutils::getBlockFromFullQID(node.getBlockNodeStr());
    return vqBlockDiagramSet::nameToBlockDiagram(node.getBlockNodeStr());
}

std::shared_ptr<BlockNode> HierElement::getNextNodeInLocalModel(
    const std::shared_ptr<const BlockNode>& node) const {
    const std::size_t i = positionOf(node.get());
    if (i + 1 < blockNodes.size() && blockNodes[i + 1]->isBlockNode()) return blockNodes[i + 1];
    return std::const_pointer_cast<BlockNode>(node);
}

VQBlock* HierElement::getBlockFromMdlNameAndQID(const vqsvString& modelName,
                                                const std::string& fullQID) const {
    // The model named by the argument, not by the text before the ":": a model reached through a
    // reference may carry another name than the node string's model part.
    if (fullQID.find(':') == std::string::npos) return nullptr;
    return sharedutils::blockOfModelByFullQID(vqBlockDiagramSet::nameToBlockDiagram(modelName), fullQID);
}

std::string HierElement::getOutermostLoadedBlockStr(const std::shared_ptr<const BlockNode>& node) const {
    const std::size_t i = positionOf(node.get());
    if (i + 1 >= blockNodes.size()) return node ? node->getBlockNodeStr() : std::string();
    const BlockNode& next = *blockNodes[i + 1];
    if (next.isBlockNode())
        return sharedutils::loadedBlockNamedBy(next.getBlockNodeStr()) ? next.getBlockNodeStr()
                                                                       : node->getBlockNodeStr();
    if (!next.isModelNode()) return std::string();

    // The step into the referenced model needs the reference block loaded and naming this model,
    // the model loaded, and the node behind it naming a loaded block. Then "m:r" in "m:r|n:b"
    // gives "m:r|n:b", otherwise "m:r".
    VQBlock* mdlRef = sharedutils::loadedBlockNamedBy(node->getBlockNodeStr());
    if (!mdlRef || i + 2 >= blockNodes.size()) return node->getBlockNodeStr();
    const std::string refName =
        xqs::string::cvt_ustring_string(sharedutils::referencedModelName(mdlRef).ustr(), false);
    if (refName != next.getBlockNodeStr() || !vqBlockDiagramSet::nameToBlockDiagram(next.getBlockNodeStr()))
        return node->getBlockNodeStr();
    const BlockNode& next2 = *blockNodes[i + 2];
    if (sharedutils::loadedBlockNamedBy(next2.getBlockNodeStr()))
        return node->getBlockNodeStr() + "|" + next2.getBlockNodeStr();
    return node->getBlockNodeStr();
}

// Walks on from node while blocks are loaded, noting a hop at each model reference. From "m" in
// "m:r|n:b", with m:r loaded but not of the resolved type and model n loaded, it collects "m:r"; a
// resolved n:b is then added, while an unloaded one leaves "m:r".
std::string HierElement::getInnermostLoadedBlockStr(const std::shared_ptr<const BlockNode>& node,
                                                    bool stopAtMdlRef) const {
    std::string collected;
    std::size_t cur = positionOf(node.get());
    // Each pass moves one node on, so the walk ends within the list's length.
    for (;;) {
        // Reaching the end, or starting from an unlisted node, answers empty and drops the hops
        // collected so far.
        if (cur + 1 >= blockNodes.size()) return std::string();
        const BlockNode& curNode = *blockNodes[cur];
        const BlockNode& next = *blockNodes[cur + 1];
        if (next.isModelNode()) {
            appendHop(collected, curNode.getBlockNodeStr());
            if (!stopAtMdlRef && vqBlockDiagramSet::nameToBlockDiagram(next.getBlockNodeStr())) {
                ++cur;
                continue;
            }
            return collected;
        }
        if (!next.isBlockNode()) return std::string();
        if (VQBlock* block = sharedutils::loadedBlockNamedBy(next.getBlockNodeStr())) {
            if (block->getBlockTypeCode() == VQ_BLOCKTYPE_RESOLVED) {
                appendHop(collected, next.getBlockNodeStr());
                return collected;
            }
            ++cur;
            continue;
        }
        // The next block is not loaded, so the current one is the innermost; a model node adds
        // nothing to the hops.
        if (curNode.isBlockNode()) appendHop(collected, curNode.getBlockNodeStr());
        return collected;
    }
}

}  // namespace zqk::blkmap
