/*
 * Keeps the entries in one container with three indexes and, beside it, a map from each element to
 * the IDs of the entries whose snapshots hold it. The two change together: an entry is stamped
 * with its ID, inserted and then filed, and on the way out it is unfiled before it is destroyed.
 * Unfiling reads the elements out of the snapshot itself, so a snapshot may change its elements
 * only between unfileSnapshot and fileSnapshot.
 */
#include "registry/blk_map_entry_table.hpp"

#include <algorithm>
#include <utility>

#include "registry/weak_owner.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap {

// Runs before insertion, because EntryID is the key of the hashed index and must not change inside
// the container.
void BlkMapEntryTable::stamp(BlkMapEntry& entry, std::uint32_t id) const {
    entry.EntryID = id;
    if (entry.MapObj) entry.MapObj->setMapObjID(id);
    if (entry.LastMapObj) entry.LastMapObj->setMapObjID(id);
}

namespace {
// Renamed slots of elements nothing ever renames are not worth filing.
bool fileable(const std::shared_ptr<HierElement>& element) {
    return element && !element->getBlockNodeStr().empty();
}
}  // namespace

// Files one ID per slot: a snapshot of entry 7 with the elements A, A, B gives A the list 7, 7 and
// B the list 7.
void BlkMapEntryTable::fileSnapshot(const BlkMapEntry& entry) {
    if (!entry.LastMapObj) return;
    for (const auto& element : entry.LastMapObj->getHierElements())
        if (fileable(element)) snapshotsByElement_[element.get()].push_back(entry.EntryID);
}

void BlkMapEntryTable::unfileSnapshot(const BlkMapEntry& entry) {
    if (!entry.LastMapObj) return;
    for (const auto& element : entry.LastMapObj->getHierElements()) {
        if (!fileable(element)) continue;
        auto it = snapshotsByElement_.find(element.get());
        if (it == snapshotsByElement_.end()) continue;
        std::vector<std::uint32_t>& ids = it->second;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == entry.EntryID) {
                // The last ID fills the gap, so 4, 7, 9 without 4 becomes 9, 7. One ID goes per
                // slot; a second slot with the same element takes out the next one.
                ids[i] = ids.back();
                ids.pop_back();
                break;
            }
        // An empty list must go, or the map would keep the address of an element that may since
        // have been destroyed.
        if (ids.empty()) snapshotsByElement_.erase(it);
    }
}

template <class Range>
void BlkMapEntryTable::unfileSnapshots(const Range& range) {
    for (const BlkMapEntry& entry : range) unfileSnapshot(entry);
}

const BlkMapEntry* BlkMapEntryTable::insertEntry(BlkMapEntry* entry) {
    const std::uint32_t id = assignNextEntryID(*entry);
    // Checked before the move, so a refused entry still owns its objects, though it carries the
    // new ID. The other two indexes accept duplicates, so the insertion below cannot be refused.
    if (entries_.get<ByEntryID>().count(id) != 0) return nullptr;
    const BlkMapEntry* inserted = &*entries_.insert(std::move(*entry)).first;
    fileSnapshot(*inserted);
    return inserted;
}

std::uint32_t BlkMapEntryTable::assignNextEntryID(BlkMapEntry& entry) {
    const std::uint32_t id = nextEntryID++;  // wraps after the last value
    stamp(entry, id);
    return id;
}

const BlkMapEntry* BlkMapEntryTable::insertEntryKeepingID(BlkMapEntry&& entry) {
    // nextEntryID stays as it is here; a kept ID does not move it.
    if (entries_.get<ByEntryID>().count(entry.EntryID) != 0) return nullptr;
    const BlkMapEntry* inserted = &*entries_.insert(std::move(entry)).first;
    fileSnapshot(*inserted);
    return inserted;
}

const BlkMapEntry* BlkMapEntryTable::insertEntryKeepingID(const BlkMapEntry& entry) {
    if (entries_.get<ByEntryID>().count(entry.EntryID) != 0) return nullptr;
    const BlkMapEntry* inserted = &*entries_.insert(entry).first;
    fileSnapshot(*inserted);
    return inserted;
}

const BlkMapEntry* BlkMapEntryTable::findEntry(const std::shared_ptr<MappingContext>& ctx,
                                               const std::shared_ptr<MappingBlock>& blk) const {
    // An expired context locks to null, so a null ctx would otherwise match the first entry whose
    // context is gone.
    if (!ctx) return nullptr;
    for (const BlkMapEntry& entry : entriesOfMappingBlock(blk))
        if (entry.MapCtx.lock() == ctx) return &entry;
    return nullptr;
}

BlkMapEntryTable::MapBlkRange BlkMapEntryTable::entriesOfMappingBlock(
    const std::weak_ptr<MappingBlock>& blk) const {
    if (!hasOwner(blk)) return {entries_.get<ByMapBlk>().end(), entries_.get<ByMapBlk>().end()};
    auto range = entries_.get<ByMapBlk>().equal_range(blk);
    return {range.first, range.second};
}

