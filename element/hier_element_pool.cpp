#include "hier_element_pool.hpp"

namespace zqk::blkmap {

namespace {
constexpr std::size_t kInitialBuckets = 53;
}

HierElementPool::HierElementPool() {
    entries_.get<ByIdentity>().max_load_factor(1.0f);
    entries_.get<ByFullStr>().max_load_factor(1.0f);
    entries_.get<ByIdentity>().rehash(kInitialBuckets);
    entries_.get<ByFullStr>().rehash(kInitialBuckets);
}

std::shared_ptr<HierElement> HierElementPool::find(const std::string& fullStr, bool& found) const {
    return find(HierElementKey(fullStr), found);
}

bool HierElementPool::insert(HierElement* element) {
    const std::string full = element->getHierElementStr();
    const std::string& blockNodeStr = element->getBlockNodeStr();
    // Any place of the block node string in the full string gives back the same text; the first
    // is the kind's own for every kind, whose prefix ends with "|".
    const std::size_t at = blockNodeStr.empty() ? std::string::npos : full.find(blockNodeStr);
    const bool holds = at != std::string::npos;
    Layout layout = holds ? Layout{full.substr(0, at), full.substr(at + blockNodeStr.size())}
                          : Layout{full, std::string()};
    auto used = layouts_.try_emplace(std::move(layout), 0).first;
    ++used->second;
    const Entry entry{element, hashString(full), used,
                      holds ? std::string_view(blockNodeStr) : std::string_view()};
    try {
        if (entries_.insert(entry).second) return true;
    } catch (...) {
        releaseLayout(used);
        throw;
    }
    releaseLayout(used);
    return false;
}

void HierElementPool::releaseLayout(Layouts::iterator layout) {
    if (--layout->second == 0) layouts_.erase(layout);
}

void HierElementPool::eraseHierElement(const HierElement* element) {
    auto& byId = entries_.get<ByIdentity>();
    auto it = byId.find(const_cast<HierElement*>(element));
    if (it == byId.end()) return;
    const Layouts::iterator layout = it->layout;
    byId.erase(it);
    releaseLayout(layout);
}

bool HierElementPool::contains(const HierElement* element) const {
    return entries_.get<ByIdentity>().count(const_cast<HierElement*>(element)) != 0;
}

void HierElementPool::clear() {
    entries_.clear();
    layouts_.clear();
}

std::vector<HierElement*> HierElementPool::all() const {
    std::vector<HierElement*> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.element);
    return out;
}

}  // namespace zqk::blkmap
