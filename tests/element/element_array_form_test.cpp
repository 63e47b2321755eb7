// The element host array (writer and readers), elements from their parts, the
// string forms of element strings and the re-keying after a node was renamed.
#include "zqk/blkmap/element_array_form.hpp"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "element/stored_table.hpp"
#include "reference/regex_forms.hpp"
#include "registry/blkmap_manager_impl.hpp"
#include "vq/array.hpp"
#include "vq/builder.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/element_string_forms.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"

namespace zqk::blkmap {
namespace {

using test::storedElementTable;

using namespace sharedutils;
using ElementPtr = std::shared_ptr<HierElement>;

// Gives the live pool inside the manager singleton, not a copy, so its size changes as elements
// are created and released.
HierElementPool& elementPool() { return BlkMapManager::getInstance()->getImpl()->hierElementPool; }

// Takes a snapshot as text. Holding shared pointers instead would keep the elements alive and hide
// whether the code under test had released them.
std::set<std::string> pooledStrings() {
    std::set<std::string> out;
    for (HierElement* e : elementPool().all()) out.insert(e->getHierElementStr());
    return out;
}

// Adds a leak check to every test: arrays, block nodes and pooled elements must all be gone once
// the test body has ended.
class ElementArrayFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        // Taken as a baseline after the reset, so the later checks compare against this count and
        // do not assume zero.
        arraysAtStart_ = vqhost::liveArrayCount();
    }
    // A test's local variables are destroyed before this runs, so whatever is still alive was
    // leaked or is held elsewhere. The checks come before the final reset, which could otherwise
    // hide a leftover.
    void TearDown() override {
        vqhost::clearArrayCreationFailure();
        EXPECT_EQ(vqhost::liveArrayCount(), arraysAtStart_);
        EXPECT_TRUE(BlkMapManager::getInstance()->isBlockNodeMapEmpty());
        EXPECT_TRUE(elementPool().empty());
        vqhost::resetHost();
    }

    long arraysAtStart_ = 0;
};

// Reads one text by row and field position: 0 is Type, 1 is BlockNodeStr, 2 is Spec. A field
// without text gives a marker, because building a std::string from a null pointer is undefined.
std::string field(const wqArray_tag* a, std::size_t row, int f) {
    const char* text = wqArrayToString(wqGetFieldByNumber(a, row, f));
    return text ? text : "<not text>";
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(ElementArrayFormTest, WriterGivesOneNamedRowPerElementAndStripsTheLocalModelName) {
    // Two elements on the same block, so the rows differ in type and spec but share the block node
    // string.
    const std::vector<ElementPtr> list = {HierBlock::getOrCreateHierBlock("top:5:9"),
                                          HierOutport::getOrCreateHierOutport("top:5:9", 1)};
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip);
        // The writer hands over ownership of the array. The unique_array releases it at the end of
        // each pass, which the count in TearDown depends on.
        matrix::unique_array a(constructWqArrayFromHierElement(list, strip));
        ASSERT_TRUE(wqIsStruct(a.get()));
        EXPECT_EQ(wqGetM(a.get()), 2u);
        EXPECT_EQ(wqGetN(a.get()), 1u);
        ASSERT_EQ(wqGetNumberOfFields(a.get()), 3);
        EXPECT_STREQ(wqGetFieldNameByNumber(a.get(), 0), "Type");
        EXPECT_STREQ(wqGetFieldNameByNumber(a.get(), 1), "BlockNodeStr");
        EXPECT_STREQ(wqGetFieldNameByNumber(a.get(), 2), "Spec");
        // Strip takes away the model name together with its colon and leaves the type and spec
        // fields unchanged.
        const std::string bns = strip ? "5:9" : "top:5:9";
        EXPECT_EQ(field(a.get(), 0, 0), "Block");
        EXPECT_EQ(field(a.get(), 0, 1), bns);
        EXPECT_EQ(field(a.get(), 0, 2), "");
        EXPECT_EQ(field(a.get(), 1, 0), "Outport");
        EXPECT_EQ(field(a.get(), 1, 1), bns);
        // The spec counts ports from one behind a leading separator, so port index 1 is written as
        // "|2".
        EXPECT_EQ(field(a.get(), 1, 2), "|2");
    }
    // The overload for a single element gives the same layout with one row.
    matrix::unique_array one(constructWqArrayFromHierElement(list[1], true));
    EXPECT_EQ(wqGetM(one.get()), 1u);
    EXPECT_EQ(field(one.get(), 0, 1), "5:9");
    // An empty list still gives a struct array, with 0 rows and 1 column. Null is kept for a
    // failed creation.
    matrix::unique_array none(constructWqArrayFromHierElement(std::vector<ElementPtr>{}, false));
    EXPECT_EQ(wqGetM(none.get()), 0u);
    EXPECT_EQ(wqGetN(none.get()), 1u);
}

