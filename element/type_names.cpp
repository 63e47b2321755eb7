/*
 * Translates block-map enum values into text and back. Fixed English names come from tables
 * indexed by enum value, through nameAt and positionOf, and need no message catalog. Text for
 * display is fetched from the catalog by key, through localized, in switches over the enum. The
 * functions ending in FromBlock, FromContextBlock and FromMappingBlock classify a block first and
 * then use the matching switch. Nothing here keeps state, and a value without a text gives an
 * empty string.
 */
#include <cstddef>
#include <cstring>

#include "vq/message.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

// Names in value order: the position of a name is its value.
constexpr const char* kElementTypeNames[] = {"Unknown", "Model",  "Block", "Outport",
                                             "QFState", "QFData", "Event", "Message"};
// Both directions use the position, so "Child" is 2 when read or written; a name inserted in the
// middle shifts the values of those after it.
constexpr const char* kStateActivityTypeNames[] = {"Unknown", "Self", "Child", "Leaf"};
constexpr const char* kQFDataTypeNames[] = {"Unknown", "Local", "Parameter"};

// N is deduced from the table, so the bound follows its length: with kQFDataTypeNames, 2 gives
// "Parameter" while 3 and -1 give "". The result is never null and points to static text that the
// caller must not free.
template <std::size_t N>
const char* nameAt(const char* const (&names)[N], int value) {
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "";
}

template <std::size_t N>
int positionOf(const char* const (&names)[N], const char* name) {
    // strcmp must not see a null pointer, so null is answered here with 0, the position of
    // "Unknown".
    if (name == nullptr) return 0;
    for (std::size_t i = 0; i < N; ++i) {
        // The match is exact and case-sensitive: in kElementTypeNames "Block" gives 2, but "block"
        // falls through to 0. A caller cannot tell an unrecognised name from the name "Unknown".
        if (std::strcmp(names[i], name) == 0) return static_cast<int>(i);
    }
    return 0;
}

// The key is an identifier in the block-map catalog, not the text shown, so a new case in the
// switches below also needs a catalog entry for its key.
std::u16string localized(const char* key) {
    return vqsvGetMessageFromMessageIDAsUString(mirel_core::BaseMsgID(kBlkMapMessageCatalog, key), true);
}

}  // namespace

const char* getElementTypeName(ElementType type) { return nameAt(kElementTypeNames, type); }

const char* getStateActivityTypeName(StateActivityType type) { return nameAt(kStateActivityTypeNames, type); }

const char* getQFDataTypeName(QFDataType type) { return nameAt(kQFDataTypeNames, type); }

// The cast stays within the table's positions, 0 to 7, because positionOf returns 0 for null and
// for names it does not find.
ElementType getElementType(const char* name) {
    return static_cast<ElementType>(positionOf(kElementTypeNames, name));
}

StateActivityType getStateActivityType(const char* name) {
    return static_cast<StateActivityType>(positionOf(kStateActivityTypeNames, name));
}

QFDataType getQFDataType(const char* name) {
    return static_cast<QFDataType>(positionOf(kQFDataTypeNames, name));
}

std::u16string GetMappingContextTypeStr(MappingContextType type) {
    switch (type) {
        case MappingContextObserver:
            return localized("Observer");
        case MappingContextInjector:
            return localized("Injector");
        // Values without a text end here, so callers can test for an empty string instead of
        // handling an error.
        default:
            return std::u16string();
    }
}

std::u16string GetMappingContextTypeStrFromBlock(const VQBlock* block) {
    return GetMappingContextTypeStr(GetMappingContextType(block));
}

std::u16string GetMappingBlockTypeStr(MappingBlockType type) {
    switch (type) {
        case MappingBlockObserverPort:
            return localized("ObserverPort");
        case MappingBlockInjectorInport:
            return localized("InjectorInport");
        case MappingBlockInjectorOutport:
            return localized("InjectorOutport");
        case MappingBlockInjectorSubsystem:
            return localized("InjectorSubsystem");
        default:
            return std::u16string();
    }
}

std::u16string GetMappingBlockTypeStrFromBlock(const VQBlock* block) {
    return GetMappingBlockTypeStr(GetMappingBlockType(block));
}

// Takes the same enum as GetMappingContextTypeStr but names the context model instead of the
// context: an observer gives the text of "ObserverModel", not of "Observer".
std::u16string GetContextMdlTypeStr(MappingContextType type) {
    switch (type) {
        case MappingContextObserver:
            return localized("ObserverModel");
        case MappingContextInjector:
            return localized("InjectorModel");
        default:
            return std::u16string();
    }
}

std::u16string GetContextMdlTypeStrFromContextBlock(const VQBlock* block) {
    return GetContextMdlTypeStr(GetMappingContextType(block));
}

// Chosen over the other overload by the enum type of the argument. The mapping block's kind
// implies its model's kind, so the three injector kinds share one text.
std::u16string GetContextMdlTypeStr(MappingBlockType type) {
    switch (type) {
        case MappingBlockObserverPort:
            return localized("ObserverModel");
        case MappingBlockInjectorInport:
        case MappingBlockInjectorOutport:
        case MappingBlockInjectorSubsystem:
            return localized("InjectorModel");
        default:
            return std::u16string();
    }
}

// Has its own name because GetContextMdlTypeStrFromContextBlock takes the same parameter type; the
// caller must know which kind of block it holds, as the two classify it differently.
std::u16string GetContextMdlTypeStrFromMappingBlock(const VQBlock* block) {
    return GetContextMdlTypeStr(GetMappingBlockType(block));
}

std::u16string getInvalidSSTypeStrFromSSType(CheckSubsystemType type) {
    switch (type) {
        case CheckSubsystemConditional:
            return localized("ConditionalSubsystem");
        case CheckSubsystemIterator:
            return localized("IteratorSubsystem");
        case CheckSubsystemVornixFunction:
            return localized("VornixFunction");
        case CheckSubsystemIRT:
            return localized("IRTSubsystem");
        case CheckSubsystemDataflow:
            return localized("DataflowSubsystem");
        case CheckSubsystemSelfModifiableMask:
            return localized("SelfModifiableMaskedSubsystem");
        default:
            return std::u16string();
    }
}

// The localized counterpart of getStateActivityTypeName: StateActivitySelf gives the catalog text
// for "SelfActivity" here.
std::u16string getStateActivityTypeMsgStr(StateActivityType type) {
    switch (type) {
        case StateActivitySelf:
            return localized("SelfActivity");
        case StateActivityChild:
            return localized("ChildActivity");
        case StateActivityLeaf:
            return localized("LeafActivity");
        default:
            return std::u16string();
    }
}

}  // namespace zqk::blkmap::sharedutils
