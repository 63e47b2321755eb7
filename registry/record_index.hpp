// One index of a record pool: an open-addressed table from a key to its group, the contiguous
// array of the places (in the pool's array of records) of every record filed under the key.
//
// Many records may share a key (every unbound record of a model shares its model name and its
// null block), so nothing here walks a group: a record is filed at the end of its group and taken
// out of it by the position it was given, the group's last member taking that position. Each slot
// of the table keeps the low half of its key's hash (all a table of fewer than 2^32 slots places
// by) and, for a key compared by identity, the key itself, so a probe reads no record unless two
// such halves meet. Sixteen bytes a slot keep a table of many keys small in the caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "element/linear_probing.hpp"

namespace zqk::blkmap {

class RecordIndex {
public:
    // A record's place in the pool's array of records.
    using Member = std::uint32_t;
    static constexpr std::uint32_t npos = UINT32_MAX;

    // Where a record is filed: its group and its position in the group.
    struct Filing {
        std::uint32_t group = npos;
        std::uint32_t pos = 0;
    };

    RecordIndex() = default;
    RecordIndex(const RecordIndex&) = delete;
    RecordIndex& operator=(const RecordIndex&) = delete;
    ~RecordIndex() { releaseAll(); }

    // The group filed under a key of this hash that same(key, group) accepts; npos when none. The
    // key handed to same is the one the group was made with.
    template <class Same>
    std::uint32_t find(std::size_t hash, Same&& same) const {
        if (slots_.empty()) return npos;
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t i = tag & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.group == npos) return npos;
            if (s.tag == tag && same(s.key, s.group)) return s.group;
        }
    }

    // Files the member at the end of the group of its key, made when there is none yet.
    template <class Same>
    Filing add(std::size_t hash, const void* key, Member member, Same&& same) {
        std::uint32_t group = find(hash, same);
        if (group == npos) group = addGroup(hash, key);
        return {group, groups_[group].push(member)};
    }

    // Takes the member filed there out of its group, the group's last member taking its position;
    // answers that member (npos when the taken one was the last). A group left empty goes. Never
    // throws; add either files the member or, out of memory, throws having changed nothing.
    Member remove(Filing f) {
        Group& g = groups_[f.group];
        const Member moved = g.removeAt(f.pos);
        if (g.size == 0) dropGroup(f.group);
        return moved;
    }

    // The member filed there now lies at another place of the pool.
    void renumber(Filing f, Member now) { groups_[f.group].data()[f.pos] = now; }

    const Member* begin(std::uint32_t group) const { return groups_[group].data(); }
    const Member* end(std::uint32_t group) const { return groups_[group].data() + groups_[group].size; }
    Member first(std::uint32_t group) const { return groups_[group].data()[0]; }

    // Forgets every key; keeps the table's size for the records to come.
    void clear() {
        releaseAll();
        groups_.clear();
        freeGroups_.clear();
        for (Slot& s : slots_) s.group = npos;
        used_ = 0;
    }

private:
    struct Slot {
        std::uint32_t tag;    // the hash's low half
        std::uint32_t group;  // npos: an empty slot
        const void* key;
    };
    static std::uint32_t tagOf(std::size_t hash) { return static_cast<std::uint32_t>(hash); }
    static bool isFree(const Slot& s) { return s.group == npos; }

    // A group's members; the first ones inline, since most keys (a block, an element string) name
    // one record. Plain data, so the array of groups moves them as bytes.
    struct Group {
        static constexpr std::uint32_t kInline = 2;
        std::uint32_t size;
        std::uint32_t capacity;
        std::uint32_t slot;  // the group's slot in the table
        union {
            Member inline_[kInline];
            Member* heap;
        };

        Member* data() { return capacity > kInline ? heap : inline_; }
        const Member* data() const { return capacity > kInline ? heap : inline_; }

        std::uint32_t push(Member m) {
            if (size == capacity) grow();
            data()[size] = m;
            return size++;
        }
        Member removeAt(std::uint32_t pos) {
            Member* d = data();
            const std::uint32_t last = --size;
            if (pos == last) return npos;
            d[pos] = d[last];
            return d[pos];
        }
        void grow() {
            const std::uint32_t bigger = capacity * 2;
            auto* fresh = static_cast<Member*>(std::malloc(sizeof(Member) * bigger));
            if (!fresh) throw std::bad_alloc();
            std::memcpy(fresh, data(), sizeof(Member) * size);
            release();
            heap = fresh;
            capacity = bigger;
        }
        void release() {
            if (capacity > kInline) std::free(heap);
            capacity = kInline;
        }
    };

    std::size_t mask() const { return slots_.size() - 1; }

    std::uint32_t addGroup(std::size_t hash, const void* key) {
        // Kept under three quarters full, so a probe of an absent key ends soon.
        if (probedTableFull(used_, slots_.size())) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        std::uint32_t group;
        if (!freeGroups_.empty()) {
            group = freeGroups_.back();
            freeGroups_.pop_back();
        } else {
            group = static_cast<std::uint32_t>(groups_.size());
            // Room for every group to be freed, so taking a member out never allocates.
            freeGroups_.reserve(groups_.size() + 1);
            groups_.push_back(Group{0, Group::kInline, 0, {}});
        }
        const std::uint32_t tag = tagOf(hash);
        const std::size_t i = freeProbedSlot(slots_.data(), mask(), tag, isFree);
        slots_[i] = Slot{tag, group, key};
        groups_[group].slot = static_cast<std::uint32_t>(i);
        ++used_;
        return group;
    }

    void dropGroup(std::uint32_t group) {
        Group& g = groups_[group];
        g.release();
        freeGroups_.push_back(group);
        vacateProbedSlot(
            slots_.data(), mask(), g.slot, Slot{0, npos, nullptr}, isFree,
            [](const Slot& s) { return s.tag; },
            [this](const Slot& s, std::size_t to) {
                groups_[s.group].slot = static_cast<std::uint32_t>(to);
            });
        --used_;
    }

    void rehash(std::size_t count) {
        std::vector<Slot> old(count, Slot{0, npos, nullptr});
        old.swap(slots_);
        for (const Slot& s : old) {
            if (isFree(s)) continue;
            const std::size_t i = freeProbedSlot(slots_.data(), mask(), s.tag, isFree);
            slots_[i] = s;
            groups_[s.group].slot = static_cast<std::uint32_t>(i);
        }
    }

    void releaseAll() {
        for (Group& g : groups_) g.release();
    }

    std::vector<Slot> slots_;  // a power of two of them, or none
    std::vector<Group> groups_;
    std::vector<std::uint32_t> freeGroups_;
    std::size_t used_ = 0;
};

}  // namespace zqk::blkmap
