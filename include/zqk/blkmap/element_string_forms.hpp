// Elements from their parts, and the string forms of element strings that take
// the local model name out, put it back or replace it.
#pragma once

#include <memory>
#include <string>

#include "zqk/blkmap/enums.hpp"
#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap::sharedutils {

// The pooled element of that kind, block node string and spec (the spec as the kind's builder
// writes it, "|2", "|Child|17", "|23"); the spec is not read for types 0 to 2, type 0 gives the
// default element. Types 6, 7 and any other value give an empty pointer.
// Throws, pooling nothing: std::out_of_range for an empty spec of types 3 to 5;
// boost::bad_lexical_cast when an outport spec's number is not a decimal int; std::invalid_argument
// for a chart-state spec without the "|" that ends the activity name.
// An activity name that is none of the four (one holding a NUL among them) gives the unknown activity.
std::shared_ptr<HierElement> constructHierElementFromStr(ElementType type, const std::string& blockNodeStr,
                                                         const std::string& spec);

// The block node string with its first node named oldNodeStr, and every deeper node that has it as
// prefix, renamed after newNodeStr: the first occurrence of oldNodeStr that starts an item and ends
// the string or is followed by ":" or "|". A node that merely begins with the same characters
// (top:55 for top:5) is left alone, as are later occurrences. Unchanged when there is none.
std::string renameNodeInBlockNodeStr(const std::string& blockNodeStr, const std::string& oldNodeStr,
                                     const std::string& newNodeStr);

// String forms of full element strings of elements in their local model ("BLK|top:5:9") and of
// single-item block node strings ("top:5:9"). The local model name is the text after the prefix
// (up to and including the first "|", when that "|" comes before the first ":") up to the first
// ":" or "|". The empty string gives the empty string.
//   convertFullHierElemStrToShort("BLK|top:5:9") == "BLK|5:9", ("top:5:9") == "5:9",
//                                  ("MDL|top") == "MDL|", ("top:5|ref:7") == "5|ref:7"
//   convertShortHierElemStrToFull("BLK|5:9", "top") == "BLK|top:5:9", ("5:9", "top") == "top:5:9",
//                                  ("MDL|", "top") == "MDL|top"
//   replaceLocalMdlNameForHierElemStr("BLK|top:5:9", "lib") == "BLK|lib:5:9", ("MDL|top", "lib") == "MDL|lib"
// convertShortHierElemStrToFull cannot tell a prefix from the first item of a short block node string
// that crosses a model reference: it reads the text up to the first "|" as a prefix.
std::string convertFullHierElemStrToShort(const std::string& s);
std::string convertShortHierElemStrToFull(const std::string& s, const std::string& mdlName);
std::string replaceLocalMdlNameForHierElemStr(const std::string& s, const std::string& mdlName);

}  // namespace zqk::blkmap::sharedutils
