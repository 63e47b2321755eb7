// The element host array: the form in which lists of elements are stored in
// mapping tables and exchanged with the host. A struct array of N rows and one
// column with the fields, in this order:
//   0 "Type"          the ElementType name ("Unknown", "Model", ..., "Message")
//   1 "BlockNodeStr"  the block node string, or with strip the text after its first ":"
//   2 "Spec"          the element's spec string
// Row i is the i-th element. The writer names the fields; the readers find them by
// position only.
//
// Strip takes the local model name out so that a table can be stored inside that
// model and read back with the raw reader, which puts the name back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/hier_element.hpp"

struct wqArray_tag;

namespace zqk::blkmap::sharedutils {

// A new 1 x 1 (N x 1; 0 x 1 for an empty list) element host array, owned by the caller. Null when
// the host cannot create an array (nothing is left behind then). An empty element in the list
// throws std::invalid_argument before anything is created.
wqArray_tag* constructWqArrayFromHierElement(const std::shared_ptr<HierElement>& element, bool strip);
wqArray_tag* constructWqArrayFromHierElement(const std::vector<std::shared_ptr<HierElement>>& elements,
                                             bool strip);

// The pooled elements of the rows, one entry per row; a row of type "Event" or "Message" gives an
// empty entry, a type name that is none of the eight the default element. A row whose "Type",
// "BlockNodeStr" or "Spec" field is missing or not text throws std::logic_error, a bad spec what
// constructHierElementFromStr throws; the read stops and the elements made so far are released. A
// null array reads as no rows. Texts are read whole, with their length: a NUL in a field stays in
// the element's strings, and a type name holding one is none of the eight.
std::vector<std::shared_ptr<HierElement>> constructHierElementFromWqArray(const wqArray_tag* array);
// The same for a table written with strip: each block node string is mdlName, ":" and the field's
// text, and an empty field names the model mdlName itself (strip writes the model element of
// mdlName as the empty text). An empty mdlName reads as the plain reader does.
std::vector<std::shared_ptr<HierElement>> constructHierElementFromWqArrayRawBlockNodeStr(
    const wqArray_tag* array, const std::string& mdlName);

}  // namespace zqk::blkmap::sharedutils
