// The mappable object that converts to and from an element host array (see
// element_array_form.hpp), the form in which context blocks store their mapping
// tables.
#pragma once

#include <memory>
#include <string>

#include "zqk/blkmap/mappable_object.hpp"

namespace zqk::blkmap {

class HierElementObject : public MappableObject {
public:
    // Holds the pooled default element "UNK|".
    explicit HierElementObject(MappableObjType objType);
    // element must not be empty (std::invalid_argument).
    HierElementObject(MappableObjType objType, const std::shared_ptr<HierElement>& element);
    HierElementObject(const HierElementObject& source, bool detached);
    HierElementObject(const HierElementObject&) = delete;
    HierElementObject& operator=(const HierElementObject&) = delete;
    ~HierElementObject() override = default;

    HierElementObject* clone(bool detached) const override;
    wqArray_tag* constructWqArray(bool strip) const override;
    // Both loads read the whole array first: when a row cannot be read, or names no element (type
    // "Event" or "Message": a mapping has no empty slot), they throw and the object keeps its list
    // and registrations. Otherwise the object holds the rows' elements and is registered with
    // exactly them, whether it was registered before or not.
    void loadFromWqArray(const wqArray_tag* array) override;
    void loadFromWqArrayRawBlockNodeStr(const wqArray_tag* array, const std::string& mdlName) override;

    using MappableObject::getHierElement;
    // The first element; empty for an object loaded from an array without rows.
    std::shared_ptr<HierElement> getHierElement() const;

private:
    void replaceElements(std::vector<std::shared_ptr<HierElement>> elements);
};

}  // namespace zqk::blkmap