// Only the first colon matters: "top::5" keeps its second one and becomes ":5". Without a colon
// the whole text is the model name, so "top" becomes empty.
TEST_F(ElementArrayFormTest, StripKeepsWhatFollowsTheFirstColon) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"top:5:9", "5:9"}, {"top:5|ref:7", "5|ref:7"}, {"top", ""}, {"top::5", ":5"}, {"", ""}};
    for (const auto& [bns, stripped] : cases) {
        matrix::unique_array a(constructWqArrayFromHierElement(HierBlock::getOrCreateHierBlock(bns), true));
        EXPECT_EQ(field(a.get(), 0, 1), stripped) << bns;
    }
}

TEST_F(ElementArrayFormTest, WriterAnswersNullAndLeavesNothingWhenTheHostCannotCreate) {
    const std::vector<ElementPtr> list = {HierBlock::getOrCreateHierBlock("top:5"),
                                          HierQFData::getOrCreateHierQFData("top:5", "2")};
    // One struct and three texts per row: every creation in turn fails.
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(n);
        vqhost::failArrayCreationAfter(n);
        EXPECT_EQ(constructWqArrayFromHierElement(list, false), nullptr);
        vqhost::clearArrayCreationFailure();
        // Whatever was built before the failing creation must have been released: for n = 4 that
        // is the struct and the three texts of the first row.
        EXPECT_EQ(vqhost::liveArrayCount(), arraysAtStart_);
    }
    // Allowing seven creations must be enough. This pins the count used above: with an eighth
    // creation the writer would fail here, and the loop would have missed one.
    vqhost::failArrayCreationAfter(7);
    matrix::unique_array a(constructWqArrayFromHierElement(list, false));
    EXPECT_TRUE(a);
}

// An empty pointer is a caller's mistake and throws, unlike a host failure, which answers null. In
// the list case it stands behind a valid element, and still no array may be left over.
TEST_F(ElementArrayFormTest, WriterRefusesAnEmptyElementBeforeCreatingAnything) {
    EXPECT_THROW(constructWqArrayFromHierElement(ElementPtr(), false), std::invalid_argument);
    EXPECT_THROW(constructWqArrayFromHierElement(
                     std::vector<ElementPtr>{HierBlock::getOrCreateHierBlock("top:5"), nullptr}, true),
                 std::invalid_argument);
    EXPECT_EQ(vqhost::liveArrayCount(), arraysAtStart_);
}

// ---------------------------------------------------------------------------
// Round trip over every kind

