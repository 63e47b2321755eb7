#include "zqk/blkmap/hier_element_object.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "zqk/blkmap/element_array_form.hpp"

namespace zqk::blkmap {

HierElementObject::HierElementObject(MappableObjType objType)
    : MappableObject(objType, HierElement::getOrCreateHierElement()) {}

HierElementObject::HierElementObject(MappableObjType objType, const std::shared_ptr<HierElement>& element)
    : MappableObject(objType, element) {}

HierElementObject::HierElementObject(const HierElementObject& source, bool detached)
    : MappableObject(source, detached) {}

HierElementObject* HierElementObject::clone(bool detached) const {
    return new HierElementObject(*this, detached);
}

wqArray_tag* HierElementObject::constructWqArray(bool strip) const {
    return sharedutils::constructWqArrayFromHierElement(hierElements, strip);
}

void HierElementObject::loadFromWqArray(const wqArray_tag* array) {
    replaceElements(sharedutils::constructHierElementFromWqArray(array));
}

void HierElementObject::loadFromWqArrayRawBlockNodeStr(const wqArray_tag* array, const std::string& mdlName) {
    replaceElements(sharedutils::constructHierElementFromWqArrayRawBlockNodeStr(array, mdlName));
}

std::shared_ptr<HierElement> HierElementObject::getHierElement() const {
    return hierElements.empty() ? nullptr : hierElements.front();
}

void HierElementObject::replaceElements(std::vector<std::shared_ptr<HierElement>> elements) {
    // Refused before anything changes, so the object keeps its list and registrations.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i]) {
            throw std::invalid_argument("element table row " + std::to_string(i) +
                                        " names no element a mapping can hold");
        }
    }
    // Listing the object may run out of memory part way; the new elements are listed first, and
    // those listed here are taken out again on failure, so that a failed load also keeps the
    // registrations as they were. Only then are the old elements that the new list lacks left.
    std::vector<const HierElement*> kept;
    kept.reserve(elements.size());
    for (const auto& element : elements) kept.push_back(element.get());
    std::sort(kept.begin(), kept.end());
    std::vector<HierElement*> listedHere;
    listedHere.reserve(elements.size());
    try {
        for (const auto& element : elements) {
            if (element->getMapObjCache().count(this) != 0) continue;
            element->insertMapObjCache(this);
            listedHere.push_back(element.get());
        }
    } catch (...) {
        for (HierElement* element : listedHere) element->removeMapObjCache(this);
        throw;
    }
    for (const auto& element : hierElements) {
        if (!std::binary_search(kept.begin(), kept.end(), element.get())) element->removeMapObjCache(this);
    }
    hierElements.swap(elements);
}

}  // namespace zqk::blkmap
