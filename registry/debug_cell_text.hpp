// The text of one cell of a debug table: pointers as the stream writes an
// untyped pointer ("0" for null), flags as "0" or "1", counts and IDs in
// decimal, 8-bit strings as they are and host strings in their 8-bit form.
#pragma once

#include <string>

class VQBlock;
class VQRootBD;
class VQSVQZObjectBase;
class vqGraph;
class vqsvString;

namespace zqk::blkmap {

class BlockNode;
class HierElement;
class MappableObject;
class MappingBlock;
class MappingContext;

std::string toStr(const BlockNode* node);
std::string toStr(const HierElement* element);
std::string toStr(const vqGraph* graph);
std::string toStr(const MappingBlock* record);
std::string toStr(const MappingContext* record);
std::string toStr(const MappableObject* object);
std::string toStr(const VQBlock* block);
std::string toStr(const VQRootBD* diagram);
std::string toStr(const VQSVQZObjectBase* object);
std::string toStr(bool flag);
std::string toStr(unsigned value);
std::string toStr(const std::string& text);
// Empty when the host string is empty or has no 8-bit form.
std::string toStr(const vqsvString& text);
// A literal would otherwise be taken for a flag.
std::string toStr(const char* text) = delete;

}  // namespace zqk::blkmap
