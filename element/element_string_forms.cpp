#include "zqk/blkmap/element_string_forms.hpp"

#include <boost/lexical_cast.hpp>
#include <cstdint>
#include <stdexcept>

#include "element/exact_type_names.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

// The spec without its leading "|" (or whatever character stands there).
std::string specBody(const std::string& spec, const char* kind) {
    if (spec.empty()) throw std::out_of_range(std::string("empty ") + kind + " spec");
    return spec.substr(1);
}

// Where the local model name of an element string or a block node string lies.
struct LocalName {
    std::size_t begin;  // just after the prefix, 0 when there is none
    std::size_t end;    // at the ":" or "|" that ends the name, or the string's size
};

LocalName localNameOf(const std::string& s) {
    const std::size_t bar = s.find('|');
    const std::size_t colon = s.find(':');
    // A "|" before the first ":" ends a prefix; one after it joins the items of a block node string.
    const std::size_t begin =
        bar != std::string::npos && (colon == std::string::npos || bar < colon) ? bar + 1 : 0;
    const std::size_t end = s.find_first_of(":|", begin);
    return {begin, end == std::string::npos ? s.size() : end};
}

}  // namespace

std::shared_ptr<HierElement> constructHierElementFromStr(ElementType type, const std::string& blockNodeStr,
                                                         const std::string& spec) {
    switch (type) {
        case ElementTypeUnknown:
            return HierElement::getOrCreateHierElement();
        case ElementTypeModel:
            return HierModel::getOrCreateHierModel(blockNodeStr);
        case ElementTypeBlock:
            return HierBlock::getOrCreateHierBlock(blockNodeStr);
        case ElementTypeOutport: {
            const int number = boost::lexical_cast<int>(specBody(spec, "outport"));
            // Wraps in 32 bits as the spec builder does, so every spec the builder writes reads back.
            const int portIndex = static_cast<int>(static_cast<std::uint32_t>(number) - 1u);
            return HierOutport::getOrCreateHierOutport(blockNodeStr, portIndex);
        }
        case ElementTypeQFState: {
            const std::string body = specBody(spec, "chart-state");
            const std::size_t bar = body.find('|');
            // Without the "|" that ends the activity name there is no CQID to read; the builder
            // never writes such a spec, so it is refused rather than guessed at.
            if (bar == std::string::npos)
                throw std::invalid_argument("chart-state spec without a chart-object identifier: " + spec);
            const StateActivityType activity = stateActivityTypeOfText(body.substr(0, bar));
            return HierQFState::getOrCreateHierQFState(blockNodeStr, body.substr(bar + 1), activity);
        }
        case ElementTypeQFData:
            return HierQFData::getOrCreateHierQFData(blockNodeStr, specBody(spec, "chart-data"));
        default:
            return nullptr;
    }
}

std::string renameNodeInBlockNodeStr(const std::string& blockNodeStr, const std::string& oldNodeStr,
                                     const std::string& newNodeStr) {
    const std::size_t n = blockNodeStr.size();
    const std::size_t len = oldNodeStr.size();
    for (std::size_t p = blockNodeStr.find(oldNodeStr); p != std::string::npos;
         p = p < n ? blockNodeStr.find(oldNodeStr, p + 1) : std::string::npos) {
        const bool startsItem = p == 0 || blockNodeStr[p - 1] == '|';
        const std::size_t after = p + len;
        const bool endsNode = after == n || blockNodeStr[after] == ':' || blockNodeStr[after] == '|';
        if (startsItem && endsNode) {
            std::string out;
            out.reserve(n - len + newNodeStr.size());
            out.append(blockNodeStr, 0, p).append(newNodeStr).append(blockNodeStr, after, std::string::npos);
            return out;
        }
    }
    return blockNodeStr;
}

std::string convertFullHierElemStrToShort(const std::string& s) {
    if (s.empty()) return std::string();
    const LocalName name = localNameOf(s);
    // A name ended by ":" goes with its ":"; one ended by "|" or the end leaves that in place.
    const std::size_t restBegin = name.end < s.size() && s[name.end] == ':' ? name.end + 1 : name.end;
    return s.substr(0, name.begin) + s.substr(restBegin);
}

std::string convertShortHierElemStrToFull(const std::string& s, const std::string& mdlName) {
    if (s.empty()) return std::string();
    const std::size_t bar = s.find('|');
    const std::size_t restBegin = bar == std::string::npos ? 0 : bar + 1;
    std::string out = s.substr(0, restBegin);
    out += mdlName;
    // Nothing after the prefix: the short form of the model element itself ("MDL|top" -> "MDL|").
    if (restBegin < s.size()) {
        out += ':';
        out.append(s, restBegin, std::string::npos);
    }
    return out;
}

std::string replaceLocalMdlNameForHierElemStr(const std::string& s, const std::string& mdlName) {
    if (s.empty()) return std::string();
    const LocalName name = localNameOf(s);
    return s.substr(0, name.begin) + mdlName + s.substr(name.end);
}

}  // namespace zqk::blkmap::sharedutils
