// An element from its type, block node string and spec, as stored tables give them: either one of
// the documented errors, pooling nothing, or the pooled element of that kind, which its own parts
// and its host-array form give back.
//
// Input: the type as one signed byte, then the block node string up to the first newline, then
// the spec (the rest).
#include <boost/lexical_cast.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "vq/array.hpp"
#include "zqk/blkmap/element_array_form.hpp"
#include "zqk/blkmap/element_string_forms.hpp"

namespace {

using namespace zqk::blkmap;
using fuzz::printable;
using ElementPtr = std::shared_ptr<HierElement>;

const char* prefixOf(ElementType type) {
    static const char* const prefixes[] = {"UNK|", "MDL|", "BLK|", "OPT|", "QFS|", "QFD|"};
    return prefixes[type];
}

void checkHostArrayRoundTrip(const ElementPtr& e, const std::string& shown) {
    const std::string& bns = e->getBlockNodeStr();
    const std::string& spec = e->getHierElementSpecStr();
    if (!fuzz::survivesCharArray(bns) || !fuzz::survivesCharArray(spec)) return;
    matrix::unique_array full(sharedutils::constructWqArrayFromHierElement(e, false));
    FUZZ_CHECK(full, shown + ": the writer made no array");
    FUZZ_CHECK(sharedutils::constructHierElementFromWqArray(full.get()) == std::vector<ElementPtr>{e},
               shown + ": the host-array form reads back as another element");
    // Strip takes out the text up to the first ":", which the raw reader puts back as a model
    // name; an empty rest stands for that model itself, so "top:" reads back as "top".
    if (bns.empty() || bns[0] == ':') return;
    const std::size_t colon = bns.find(':');
    const std::string mdlName = bns.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : bns.substr(colon + 1);
    const ElementPtr expected = sharedutils::constructHierElementFromStr(
        e->getHierElementType(), rest.empty() ? mdlName : mdlName + ":" + rest, spec);
    matrix::unique_array stripped(sharedutils::constructWqArrayFromHierElement(e, true));
    FUZZ_CHECK(
        sharedutils::constructHierElementFromWqArrayRawBlockNodeStr(stripped.get(), mdlName) ==
            std::vector<ElementPtr>{expected},
        shown + ": the stripped form reads back as another element under \"" + printable(mdlName) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const fuzz::ArrayCountGuard arrays;
    const auto type = static_cast<ElementType>(static_cast<std::int8_t>(data[0]));
    const std::vector<std::string> parts = fuzz::splitInput(data + 1, size - 1, 2);
    const std::string& bns = parts[0];
    const std::string& spec = parts[1];
    const std::string shown =
        "type " + std::to_string(type) + " \"" + printable(bns) + "\" spec \"" + printable(spec) + "\"";
    const bool hasKind = type >= ElementTypeUnknown && type <= ElementTypeQFData;
    {
        ElementPtr e;
        bool refused = true;
        try {
            e = sharedutils::constructHierElementFromStr(type, bns, spec);
            refused = false;
        } catch (const boost::bad_lexical_cast&) {
            FUZZ_CHECK(type == ElementTypeOutport, shown + ": a number was read for a kind without one");
        } catch (const std::out_of_range&) {
            FUZZ_CHECK(type >= ElementTypeOutport && spec.empty(),
                       shown + ": out of range, yet the spec has a body");
        } catch (const std::invalid_argument&) {
            FUZZ_CHECK(type == ElementTypeQFState,
                       shown + ": refused a spec of a kind other than a chart state");
        }
        FUZZ_CHECK(refused || (e != nullptr) == hasKind,
                   shown + ": an element exactly when the type has a kind");
        if (e) {
            FUZZ_CHECK(e->getHierElementType() == type, shown + ": an element of another kind");
            FUZZ_CHECK(e->getSPtrFromSelf() == e, shown + ": the element is not pooled");
            if (type != ElementTypeUnknown) {
                FUZZ_CHECK(e->getBlockNodeStr() == bns, shown + ": another block node string");
            }
            const std::string full = prefixOf(type) + e->getBlockNodeStr() + e->getHierElementSpecStr();
            FUZZ_CHECK(e->getHierElementStr() == full,
                       shown + ": the full string is not prefix, nodes and spec");
            FUZZ_CHECK(sharedutils::constructHierElementFromStr(type, e->getBlockNodeStr(),
                                                                e->getHierElementSpecStr()) == e,
                       shown + ": the element's own parts give another element");
            checkHostArrayRoundTrip(e, shown);
        }
    }
    fuzz::checkPoolsEmpty();
    return 0;
}