std::vector<std::function<ElementPtr()>> everyKindInTop() {
    // Each maker creates its element when called, so building the list puts nothing in the pool.
    // The values lean on the edges: the smallest and largest port index, empty specs, and specs
    // such as "a|b:c" that contain the separators themselves.
    std::vector<std::function<ElementPtr()>> makers = {
        [] { return HierElement::getOrCreateHierElement(); },
        // The local model itself: strip writes the empty text for it.
        [] { return HierModel::getOrCreateHierModel("top"); },
        [] { return HierModel::getOrCreateHierModel("top:5|ref"); },
        [] { return HierModel::getOrCreateHierModel("top:5|ref:3|lib"); },
        [] { return HierBlock::getOrCreateHierBlock("top:5"); },
        [] { return HierBlock::getOrCreateHierBlock("top:5:9"); },
        [] { return HierBlock::getOrCreateHierBlock("top:5|ref:7"); },
        [] { return HierOutport::getOrCreateHierOutport("top:5:9", 0); },
        [] { return HierOutport::getOrCreateHierOutport("top:5:9", 1); },
        [] { return HierOutport::getOrCreateHierOutport("top:5", -1); },
        [] { return HierOutport::getOrCreateHierOutport("top:5", INT_MAX); },
        [] { return HierOutport::getOrCreateHierOutport("top:5", INT_MIN); },
        [] { return HierOutport::getOrCreateHierOutport("top:5|ref:7", 3); },
        [] { return HierQFData::getOrCreateHierQFData("top:5:9", "23"); },
        [] { return HierQFData::getOrCreateHierQFData("top:5:9", ""); },
        [] { return HierQFData::getOrCreateHierQFData("top:5:9", "a|b:c"); },
        [] { return HierQFData::getOrCreateHierQFData("top:5|ref:7", "4"); },
    };
    for (StateActivityType act :
         {StateActivityUnknown, StateActivitySelf, StateActivityChild, StateActivityLeaf}) {
        // The activity is captured by value, since the makers run after the loop variable is gone.
        makers.push_back([act] { return HierQFState::getOrCreateHierQFState("top:5:9", "17", act); });
        makers.push_back([act] { return HierQFState::getOrCreateHierQFState("top:5|ref:7", "x|y", act); });
    }
    makers.push_back([] { return HierQFState::getOrCreateHierQFState("top:5", "", StateActivityLeaf); });
    return makers;
}

// Comparing shared pointers compares addresses, so each reader must find the existing pooled
// object and not build an equal one. Keeping all elements in one vector makes sure they are there
// to be found.
TEST_F(ElementArrayFormTest, EveryKindReadsBackAsTheSamePooledElement) {
    std::vector<ElementPtr> all;
    for (const auto& make : everyKindInTop()) all.push_back(make());
    for (const ElementPtr& e : all) {
        SCOPED_TRACE(e->getHierElementStr());
        matrix::unique_array full(constructWqArrayFromHierElement(e, false));
        matrix::unique_array stripped(constructWqArrayFromHierElement(e, true));
        EXPECT_EQ(constructHierElementFromWqArray(full.get()), std::vector<ElementPtr>{e});
        // With an empty model name the raw reader leaves the stored strings as they are, so it
        // agrees with the plain reader on a table written without strip.
        EXPECT_EQ(constructHierElementFromWqArrayRawBlockNodeStr(full.get(), ""), std::vector<ElementPtr>{e});
        // A stripped table needs the same model name back that strip removed; here that is "top"
        // for every element.
        EXPECT_EQ(constructHierElementFromWqArrayRawBlockNodeStr(stripped.get(), "top"),
                  std::vector<ElementPtr>{e});
        // The third way back uses the element's own three parts without an array.
        EXPECT_EQ(constructHierElementFromStr(e->getHierElementType(), e->getBlockNodeStr(),
                                              e->getHierElementSpecStr()),
                  e);
    }
    // The list form keeps the order.
    matrix::unique_array full(constructWqArrayFromHierElement(all, false));
    matrix::unique_array stripped(constructWqArrayFromHierElement(all, true));
    EXPECT_EQ(constructHierElementFromWqArray(full.get()), all);
    EXPECT_EQ(constructHierElementFromWqArrayRawBlockNodeStr(stripped.get(), "top"), all);
    // Nothing new was pooled on the way.
    EXPECT_EQ(elementPool().size(), all.size());
}

