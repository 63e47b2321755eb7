// What a mapping block maps to in one context: a typed list of elements.
//
// Registration: an object is registered with an element when the element's
// map-object cache lists it. A registered object is listed in the cache of every
// element it holds and of no other; the registry reaches registered objects only
// through those caches. Objects from the constructors and detached copies are
// listed nowhere; copies made with detached false are registered with their
// elements; an object unregisters itself when destroyed. Whoever swaps an element
// inside a registered object moves the registration (setHierElement does not).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/hier_element.hpp"

struct wqArray_tag;

namespace zqk::blkmap {

// The kind of a mappable object. Given at construction and passed through: the
// library names and compares no value, the sibling library gives them meaning.
enum MappableObjType : int {
    MappableObjTypeUnknown = 0,
};

class MappableObject {
public:
    explicit MappableObject(MappableObjType objType);
    // element must not be empty (std::invalid_argument).
    MappableObject(MappableObjType objType, const std::shared_ptr<HierElement>& element);
    // No slot of elements may be empty (std::invalid_argument).
    MappableObject(MappableObjType objType, const std::vector<std::shared_ptr<HierElement>>& elements);
    // Same ID, type and elements as source; registered with those elements unless detached.
    MappableObject(const MappableObject& source, bool detached);
    MappableObject(const MappableObject&) = delete;
    MappableObject& operator=(const MappableObject&) = delete;
    virtual ~MappableObject();

    // A new object of the same class; the caller owns it.
    virtual MappableObject* clone(bool detached) const;
    // The element host array of the list, owned by the caller; null for an object without a
    // host-array form.
    virtual wqArray_tag* constructWqArray(bool strip) const;
    // Replace the list by the elements an element host array holds; nothing for an object
    // without a host-array form.
    virtual void loadFromWqArray(const wqArray_tag* array);
    virtual void loadFromWqArrayRawBlockNodeStr(const wqArray_tag* array, const std::string& mdlName);

    MappableObjType getObjectType() const { return objType; }
    // The ID of the entry that owns the object; 0 until an entry table stamps it.
    std::uint32_t getMapObjID() const { return mapObjID; }
    void setMapObjID(std::uint32_t id) { mapObjID = id; }

    const std::vector<std::shared_ptr<HierElement>>& getHierElements() const { return hierElements; }
    std::uint64_t getNumHierElements() const { return hierElements.size(); }
    // std::out_of_range when i is not below getNumHierElements().
    std::shared_ptr<HierElement> getHierElement(std::uint64_t i) const;
    // Slot i holds element from now on; the registration is left as it was. std::out_of_range for
    // a bad index, std::invalid_argument for an empty element, and the slot is kept then.
    void setHierElement(std::uint64_t i, const std::shared_ptr<HierElement>& element);

protected:
    // Lists this object in the cache of every element it holds, or in none.
    void registerWithElements();
    void unregisterFromElements();

    std::uint32_t mapObjID = 0;
    MappableObjType objType;
    std::vector<std::shared_ptr<HierElement>> hierElements;
};

}  // namespace zqk::blkmap
