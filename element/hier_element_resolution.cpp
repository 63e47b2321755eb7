#include <stdexcept>

#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap {

// Resolution of elements to live host objects is not built yet; fail loudly
// rather than answer as if nothing were found.
MappedElement* HierElement::getMappedElement(bool, bool) const {
    throw std::logic_error("HierElement::getMappedElement: element resolution is not available");
}

}  // namespace zqk::blkmap
