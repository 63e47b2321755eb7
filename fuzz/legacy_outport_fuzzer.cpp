// The two parsers of the legacy outport string: either Boost's bad_lexical_cast, pooling nothing,
// or the pooled outport element whose own legacy string gives it back; the raw form puts the model
// name and a ":" in front of the same block node string and agrees on everything else.
//
// Input: the legacy string up to the first newline, then the model name for the raw form.
#include <boost/lexical_cast.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "zqk/blkmap/hier_outport.hpp"

namespace {

using namespace zqk::blkmap;
using fuzz::printable;
using ElementPtr = std::shared_ptr<HierElement>;

// The parser's answer, or empty when it refused the number.
template <class Parse>
ElementPtr parseOrNothing(Parse parse) {
    try {
        return parse();
    } catch (const boost::bad_lexical_cast&) {
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    const std::string& s = parts[0];
    const std::string& mdlName = parts[1];
    const std::string shown = "\"" + printable(s) + "\" in \"" + printable(mdlName) + "\"";
    {
        const ElementPtr plain = parseOrNothing([&] { return HierOutport::legacyGetOrCreateHierOutport(s); });
        const ElementPtr raw = parseOrNothing(
            [&] { return HierOutport::legacyGetOrCreateHierOutportRawBlockNodeStr(s, mdlName); });
        FUZZ_CHECK((plain == nullptr) == (raw == nullptr), shown + ": one form refused what the other read");
        if (s.empty()) {
            FUZZ_CHECK(plain == HierElement::getOrCreateHierElement(), shown + ": not the default element");
            FUZZ_CHECK(raw == plain, shown + ": the raw form is not the default element");
        } else if (plain) {
            const auto* outport = dynamic_cast<const HierOutport*>(plain.get());
            const auto* rawOutport = dynamic_cast<const HierOutport*>(raw.get());
            FUZZ_CHECK(outport && rawOutport, shown + ": not an outport element");
            FUZZ_CHECK(plain->getSPtrFromSelf() == plain && raw->getSPtrFromSelf() == raw,
                       shown + ": not the pooled element");
            const std::string& bns = plain->getBlockNodeStr();
            FUZZ_CHECK(raw->getBlockNodeStr() == mdlName + ":" + bns,
                       shown + ": the raw form gives \"" + printable(raw->getBlockNodeStr()) + "\"");
            const int portIndex = outport->getMappedPortIndex();
            FUZZ_CHECK(rawOutport->getMappedPortIndex() == portIndex, shown + ": the forms read other ports");
            // The element's own legacy string: prefix, block node string, 1-based port number.
            const std::string again = HierOutport::constructHierOutportStr(bns, portIndex);
            FUZZ_CHECK(
                HierOutport::legacyGetOrCreateHierOutport(again) == plain,
                shown + ": its own legacy string \"" + printable(again) + "\" reads as another element");
        }
    }
    fuzz::checkPoolsEmpty();
    return 0;
}
