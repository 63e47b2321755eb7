// Whether a weak pointer was ever given an owner. An expired pointer still has one, and the
// entry table finds a record's entries by it, also while that record is being destroyed.
#pragma once

#include <memory>

namespace zqk::blkmap {

template <class T>
bool hasOwner(const std::weak_ptr<T>& p) {
    const std::weak_ptr<T> none;
    return p.owner_before(none) || none.owner_before(p);
}

}  // namespace zqk::blkmap