TEST_F(ElementArrayFormTest, RawReaderPutsTheModelNameBackAndReadsTheEmptyTextAsTheModel) {
    // (stored text, block node string read back with the model name "top")
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"5:9", "top:5:9"},
        {"5|ref:7", "top:5|ref:7"},
        {":5", "top::5"},
        {"|ref:7", "top:|ref:7"},
        {"5", "top:5"},
        // The model element of the local model, which strip writes as the empty text.
        {"", "top"},
    };
    for (const auto& [text, bns] : cases) {
        SCOPED_TRACE(text);
        // The same text is stored in a Model row and a Block row, because putting the name back
        // must not depend on the type.
        auto t = storedElementTable({{"Model", text, ""}, {"Block", text, ""}});
        std::vector<ElementPtr> read = constructHierElementFromWqArrayRawBlockNodeStr(t.get(), "top");
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0], HierModel::getOrCreateHierModel(bns));
        EXPECT_EQ(read[1], HierBlock::getOrCreateHierBlock(bns));
    }
    // A stored mapping to the local model is that model again, not a model named "top:".
    ElementPtr top = HierModel::getOrCreateHierModel("top");
    matrix::unique_array stripped(constructWqArrayFromHierElement(top, true));
    EXPECT_EQ(field(stripped.get(), 0, 1), "");
    // Plain joining of name, colon and text would give "top:" here. The empty text is the case
    // where no colon is added.
    EXPECT_EQ(constructHierElementFromWqArrayRawBlockNodeStr(stripped.get(), "top")[0], top);
}

// ---------------------------------------------------------------------------
// Reading rows

struct RowCase {
    // The texts in field order: Type, BlockNodeStr, Spec.
    std::vector<const char*> row;
    std::string fullStr;  // "": an empty entry
};

// The first character of a spec is dropped whatever it is, so "x2" and "#23" read like "|2" and
// "|23". A state's spec is split at the next bar only, so "|Child|a|b" gives the id "a|b". An
// unknown type name gives the default element, while Event and Message, which are known names
// without an element, give an empty entry.
TEST_F(ElementArrayFormTest, RowsReadToTheElementTheirTypeNames) {
    const std::vector<RowCase> cases = {
        {{"Outport", "top:5", "|0"}, "OPT|top:5|0"},
        {{"Outport", "top:5", "|+2"}, "OPT|top:5|2"},
        {{"Outport", "top:5", "x2"}, "OPT|top:5|2"},
        {{"QFState", "top:5", "|Leaf|9"}, "QFS|top:5|Leaf|9"},
        {{"QFState", "top:5", "|leaf|9"}, "QFS|top:5|Unknown|9"},
        {{"QFState", "top:5", "|Child|a|b"}, "QFS|top:5|Child|a|b"},
        {{"QFState", "top:5", "||9"}, "QFS|top:5|Unknown|9"},
        {{"QFData", "top:5", "|"}, "QFD|top:5|"},
        {{"QFData", "top:5", "#23"}, "QFD|top:5|23"},
        {{"Model", "top", "ignored"}, "MDL|top"},
        {{"Block", "top:5", "ignored"}, "BLK|top:5"},
        {{"Unknown", "top:5", "|3"}, "UNK|"},
        {{"Chart", "top:5", "|3"}, "UNK|"},
        {{"", "top:5", ""}, "UNK|"},
        {{"Event", "top:5", "|3"}, ""},
        {{"Message", "top:5", "|3"}, ""},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::string(c.row[0]) + " " + c.row[1] + " " + c.row[2]);
        auto t = storedElementTable({c.row});
        std::vector<ElementPtr> read = constructHierElementFromWqArray(t.get());
        // An entry without an element still takes its place in the answer, so rows and entries
        // keep matching by index.
        ASSERT_EQ(read.size(), 1u);
        if (c.fullStr.empty()) {
            EXPECT_EQ(read[0], nullptr);
        } else {
            ASSERT_TRUE(read[0]);
            EXPECT_EQ(read[0]->getHierElementStr(), c.fullStr);
        }
    }
    // The temporary table lives until the end of this statement. The elements may be used
    // afterwards because they do not refer to it.
    auto outport = constructHierElementFromWqArray(storedElementTable({{"Outport", "top:5", "|0"}}).get());
    // Reading takes one off the stored number, so "|0" gives index -1. It is accepted, not refused
    // as out of range.
    EXPECT_EQ(dynamic_cast<const HierOutport&>(*outport.at(0)).getMappedPortIndex(), -1);
}

