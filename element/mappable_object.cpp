#include "zqk/blkmap/mappable_object.hpp"

#include <stdexcept>

namespace zqk::blkmap {

namespace {

// A mapping has an element in every slot; every reader of the list relies on it.
void requireElement(const std::shared_ptr<HierElement>& element) {
    if (!element) throw std::invalid_argument("a mappable object cannot hold an empty element");
}

}  // namespace

MappableObject::MappableObject(MappableObjType objType) : objType(objType) {}

MappableObject::MappableObject(MappableObjType objType, const std::shared_ptr<HierElement>& element)
    : objType(objType) {
    requireElement(element);
    hierElements.push_back(element);
}

MappableObject::MappableObject(MappableObjType objType,
                               const std::vector<std::shared_ptr<HierElement>>& elements)
    : objType(objType) {
    for (const auto& element : elements) requireElement(element);
    hierElements = elements;
}

MappableObject::MappableObject(const MappableObject& source, bool detached)
    : mapObjID(source.mapObjID), objType(source.objType), hierElements(source.hierElements) {
    if (detached) return;
    try {
        registerWithElements();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws: the caches must not
        // keep the address of an object that never came to be.
        unregisterFromElements();
        throw;
    }
}

MappableObject::~MappableObject() { unregisterFromElements(); }

MappableObject* MappableObject::clone(bool detached) const { return new MappableObject(*this, detached); }

wqArray_tag* MappableObject::constructWqArray(bool) const { return nullptr; }

void MappableObject::loadFromWqArray(const wqArray_tag*) {}

void MappableObject::loadFromWqArrayRawBlockNodeStr(const wqArray_tag*, const std::string&) {}

std::shared_ptr<HierElement> MappableObject::getHierElement(std::uint64_t i) const {
    return hierElements.at(i);
}

void MappableObject::setHierElement(std::uint64_t i, const std::shared_ptr<HierElement>& element) {
    requireElement(element);
    hierElements.at(i) = element;
}

void MappableObject::registerWithElements() {
    for (const auto& element : hierElements) element->insertMapObjCache(this);
}

void MappableObject::unregisterFromElements() {
    for (const auto& element : hierElements) element->removeMapObjCache(this);
}

}  // namespace zqk::blkmap
