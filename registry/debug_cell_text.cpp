#include "registry/debug_cell_text.hpp"

#include <sstream>

#include "vq/string.hpp"

namespace zqk::blkmap {

namespace {
// Each cell gets a fresh stream, so no setting of another cell carries over.
template <class T>
std::string streamed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Null is "0" whatever form the standard library gives a null pointer.
std::string pointerText(const void* p) { return p ? streamed(p) : std::string("0"); }
}  // namespace

std::string toStr(const BlockNode* node) { return pointerText(node); }
std::string toStr(const HierElement* element) { return pointerText(element); }
std::string toStr(const vqGraph* graph) { return pointerText(graph); }
std::string toStr(const MappingBlock* record) { return pointerText(record); }
std::string toStr(const MappingContext* record) { return pointerText(record); }
std::string toStr(const MappableObject* object) { return pointerText(object); }
std::string toStr(const VQBlock* block) { return pointerText(block); }
std::string toStr(const VQRootBD* diagram) { return pointerText(diagram); }
std::string toStr(const VQSVQZObjectBase* object) { return pointerText(object); }
std::string toStr(bool flag) { return streamed(flag); }
std::string toStr(unsigned value) { return streamed(value); }
std::string toStr(const std::string& text) { return text; }
std::string toStr(const vqsvString& text) { return text.str8(); }

}  // namespace zqk::blkmap
