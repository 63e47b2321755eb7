// The block map's enumerations. Their numbers are written into stored mapping
// tables and exchanged with the sibling core library, so they never change.
#pragma once

namespace zqk::blkmap {

// Kind of an element. Event and Message exist only as names in the host-array form.
enum ElementType : int {
    ElementTypeUnknown = 0,
    ElementTypeModel = 1,
    ElementTypeBlock = 2,
    ElementTypeOutport = 3,
    ElementTypeQFState = 4,
    ElementTypeQFData = 5,
    ElementTypeEvent = 6,
    ElementTypeMessage = 7,
};

// Which activity of a chart state an element names.
enum StateActivityType : int {
    StateActivityUnknown = 0,
    StateActivitySelf = 1,
    StateActivityChild = 2,
    StateActivityLeaf = 3,
};

// Kind of a chart data object.
enum QFDataType : int {
    QFDataUnknown = 0,
    QFDataLocal = 1,
    QFDataParameter = 2,
};

// Kind of a context block.
enum MappingContextType : int {
    MappingContextNone = 0,
    MappingContextObserver = 1,
    MappingContextInjector = 2,
};

// Kind of a mapping block.
enum MappingBlockType : int {
    MappingBlockNone = 0,
    MappingBlockObserverPort = 1,
    MappingBlockInjectorInport = 2,
    MappingBlockInjectorOutport = 3,
    MappingBlockInjectorSubsystem = 4,
};

// Subsystem kinds that cannot hold mapping blocks, as named to the user.
enum CheckSubsystemType : int {
    CheckSubsystemConditional = 1,
    CheckSubsystemIterator = 2,
    CheckSubsystemVornixFunction = 3,
    CheckSubsystemIRT = 4,
    CheckSubsystemDataflow = 5,
    CheckSubsystemSelfModifiableMask = 6,
};

// Kind of a block node: a model (by name) or a block (by full QID).
enum BlockNodeKind : int {
    BlockNodeKindModel = 0,
    BlockNodeKindBlock = 1,
};

}  // namespace zqk::blkmap