BlkMapEntryTable::MapCtxRange BlkMapEntryTable::entriesOfContext(
    const std::weak_ptr<MappingContext>& ctx) const {
    if (!hasOwner(ctx)) return {entries_.get<ByMapCtx>().end(), entries_.get<ByMapCtx>().end()};
    auto range = entries_.get<ByMapCtx>().equal_range(ctx);
    return {range.first, range.second};
}

const BlkMapEntry* BlkMapEntryTable::findByEntryID(std::uint32_t id) const {
    auto& byID = entries_.get<ByEntryID>();
    auto it = byID.find(id);
    return it == byID.end() ? nullptr : &*it;
}

void BlkMapEntryTable::erase(const BlkMapEntry* entry) {
    if (!entry) return;
    auto& byID = entries_.get<ByEntryID>();
    auto it = byID.find(entry->EntryID);
    // A copy of the entry outside this table can have the same ID, so the address has to agree
    // too.
    if (it == byID.end() || &*it != entry) return;
    unfileSnapshot(*it);
    byID.erase(it);
}

void BlkMapEntryTable::erase(MapBlkRange range) {
    unfileSnapshots(range);
    entries_.get<ByMapBlk>().erase(range.begin(), range.end());
}

void BlkMapEntryTable::erase(MapCtxRange range) {
    unfileSnapshots(range);
    entries_.get<ByMapCtx>().erase(range.begin(), range.end());
}

std::size_t BlkMapEntryTable::eraseEntriesOfMappingBlock(const std::weak_ptr<MappingBlock>& blk) {
    MapBlkRange range = entriesOfMappingBlock(blk);
    // Counted first, because the erasure leaves the range's iterators invalid.
    const std::size_t n = static_cast<std::size_t>(std::distance(range.begin(), range.end()));
    erase(range);
    return n;
}

std::size_t BlkMapEntryTable::eraseEntriesOfContext(const std::weak_ptr<MappingContext>& ctx) {
    MapCtxRange range = entriesOfContext(ctx);
    const std::size_t n = static_cast<std::size_t>(std::distance(range.begin(), range.end()));
    erase(range);
    return n;
}

void BlkMapEntryTable::clear() {
    // nextEntryID runs on, so later entries do not start again from 0.
    snapshotsByElement_.clear();
    entries_.clear();
}

void BlkMapEntryTable::replaceSnapshot(const BlkMapEntry& entry, std::unique_ptr<MappableObject> snapshot) {
    if (!snapshot) return;
    snapshot->setMapObjID(entry.EntryID);
    // The old snapshot is unfiled while it is still there to name its elements, then destroyed,
    // and only then is the new one filed.
    unfileSnapshot(entry);
    delete std::exchange(entry.LastMapObj, snapshot.release());
    fileSnapshot(entry);
}

void BlkMapEntryTable::replaceElementInSnapshots(const std::shared_ptr<HierElement>& oldElem,
                                                 const std::shared_ptr<HierElement>& newElem) {
    if (!oldElem || !newElem || oldElem == newElem) return;
    // snapshotsHolding answers a copy of the list, since the renaming inside the loop changes the
    // one in the map.
    for (std::uint32_t id : snapshotsHolding(oldElem.get()))
        if (const BlkMapEntry* entry = findByEntryID(id))
            renameSnapshotElements(
                *entry, [&](const std::shared_ptr<HierElement>& e) { return e == oldElem ? newElem : e; });
}

void BlkMapEntryTable::renameSnapshotElements(
    const BlkMapEntry& entry,
    const std::function<std::shared_ptr<HierElement>(const std::shared_ptr<HierElement>&)>& rename) {
    MappableObject* snapshot = entry.LastMapObj;
    if (!snapshot) return;
    // Worked out in full before the filing changes: rename is outside code of the caller's.
    std::vector<std::shared_ptr<HierElement>> renamed;
    renamed.reserve(snapshot->getNumHierElements());
    for (const auto& element : snapshot->getHierElements()) {
        std::shared_ptr<HierElement> next = rename(element);
        renamed.push_back(next ? next : element);
    }
    unfileSnapshot(entry);
    // Old elements may die as their slots are overwritten; they are out of the map by now.
    for (std::size_t i = 0; i < renamed.size(); ++i)
        if (renamed[i] != snapshot->getHierElement(i)) snapshot->setHierElement(i, renamed[i]);
    fileSnapshot(entry);
}

std::vector<std::uint32_t> BlkMapEntryTable::snapshotsHolding(const HierElement* element) const {
    auto it = snapshotsByElement_.find(element);
    if (it == snapshotsByElement_.end()) return {};
    std::vector<std::uint32_t> ids = it->second;
    // One entry per slot; an entry whose snapshot holds the element twice is named once.
    std::sort(ids.begin(), ids.end());
    // unique drops only neighbours, hence the sort: 9, 4, 9 becomes 4, 9.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::size_t BlkMapEntryTable::snapshotFilings() const {
    std::size_t n = 0;
    for (const auto& [element, ids] : snapshotsByElement_) n += ids.size();
    return n;
}

}  // namespace zqk::blkmap