TEST_F(ElementArrayFormTest, BadRowsThrowAndLeaveThePoolsAsTheyWere) {
    // Keeps the pool from being empty, so the comparison also shows that elements held by others
    // survive a failed read.
    ElementPtr held = HierBlock::getOrCreateHierBlock("top:1");
    const std::set<std::string> before = pooledStrings();
    // The value of tag is never used; its type tells EXPECT_THROW which exception to expect from
    // both readers.
    auto expectThrows = [&](const std::vector<std::vector<const char*>>& rows, auto tag) {
        auto t = storedElementTable(rows);
        EXPECT_THROW(constructHierElementFromWqArray(t.get()), decltype(tag));
        EXPECT_THROW(constructHierElementFromWqArrayRawBlockNodeStr(t.get(), "top"), decltype(tag));
        EXPECT_EQ(pooledStrings(), before);
    };
    // Stands before each bad row, so the reader has already passed a good row when it throws. An
    // element created for it must be gone from the pool again.
    const std::vector<const char*> ok = {"Block", "top:1:2", ""};
    expectThrows({ok, {"Outport", "top:1", "|x"}}, boost::bad_lexical_cast());
    expectThrows({ok, {"Outport", "top:1", "|"}}, boost::bad_lexical_cast());
    // One more than the largest 32-bit int, so the conversion fails instead of wrapping.
    expectThrows({ok, {"Outport", "top:1", "|2147483648"}}, boost::bad_lexical_cast());
    // An empty spec has no leading separator to drop. That differs from "|" above, where the
    // separator is present but no number follows.
    expectThrows({ok, {"Outport", "top:1", ""}}, std::out_of_range(""));
    expectThrows({ok, {"QFState", "top:1", ""}}, std::out_of_range(""));
    expectThrows({ok, {"QFData", "top:1", ""}}, std::out_of_range(""));
    // The second bar, between activity and id, is required even though the activity itself is
    // valid.
    expectThrows({ok, {"QFState", "top:1", "|Leaf"}}, std::invalid_argument(""));
    // The next three rows put a null in each field in turn; each must end in an exception, not in
    // an empty text.
    expectThrows({ok, {"Block", nullptr, ""}}, std::logic_error(""));
    expectThrows({ok, {"Block", "top:1", nullptr}}, std::logic_error(""));
    expectThrows({ok, {nullptr, "top:1", ""}}, std::logic_error(""));

    // A table that is no struct array has no fields to read.
    matrix::unique_array numbers(matrix::detail::do_create_numeric(2, 1, matrix::detail::ClassID::Double,
                                                                   matrix::detail::Complexity::Real));
    EXPECT_THROW(constructHierElementFromWqArray(numbers.get()), std::logic_error);
    // No array at all counts as no rows and gives an empty list, while an array of the wrong class
    // throws.
    EXPECT_TRUE(constructHierElementFromWqArray(nullptr).empty());
    EXPECT_EQ(pooledStrings(), before);
}

// Stored tables come back from files other tools edit: a row count that the array cannot back
// must not be taken as the size of the answer.
TEST_F(ElementArrayFormTest, ARowCountWithNothingBehindItEndsAtTheFirstRow) {
    // The counts are so large that trusting them would exhaust memory first: with 16-byte shared
    // pointers, room for 2^32 entries takes 64 GiB. The readers must instead fail on the first
    // row, which has no fields to give.
    const struct {
        std::size_t m, n;
        int nfields;
    } shapes[] = {
        {std::size_t{1} << 32, 0, 3},  // rows and no columns: no element at all
        {std::size_t{1} << 32, 1, 0},  // elements without fields
        {std::size_t{1} << 40, 0, 5},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.m) + " x " + std::to_string(s.n) + " x " + std::to_string(s.nfields));
        const char* const names[] = {"Type", "BlockNodeStr", "Spec", "More", "Extra"};
        // Only the first nfields names are used: three give the usual fields, zero gives none, and
        // five add two that the readers do not know.
        matrix::unique_array t(vqu::WqArrayUtil::SafeCreateStructMatrix(s.m, s.n, s.nfields, names));
        ASSERT_TRUE(t);
        EXPECT_THROW(constructHierElementFromWqArray(t.get()), std::logic_error);
        EXPECT_THROW(constructHierElementFromWqArrayRawBlockNodeStr(t.get(), "top"), std::logic_error);
    }
    EXPECT_TRUE(elementPool().empty());
}

