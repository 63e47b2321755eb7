// The element host-array readers over arbitrary host arrays. A read either fails with one of the
// documented errors, releasing what it made, or gives one entry per row: the pooled element that
// the row's three texts name (the raw reader with the model name in front), or an empty entry for
// the kinds without an element. A mappable object loading the same array ends up holding that list
// and registered with it, or keeps what it held; the list written back reads back as itself. The
// chart-object reader gives a record or a logic_error. Nothing outlives the input.
//
// Input: the model name for the raw reader up to the first newline, then arrays in the text form
// of array_text.hpp; the first is the table.
#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "array_text.hpp"
#include "fuzz_support.hpp"
#include "vq/array.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/element_array_form.hpp"
#include "zqk/blkmap/element_string_forms.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/qf_obj_struct.hpp"

namespace {

using namespace zqk::blkmap;
using fuzz::printable;
using ElementPtr = std::shared_ptr<HierElement>;
using ElementList = std::vector<ElementPtr>;

enum class Outcome { Read, LogicError, BadNumber };

const char* nameOf(Outcome o) {
    switch (o) {
        case Outcome::Read:
            return "read";
        case Outcome::LogicError:
            return "logic_error";
        default:
            return "bad_lexical_cast";
    }
}

// A read and what came of it.
template <class Read>
Outcome attempt(Read read, ElementList& out) {
    try {
        out = read();
        return Outcome::Read;
    } catch (const std::logic_error&) {
        return Outcome::LogicError;
    } catch (const boost::bad_lexical_cast&) {
        return Outcome::BadNumber;
    }
}

ElementType typeOfName(const std::string& name) {
    static const char* const names[] = {"Unknown", "Model",  "Block", "Outport",
                                        "QFState", "QFData", "Event", "Message"};
    for (int t = 0; t < 8; ++t) {
        if (name == names[t]) return static_cast<ElementType>(t);
    }
    return ElementTypeUnknown;
}

// The read as the table's documented form describes it, row by row.
Outcome expectedRead(const wqArray_tag* table, const std::string& mdlName, ElementList& out) {
    for (std::size_t i = 0; i < wqGetM(table); ++i) {
        std::string texts[3];
        for (int f = 0; f < 3; ++f) {
            const wqArray_tag* field = wqGetFieldByNumber(table, i, f);
            if (!wqIsChar(field)) return Outcome::LogicError;
            texts[f] = xqs::string::cvt_ustring_string(vqsvGetUStringFromWqArray(field), false);
        }
        std::string& bns = texts[1];
        if (!mdlName.empty()) bns = bns.empty() ? mdlName : mdlName + ":" + bns;
        const ElementType type = typeOfName(texts[0]);
        ElementList one;
        const Outcome o = attempt(
            [&] { return ElementList{sharedutils::constructHierElementFromStr(type, bns, texts[2])}; }, one);
        if (o != Outcome::Read) return o;
        out.push_back(one.front());
    }
    return Outcome::Read;
}

void checkReader(const wqArray_tag* table, const std::string& mdlName, const std::string& shown) {
    ElementList got, expected;
    const Outcome outcome = attempt(
        [&] {
            return mdlName.empty()
                       ? sharedutils::constructHierElementFromWqArray(table)
                       : sharedutils::constructHierElementFromWqArrayRawBlockNodeStr(table, mdlName);
        },
        got);
    const Outcome expectedOutcome = expectedRead(table, mdlName, expected);
    FUZZ_CHECK(outcome == expectedOutcome, shown + ": the read ended in " + nameOf(outcome) +
                                               ", the rows say " + nameOf(expectedOutcome));
    if (outcome != Outcome::Read) return;
    FUZZ_CHECK(got == expected, shown + ": the read gives other elements than the rows name");
    bool complete = true;
    for (const ElementPtr& e : got) {
        if (!e) {
            complete = false;
            continue;
        }
        FUZZ_CHECK(e->getSPtrFromSelf() == e, shown + ": an element read is not the pooled one");
    }

    // An object loading the table holds exactly the list and is registered with it and with
    // nothing else; a table with an empty entry is refused, and the object keeps its element and
    // registrations (a new object is registered nowhere).
    HierElementObject obj(MappableObjTypeUnknown);
    const ElementList before = obj.getHierElements();
    bool loaded = true;
    try {
        if (mdlName.empty())
            obj.loadFromWqArray(table);
        else
            obj.loadFromWqArrayRawBlockNodeStr(table, mdlName);
    } catch (const std::invalid_argument&) {
        loaded = false;
    }
    FUZZ_CHECK(loaded == complete, shown + ": the object refused a full list or took an empty entry");
    FUZZ_CHECK(obj.getHierElements() == (loaded ? got : before), shown + ": the object holds another list");
    auto registered = [&obj](const ElementPtr& e) { return e->getMapObjCache().count(&obj) == 1; };
    for (const ElementPtr& e : before) {
        const bool kept = loaded && std::find(got.begin(), got.end(), e) != got.end();
        FUZZ_CHECK(registered(e) == kept,
                   shown + ": an element the object does not hold from the load lists it");
    }
    if (loaded) {
        for (const ElementPtr& e : got) {
            FUZZ_CHECK(registered(e), shown + ": the object is not registered with an element it loaded");
        }
    }

    // Written back, the list reads back as itself (when its texts survive char arrays).
    if (!complete) return;
    for (const ElementPtr& e : got) {
        if (!fuzz::survivesCharArray(e->getBlockNodeStr()) ||
            !fuzz::survivesCharArray(e->getHierElementSpecStr()))
            return;
    }
    matrix::unique_array again(sharedutils::constructWqArrayFromHierElement(got, false));
    FUZZ_CHECK(again, shown + ": the writer made no array");
    FUZZ_CHECK(sharedutils::constructHierElementFromWqArray(again.get()) == got,
               shown + ": the list written back reads as another list");
}

void checkChartRecordReader(const wqArray_tag* table, const std::string& shown) {
    for (ElementType type : {ElementTypeQFState, ElementTypeQFData, ElementTypeBlock}) {
        try {
            const std::shared_ptr<QFObjStruct> record = sharedutils::constructQFObjFromWqArray(table, type);
            FUZZ_CHECK((record != nullptr) == (type != ElementTypeBlock),
                       shown + ": a chart record exactly for the two chart kinds");
        } catch (const std::logic_error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ArrayCountGuard arrays;
    const std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    const std::string& mdlName = parts[0];
    {
        fuzz::ArrayText text(parts[1]);
        const matrix::unique_array table = text.next();
        const std::string shown =
            "table under \"" + printable(mdlName) + "\" from \"" + printable(parts[1]) + "\"";
        checkReader(table.get(), std::string(), shown);
        checkReader(table.get(), mdlName, shown);
        checkChartRecordReader(table.get(), shown);
    }
    fuzz::checkPoolsEmpty();
    return 0;
}
