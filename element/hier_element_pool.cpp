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
    auto& byStr = entries_.get<ByFullStr>();
    auto it = byStr.find(fullStr);
    found = it != byStr.end();
    return found ? it->element->getSPtrFromSelf() : nullptr;
}

bool HierElementPool::insert(HierElement* element) {
    return entries_.insert(Entry{element, element->getHierElementStr()}).second;
}

void HierElementPool::eraseHierElement(const HierElement* element) {
    entries_.get<ByIdentity>().erase(const_cast<HierElement*>(element));
}

bool HierElementPool::contains(const HierElement* element) const {
    return entries_.get<ByIdentity>().count(const_cast<HierElement*>(element)) != 0;
}

std::vector<HierElement*> HierElementPool::all() const {
    std::vector<HierElement*> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.element);
    return out;
}

}  // namespace zqk::blkmap
