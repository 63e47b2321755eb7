// Block classification (context blocks, mapping blocks and subsystem kinds), the
// names of the library's enumerations with their parsers, and the localized names
// of each kind as the host's message catalog words them.
#pragma once

#include <string>

#include "zqk/blkmap/enums.hpp"

class VQBlock;

namespace zqk::blkmap::sharedutils {

// ---- Context and mapping blocks -------------------------------------------------------------------
// Every test answers false (every getter 0) for a null block or a block of another kind.
// Context blocks and ports are plug-in blocks (type code 165) told apart by their interned type
// name; an injector subsystem is a subsystem block (type code 140) flagged as such.

bool BlockIsObserverRefBlock(const VQBlock* block);
bool BlockIsInjectorRefBlock(const VQBlock* block);
bool BlockIsCoSimRefBlock(const VQBlock* block);   // observer or injector reference
bool BlockIsMappingContext(const VQBlock* block);  // same answer as BlockIsCoSimRefBlock
MappingContextType GetMappingContextType(const VQBlock* block);

bool BlockIsObserverPort(const VQBlock* block);
bool BlockIsInjectorInport(const VQBlock* block);
bool BlockIsInjectorOutport(const VQBlock* block);
bool BlockIsCoSimInportBlock(const VQBlock* block);   // observer port or injector inport
bool BlockIsCoSimOutportBlock(const VQBlock* block);  // injector outport
bool BlockIsCoSimPortBlock(const VQBlock* block);     // any of the three ports
bool BlockIsInjectorPort(const VQBlock* block);       // injector inport or outport
// A type-140 block that is not a SubsystemBlock object answers false.
bool BlockIsInjectorSubsystem(const VQBlock* block);
bool BlockIsMappingBlock(const VQBlock* block);  // a port or an injector subsystem
MappingBlockType GetMappingBlockType(const VQBlock* block);

// ---- Subsystem kinds ------------------------------------------------------------------------------
// Callers pass a subsystem block. A null block or a block that is not a SubsystemBlock answers
// false rather than failing.

bool BlockIsCondSS(const VQBlock* block);     // the subsystem graph has conditions
bool BlockIsIterSS(const VQBlock* block);     // the subsystem graph has an iterator block
bool BlockIsVornixFcn(const VQBlock* block);  // a function-block subsystem
bool BlockIsIRTSS(const VQBlock* block);      // the graph's IRT configurator manager holds a block
bool BlockIsDataflowSS(const VQBlock* block);
// Any block: read from its platform record.
bool BlockIsSelfModifiableMaskSS(const VQBlock* block);

// ---- Names and parsers ----------------------------------------------------------------------------
// The names as the element strings and the element host-array form write them. A value outside
// its enumeration's table has the empty name. The texts are static.

const char* getElementTypeName(ElementType type);              // "Unknown" ... "Message"
const char* getStateActivityTypeName(StateActivityType type);  // "Unknown", "Self", "Child", "Leaf"
const char* getQFDataTypeName(QFDataType type);                // "Unknown", "Local", "Parameter"

// Each parser answers the value whose name equals the text exactly (case matters), and 0 for any
// other text, a null pointer included.
ElementType getElementType(const char* name);
StateActivityType getStateActivityType(const char* name);
QFDataType getQFDataType(const char* name);

// ---- Localized names ------------------------------------------------------------------------------
// The host's text for the kind in the catalog "Vornix:ZqkBlkMap". A value without a key answers
// the empty string without asking the host. The block forms classify the block first, so a block
// of neither kind answers the empty string.

std::u16string GetMappingContextTypeStr(MappingContextType type);
std::u16string GetMappingContextTypeStrFromBlock(const VQBlock* block);
std::u16string GetMappingBlockTypeStr(MappingBlockType type);
std::u16string GetMappingBlockTypeStrFromBlock(const VQBlock* block);
// "Observer model" or "Injector model": the kind of model opened in a context.
std::u16string GetContextMdlTypeStr(MappingContextType type);
std::u16string GetContextMdlTypeStrFromContextBlock(const VQBlock* block);
// The kind of context model a mapping block of this type lives in.
std::u16string GetContextMdlTypeStr(MappingBlockType type);
std::u16string GetContextMdlTypeStrFromMappingBlock(const VQBlock* block);
std::u16string getInvalidSSTypeStrFromSSType(CheckSubsystemType type);
std::u16string getStateActivityTypeMsgStr(StateActivityType type);

}  // namespace zqk::blkmap::sharedutils