// A text is read with its length: a NUL in it is part of the element, never the end of it.
TEST_F(ElementArrayFormTest, TextsHoldingANulReadBackWhole) {
    using namespace std::string_literals;
    // The s suffix is essential: it builds the string with its full length, while a plain literal
    // passed as const char* would end at the first NUL.
    const std::vector<ElementPtr> written = {
        HierBlock::getOrCreateHierBlock("top:5\0:9"s),
        HierModel::getOrCreateHierModel("top:5|r\0f"s),
        HierQFData::getOrCreateHierQFData("top:5", "2\0x"s),
        HierQFState::getOrCreateHierQFState("top:5", "\0"s, StateActivityLeaf),
    };
    matrix::unique_array full(constructWqArrayFromHierElement(written, false));
    matrix::unique_array stripped(constructWqArrayFromHierElement(written, true));
    EXPECT_EQ(constructHierElementFromWqArray(full.get()), written);
    EXPECT_EQ(constructHierElementFromWqArrayRawBlockNodeStr(stripped.get(), "top"), written);

    // Names with a NUL are none of the names: a type or activity text is matched whole.
    auto t = storedElementTable({{"Block", "top:5", ""}, {"QFState", "top:5", ""}});
    // The table helper is given C strings, which cannot carry a NUL, so these two fields are
    // replaced afterwards with an explicit length. "Block" and its NUL make 6 characters.
    wqSetFieldByNumber(t.get(), 0, 0, matrix::create("Block\0"s, 6));
    // Eight characters in all: the bar, "Leaf", the NUL, the second bar and "9".
    wqSetFieldByNumber(t.get(), 1, 2, matrix::create("|Leaf\0|9"s, 8));
    const std::vector<ElementPtr> read = constructHierElementFromWqArray(t.get());
    ASSERT_EQ(read.size(), 2u);
    // "Block" with a NUL is an unknown type name, so the row gives the default element.
    EXPECT_EQ(read[0], HierElement::getOrCreateHierElement());
    // Only the activity falls back to Unknown; the id after the second bar is still read.
    EXPECT_EQ(read[1], HierQFState::getOrCreateHierQFState("top:5", "9", StateActivityUnknown));
}

TEST_F(ElementArrayFormTest, TypesWithoutAnElementGiveAnEmptyPointer) {
    // Types 6 and 7 have names but no element, while 8, -1 and 42 are outside the named range. All
    // give an empty pointer and none throws.
    for (int type : {6, 7, 8, -1, 42}) {
        EXPECT_EQ(constructHierElementFromStr(static_cast<ElementType>(type), "top:5", "|1"), nullptr)
            << type;
    }
    // Checked before the next call, because asking for the Unknown type does create an element,
    // the default one.
    EXPECT_TRUE(elementPool().empty());
    EXPECT_EQ(constructHierElementFromStr(ElementTypeUnknown, "top:5", "|1"),
              HierElement::getOrCreateHierElement());
}

// ---------------------------------------------------------------------------
// String forms

struct FormCase {
    // The model name is left empty in the test that only shortens, where it is not read.
    std::string in;
    std::string mdlName;
    std::string out;
};

// The model name sits at the start or right after the type tag. In the tagged inputs a bar comes
// before the first colon; in the bare "top:5|ref:7" the colon comes first, so "top" must not be
// taken for a tag.
TEST_F(ElementArrayFormTest, FullStringsTurnShort) {
    const std::vector<FormCase> cases = {
        {"BLK|top:5:9", "", "BLK|5:9"},
        {"OPT|top:5|1", "", "OPT|5|1"},
        {"QFS|top:5:9|Child|17", "", "QFS|5:9|Child|17"},
        {"BLK|top:5|ref:7", "", "BLK|5|ref:7"},
        {"top:5:9", "", "5:9"},
        {"", "", ""},
        // Strings without ":" lose the model name only, as the writer's strip does.
        {"MDL|top", "", "MDL|"},
        {"top", "", ""},
        // A bare block node string that crosses a model reference.
        {"top:5|ref:7", "", "5|ref:7"},
    };
    for (const FormCase& c : cases) EXPECT_EQ(convertFullHierElemStrToShort(c.in), c.out) << c.in;
}

