#include "hier_element_pool.hpp"

namespace zqk::blkmap {

namespace {
constexpr std::size_t kInitialBuckets = 53;
}

HierElementPool::HierElementPool()
    : entries_(Container::ctor_args_list(
          Container::index<ByIdentity>::type::ctor_args(kInitialBuckets, {}, {}, {}),
          Container::index<ByFullStr>::type::ctor_args(kInitialBuckets, {}, EntryHash(this),
                                                       SameFullStr(this)))) {
    entries_.get<ByIdentity>().max_load_factor(1.0f);
    entries_.get<ByFullStr>().max_load_factor(1.0f);
}

std::shared_ptr<HierElement> HierElementPool::find(const std::string& fullStr, bool& found) const {
    return find(HierElementKey(fullStr), found);
}

std::uint32_t HierElementPool::useLayout(Layout&& layout) {
    const auto [it, added] = layoutIndex_.try_emplace(std::move(layout), 0);
    if (added) {
        try {
            if (freeSlots_.empty()) {
                // Room for every slot in the free list, so that a release never allocates.
                freeSlots_.reserve(layouts_.size() + 1);
                layouts_.push_back({it->first, it, 0});
                it->second = static_cast<std::uint32_t>(layouts_.size() - 1);
            } else {
                LayoutSlot& slot = layouts_[freeSlots_.back()];
                slot.layout = it->first;
                slot.filed = it;
                it->second = freeSlots_.back();
                freeSlots_.pop_back();
            }
        } catch (...) {
            layoutIndex_.erase(it);
            throw;
        }
    }
    ++layouts_[it->second].uses;
    return it->second;
}

void HierElementPool::releaseLayout(std::uint32_t slot) noexcept {
    LayoutSlot& s = layouts_[slot];
    if (--s.uses != 0) return;
    layoutIndex_.erase(s.filed);
    freeSlots_.push_back(slot);
}

bool HierElementPool::insert(HierElement* element) {
    const std::string full = element->getHierElementStr();
    const std::string& blockNodeStr = element->getBlockNodeStr();
    // Any place of the block node string in the full string gives back the same text; the first
    // is the kind's own for every kind, whose prefix ends with "|". A block node string too long
    // for an entry's count is kept as all head.
    const std::size_t at = blockNodeStr.empty() || blockNodeStr.size() > UINT32_MAX ? std::string::npos
                                                                                    : full.find(blockNodeStr);
    const bool holds = at != std::string::npos;
    const std::uint32_t layout =
        useLayout(holds ? Layout{full.substr(0, at), full.substr(at + blockNodeStr.size())}
                        : Layout{full, std::string()});
    const Entry entry{element, holds ? blockNodeStr.data() : nullptr,
                      holds ? static_cast<std::uint32_t>(blockNodeStr.size()) : 0, layout};
    try {
        if (entries_.insert(entry).second) return true;
    } catch (...) {
        releaseLayout(layout);
        throw;
    }
    releaseLayout(layout);
    return false;
}

void HierElementPool::eraseHierElement(const HierElement* element) {
    auto& byId = entries_.get<ByIdentity>();
    auto it = byId.find(const_cast<HierElement*>(element));
    if (it == byId.end()) return;
    const std::uint32_t layout = it->layout;
    byId.erase(it);
    releaseLayout(layout);
}

bool HierElementPool::contains(const HierElement* element) const {
    return entries_.get<ByIdentity>().count(const_cast<HierElement*>(element)) != 0;
}

void HierElementPool::clear() {
    entries_.clear();
    layouts_.clear();
    layoutIndex_.clear();
    freeSlots_.clear();
}

std::vector<HierElement*> HierElementPool::all() const {
    std::vector<HierElement*> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.element);
    return out;
}

}  // namespace zqk::blkmap