// "MDL|" gets the bare name back without a colon, while "BLK|5:9" gets "top:" put in. An empty
// string stays empty.
TEST_F(ElementArrayFormTest, ShortStringsTurnFullAgain) {
    const std::vector<FormCase> cases = {
        {"BLK|5:9", "top", "BLK|top:5:9"},
        {"OPT|5|1", "top", "OPT|top:5|1"},
        {"5:9", "top", "top:5:9"},
        {"BLK|5|ref:7", "top", "BLK|top:5|ref:7"},
        {"", "top", ""},
        {"MDL|", "top", "MDL|top"},
    };
    for (const FormCase& c : cases) EXPECT_EQ(convertShortHierElemStrToFull(c.in, c.mdlName), c.out) << c.in;
    // All of these carry a type tag. The bare "top" could not make the round trip: it shortens to
    // the empty string, which stays empty on the way back.
    for (const char* full : {"BLK|top:5:9", "OPT|top:5|1", "MDL|top", "MDL|top:5|ref", "QFD|top:5|2"}) {
        EXPECT_EQ(convertShortHierElemStrToFull(convertFullHierElemStrToShort(full), "top"), full);
    }
}

// Only the first model name is replaced; the part after a model reference stays, as in
// "top:5|ref:7", which becomes "lib:5|ref:7".
TEST_F(ElementArrayFormTest, TheLocalModelNameIsReplaced) {
    const std::vector<FormCase> cases = {
        {"BLK|top:5:9", "lib", "BLK|lib:5:9"}, {"OPT|top:5|1", "lib", "OPT|lib:5|1"},
        {"top:5:9", "lib", "lib:5:9"},         {"", "lib", ""},
        {"MDL|top", "lib", "MDL|lib"},         {"top", "lib", "lib"},
        {"top:5|ref:7", "lib", "lib:5|ref:7"}, {"MDL|top:5|ref", "lib", "MDL|lib:5|ref"},
    };
    for (const FormCase& c : cases)
        EXPECT_EQ(replaceLocalMdlNameForHierElemStr(c.in, c.mdlName), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// Re-keying

TEST_F(ElementArrayFormTest, NodeRenameAgreesWithTheRegularExpression) {
    // Odd strings are included on purpose, such as empty nodes, doubled separators and names that
    // merely begin like the old one. Each is tried with each rename, 29 * 12 = 348 pairs.
    const std::vector<std::string> strings = {
        "top:5:9|ref:7",
        "top:55|ref:7",
        "top:5",
        "top:5:9",
        "top:5|top:5",
        "a:1|b:2|a:1:3",
        "top:5|ref:5",
        "x:top:5",
        "xtop:5",
        "top",
        "top2:5",
        "topx:5",
        "top:5|ref",
        "ref|top:5",
        "",
        "|",
        "a||b",
        ":",
        "::",
        "|top:5",
        "top:5|",
        "top::5",
        "top:5:",
        ":5",
        "top:5:5:5",
        "top:50:5|top:5:1",
        "ref:7|top:5:9",
        "5:1|5",
        "a|5|5:2",
    };
    // Covers an empty old name, an empty new name and a new name holding a bar. "$1" would be a
    // group reference in a regex replacement, so both sides must agree on that as well.
    const std::vector<std::pair<std::string, std::string>> renames = {
        {"top:5", "top:8"}, {"top", "top2"}, {"a:1", "a:4"}, {"ref", "lib"}, {"top:5:9", "top:5:1"},
        {"", "new"},        {"top:5", ""},   {":5", ":6"},   {"5", "6"},     {"top:5", "a|b"},
        {"5", "16"},        {"top:5", "$1"},
    };
    for (const std::string& s : strings) {
        for (const auto& [oldStr, newStr] : renames) {
            // The expected answer comes from a separate regex implementation, so no result has to
            // be written out by hand; the message quotes the three strings because some are empty.
            EXPECT_EQ(renameNodeInBlockNodeStr(s, oldStr, newStr),
                      reference::renameNodeByRegex(s, oldStr, newStr))
                << "'" << s << "' '" << oldStr << "' -> '" << newStr << "'";
        }
    }
}

TEST_F(ElementArrayFormTest, RekeyingRenamesANodeAndItsDescendantsOnly) {
    struct RekeyCase {
        std::string bns, oldStr, newStr, expected;
    };
    // A name matches only up to a separator or the end, so "top:5" does not touch "top:55". Only
    // the first matching node changes: in "a:1|b:2|a:1:3" the last part keeps "a:1:3".
    const std::vector<RekeyCase> cases = {
        {"top:5:9|ref:7", "top:5", "top:8", "top:8:9|ref:7"},
        {"top:55|ref:7", "top:5", "top:8", "top:55|ref:7"},
        {"a:1|b:2|a:1:3", "a:1", "a:4", "a:4|b:2|a:1:3"},
        {"top:5|ref:7", "top", "top2", "top2:5|ref:7"},
        {"topx:5", "top", "top2", "topx:5"},
        {"top:5|ref:7", "ref:7", "ref:9", "top:5|ref:9"},
        {"top:5|ref", "ref", "lib", "top:5|lib"},
    };
    for (const RekeyCase& c : cases) {
        SCOPED_TRACE(c.bns + " " + c.oldStr + " -> " + c.newStr);
        // The same string in each kind that has a block node, since re-keying must rebuild the
        // right type with its own spec.
        const std::vector<ElementPtr> elements = {
            HierModel::getOrCreateHierModel(c.bns),
            HierBlock::getOrCreateHierBlock(c.bns),
            HierOutport::getOrCreateHierOutport(c.bns, 2),
            HierQFState::getOrCreateHierQFState(c.bns, "17", StateActivityChild),
            HierQFData::getOrCreateHierQFData(c.bns, "23"),
        };
        auto oldNode = BlkMapManager::getInstance()->getOrCreateBlockNode(c.oldStr);
        auto newNode = BlkMapManager::getInstance()->getOrCreateBlockNode(c.newStr);
        for (const ElementPtr& e : elements) {
            ElementPtr rekeyed = HierElement::getOrCreateHierElementWithUpdatedQID(e, oldNode, newNode);
            ASSERT_TRUE(rekeyed);
            EXPECT_EQ(rekeyed->getHierElementType(), e->getHierElementType());
            EXPECT_EQ(rekeyed->getHierElementSpecStr(), e->getHierElementSpecStr());
            EXPECT_EQ(rekeyed->getBlockNodeStr(), c.expected);
            // The element must know its own shared owner. A second, separate owner for the same
            // object would lead to a double delete.
            EXPECT_EQ(rekeyed->getSPtrFromSelf(), rekeyed);
            // If the rename changes nothing, the lookup must lead back to the very same pooled
            // object.
            if (c.expected == c.bns) {
                EXPECT_EQ(rekeyed, e);
            }
        }
    }
}

TEST_F(ElementArrayFormTest, RekeyingTheDefaultOrAnUnpooledCopyGivesPooledElements) {
    auto oldNode = BlkMapManager::getInstance()->getOrCreateBlockNode("top:5");
    auto newNode = BlkMapManager::getInstance()->getOrCreateBlockNode("top:8");
    ElementPtr deflt = HierElement::getOrCreateHierElement();
    // The default element has no node to rename, so it comes back as it is.
    EXPECT_EQ(HierElement::getOrCreateHierElementWithUpdatedQID(deflt, oldNode, newNode), deflt);

    // Built directly on the stack and so not in the pool, although its values would be valid for a
    // pooled element.
    HierOutport copy("top:5:9", 0);
    // The aliasing constructor with an empty owner gives a shared pointer that points at the copy
    // but owns nothing, so no one tries to delete a stack object.
    ElementPtr rekeyed = HierElement::getOrCreateHierElementWithUpdatedQID(
        std::shared_ptr<const HierElement>(std::shared_ptr<void>(), &copy), oldNode, newNode);
    // The result is a real pool entry with the new string and the port index kept; it does not
    // point back to the copy.
    EXPECT_EQ(rekeyed, HierOutport::getOrCreateHierOutport("top:8:9", 0));
    // A null element gives null, unlike in the writer, which throws for one.
    EXPECT_EQ(HierElement::getOrCreateHierElementWithUpdatedQID(nullptr, oldNode, newNode), nullptr);
}

}  // namespace
}  // namespace zqk::blkmap
