// The debug dumps: the text of every table over a small registry, the
// printer's column layout, what a dump does to standard output, the failure
// path, and that a dump reads neither a record that is gone, an empty slot,
// nor a block that was destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "registry/debug_cell_text.hpp"
#include "registry/debug_print_table.hpp"
#include "registry_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/qid_utils.hpp"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace zqk::blkmap::test {
namespace {

// valgrind puts the heap at low addresses, whose pointer texts are shorter than the 14 characters
// the golden layouts are written for. Under it the dumps still run, so memcheck sees every read they
// make, and their layout is left to the other runs.
bool pointerTextsAreShortened() {
#ifdef RUNNING_ON_VALGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}
constexpr const char* kShortenedPointers =
    "pointer texts are shorter under valgrind; the layout is checked elsewhere";

// Standard output and standard error as the code under test writes them, for the life of the object.
class StreamCapture {
public:
    StreamCapture() : oldOut_(std::cout.rdbuf(out_.rdbuf())), oldErr_(std::cerr.rdbuf(err_.rdbuf())) {}
    ~StreamCapture() {
        std::cout.rdbuf(oldOut_);
        std::cerr.rdbuf(oldErr_);
    }
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

private:
    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf* oldOut_;
    std::streambuf* oldErr_;
};

std::string addressText(const void* p) {
    std::ostringstream s;
    s << p;
    return s.str();
}

// Every pointer text becomes the name the test gave its object (P1, P2 ... in order of first
// appearance for one it did not name), padded to the pointer text's length so that the columns
// stay as printed. A list cell of pointers becomes its names sorted, since its order is that of
// addresses.
std::string namePointers(const std::string& text, const std::map<std::string, std::string>& names) {
    std::map<std::string, std::string> unnamed;
    auto nameOf = [&](const std::string& p) {
        auto named = names.find(p);
        if (named != names.end()) return named->second;
        std::string& slot = unnamed[p];
        if (slot.empty()) slot = "P" + std::to_string(unnamed.size());
        return slot;
    };
    // The end of the pointer text at i ("0x" and lowercase hexadecimal digits), or i when none starts there.
    auto pointerEnd = [&](std::size_t i) {
        if (text.compare(i, 2, "0x") != 0) return i;
        std::size_t end = i + 2;
        while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])) &&
               !std::isupper(static_cast<unsigned char>(text[end])))
            ++end;
        return end > i + 2 ? end : i;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = pointerEnd(i);
        if (end == i) {
            out += text[i++];
            continue;
        }
        // A run of pointers one blank apart is one list cell.
        std::vector<std::string> items{nameOf(text.substr(i, end - i))};
        for (std::size_t more;
             end < text.size() && text[end] == ' ' && (more = pointerEnd(end + 1)) != end + 1; end = more)
            items.push_back(nameOf(text.substr(end + 1, more - end - 1)));
        std::sort(items.begin(), items.end());
        std::string joined;
        for (const auto& item : items) joined += (joined.empty() ? "" : " ") + item;
        out += joined + std::string(end - i > joined.size() ? end - i - joined.size() : 0, ' ');
        i = end;
    }
    return out;
}

// In the entry table, the cells of its ID columns that hold an ID of ids read its name instead.
std::string nameEntryIDs(const std::string& text, const std::map<std::string, std::string>& ids) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto title = std::find(lines.begin(), lines.end(), "Captured ZQKBlkMap entries:");
    if (title == lines.end() || title + 1 == lines.end()) return text;
    const std::string& header = *(title + 1);
    // Column starts: header names hold no blank.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] != ' ' && (i == 0 || header[i - 1] == ' ')) starts.push_back(i);
    for (auto row = title + 2; row != lines.end() && !row->empty(); ++row) {
        for (std::size_t c = 0; c < starts.size(); ++c) {
            const std::size_t width = (c + 1 < starts.size() ? starts[c + 1] : row->size()) - starts[c];
            const std::string name = header.substr(starts[c], header.find(' ', starts[c]) - starts[c]);
            if (name.size() < 2 || name.compare(name.size() - 2, 2, "ID") != 0) continue;
            const std::string cell = row->substr(starts[c], width);
            auto id = ids.find(cell.substr(0, cell.find(' ')));
            if (id != ids.end())
                row->replace(starts[c], width, id->second + std::string(width - id->second.size(), ' '));
        }
    }
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// The rows of the hashed and address-ordered containers come in no fixed order: each table's data
// rows are sorted, its title and header row stay where they are.
std::string sortRowsOfEachTable(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Captured ", 0) != 0) continue;
        const std::size_t first = i + 2;
        std::size_t end = first;
        while (end < lines.size() && !lines[end].empty()) ++end;
        if (first < end) std::sort(lines.begin() + first, lines.begin() + end);
        i = end;
    }
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// A pooled element whose string can be made to fail, as a broken element kind would.
class ThrowingElement : public HierElement {
public:
    static inline bool throwNow = false;
    std::string getHierElementStr() const override {
        if (throwNow) throw std::runtime_error("element string unavailable");
        return "THROWING|";
    }
};

// A mapping with an empty slot, which no constructor of the element model makes.
class ObjectWithAnEmptySlot : public MappableObject {
public:
    explicit ObjectWithAnEmptySlot(const std::shared_ptr<HierElement>& element)
        : MappableObject(MappableObjTypeUnknown) {
        hierElements = {nullptr, element};
    }
    // Emptied first: the base would unregister from every slot.
    ~ObjectWithAnEmptySlot() override { hierElements.clear(); }
};

class DebugDumpsTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        savedFlags = std::cout.flags();
    }
    void TearDown() override {
        std::cout.flags(savedFlags);
        ThrowingElement::throwNow = false;
        RegistryTest::TearDown();
    }

    void name(const void* p, const std::string& n) { names[addressText(p)] = n; }

    std::ios_base::fmtflags savedFlags;
    std::map<std::string, std::string> names;
};

// One context block in "top" naming "ctxModel", two observer ports in "ctxModel" mapped to two
// blocks of "top" (the second one saved), and the first port copied to the clipboard.
class SmallRegistryDumpTest : public DebugDumpsTest {
protected:
    void SetUp() override {
        DebugDumpsTest::SetUp();
        VQRootBD& top = vqhost::newModel("top");
        VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
        vqGraph* clip = vqGraph::getClipboardGraph();
        VQBlock& obs = addObserverRef(top.getRootGraph(), "obs", "ctxModel");
        VQBlock& gain1 = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "g1");
        VQBlock& gain2 = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "g2");
        VQBlock& port1 = addObserverPort(ctxMdl.getRootGraph(), "p1");
        VQBlock& port2 = addObserverPort(ctxMdl.getRootGraph(), "p2");
        VQBlock& clipPort = addObserverPort(clip, "p1");

        gain1Blk = &gain1;
        gain2Blk = &gain2;
        ctx = impl()->mappingContextPool.createMappingContext(&obs, MappingContextObserver);
        blk1 = impl()->mappingBlockPool.createMappingBlock(&port1, MappingBlockObserverPort);
        blk2 = impl()->mappingBlockPool.createMappingBlock(&port2, MappingBlockObserverPort);
        clipBlk = std::make_shared<MappingBlock>(clip, &clipPort, MappingBlockObserverPort);
        clipBlk->weakPtrCache = clipBlk;
        impl()->mappingBlockPool.insertMappingBlock(clipBlk);
        impl()->blockCloned(&port1, &clipPort);
        // So that the two flags of a mapping-block row differ somewhere.
        impl()->mappingBlockPool.modify(blk2.get(), [](MappingBlock& r) { r.saved = true; });

        // The current objects are registered with their elements, as copied entries are.
        for (auto [blk, target] : {std::pair{blk1, &gain1}, std::pair{blk2, &gain2}}) {
            HierElementObject proto(MappableObjTypeUnknown,
                                    HierBlock::getOrCreateHierBlock(sharedutils::getBlockFullQID(target)));
            BlkMapEntry e(ctx, blk, proto.clone(false));
            entries.push_back(impl()->entryTable.insertEntry(&e));
        }

        name(&top, "topBD");
        name(&ctxMdl, "ctxModelBD");
        name(top.getRootGraph(), "topGraph");
        name(ctxMdl.getRootGraph(), "ctxModelGraph");
        name(clip, "clipGraph");
        name(&obs, "obsBlk");
        name(&gain1, "gain1Blk");
        name(&gain2, "gain2Blk");
        name(&port1, "port1Blk");
        name(&port2, "port2Blk");
        name(&clipPort, "clipPortBlk");
        name(ctx.get(), "ctxRec");
        name(blk1.get(), "blk1Rec");
        name(blk2.get(), "blk2Rec");
        name(clipBlk.get(), "clipBlkRec");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            name(entries[i]->MapObj, "obj" + n);
            name(entries[i]->LastMapObj, "lastObj" + n);
            nameElement(entries[i]->MapObj->getHierElements().front().get(), "gain" + n);
        }
        nameElement(ctx->hierElement.get(), "obs");
        nameElement(blk1->hierElement.get(), "port1");
        nameElement(blk2->hierElement.get(), "port2");
        name(clipBlk->hierElement.get(), "defaultElem");
        name(ctx->hierElement->getBlockNodes().front().get(), "topNode");
        name(blk1->hierElement->getBlockNodes().front().get(), "ctxModelNode");
    }
    void TearDown() override {
        entries.clear();
        ctx.reset();
        blk1.reset();
        blk2.reset();
        clipBlk.reset();
        DebugDumpsTest::TearDown();
    }

    // A block element and the node of its block (the last of its path).
    void nameElement(const HierElement* e, const std::string& n) {
        name(e, n + "Elem");
        name(e->getBlockNodes().back().get(), n + "Node");
    }
    // Entry IDs shown as E1, E2 ... (the counter runs on through the process), pointers named, rows sorted.
    std::string normalised(const std::string& text) const {
        std::map<std::string, std::string> ids;
        for (std::size_t i = 0; i < entries.size(); ++i)
            ids[std::to_string(entries[i]->EntryID)] = "E" + std::to_string(i + 1);
        const std::string out = namePointers(nameEntryIDs(text, ids), names);
        return sortRowsOfEachTable(out);
    }

    std::shared_ptr<MappingContext> ctx;
    std::shared_ptr<MappingBlock> blk1, blk2, clipBlk;
    std::vector<const BlkMapEntry*> entries;
    VQBlock* gain1Blk = nullptr;
    VQBlock* gain2Blk = nullptr;
};

// Pointer texts are 14 characters here ("0x" and twelve digits), so every pointer column is 17 wide.
const char* const kSmallRegistryDump = R"(
Registry:
Captured ZQKBlkMap entries:
MapCtx           MapCtxStr   MapBlk           MapBlkStr    MapObj           MapObjStr    MapObjID   LastMapObj       LastMapObjStr   LastMapObjID   EntryID   
ctxRec           top:1       blk1Rec          ctxModel:1   obj1             BLK|top:2    E1         lastObj1         BLK|top:2       E1             E1        
ctxRec           top:1       blk2Rec          ctxModel:2   obj2             BLK|top:3    E2         lastObj2         BLK|top:3       E2             E2        

Captured MappingContextPool entries (clipboard graph = clipGraph     ):
MapCtx           CtxVQBlk         CtxType   MapCtxStr   RootBD           RootGraph        MdlName   CtxMdlName   Deleted   WeakPtrCache     
ctxRec           obsBlk           OBSREF    top:1       topBD            topGraph         top       ctxModel     0         ctxRec           

Captured MappingBlockPool entries (clipboard graph = clipGraph     ):
MapBlk           MapVQBlk         BlkType   MapBlkStr    RootBD           RootGraph        MdlName    Deleted   Saved   WeakPtrCache     
blk1Rec          port1Blk         OBSPORT   ctxModel:1   ctxModelBD       ctxModelGraph    ctxModel   0         0       blk1Rec          
blk2Rec          port2Blk         OBSPORT   ctxModel:2   ctxModelBD       ctxModelGraph    ctxModel   0         1       blk2Rec          
clipBlkRec       clipPortBlk      OBSPORT                0                clipGraph                   0         0       clipBlkRec       

Captured HierElementPool entries:
HierElem         HierElemStr      nBlockNodes   WeakPtrCache     MapObjs           
defaultElem      UNK|             0             defaultElem                        
gain1Elem        BLK|top:2        2             gain1Elem        obj1              
gain2Elem        BLK|top:3        2             gain2Elem        obj2              
obsElem          BLK|top:1        2             obsElem                            
port1Elem        BLK|ctxModel:1   2             port1Elem                          
port2Elem        BLK|ctxModel:2   2             port2Elem                          

Captured BlockNodePool entries:
BlockNode        BlockNodeStr   VQObj            Deleted   WeakPtrCache     HierElems                                       
ctxModelNode     ctxModel       ctxModelBD       0         ctxModelNode     port1Elem port2Elem                             
gain1Node        top:2          gain1Blk         0         gain1Node        gain1Elem                                       
gain2Node        top:3          gain2Blk         0         gain2Node        gain2Elem                                       
obsNode          top:1          obsBlk           0         obsNode          obsElem                                         
port1Node        ctxModel:1     port1Blk         0         port1Node        port1Elem                                       
port2Node        ctxModel:2     port2Blk         0         port2Node        port2Elem                                       
topNode          top            topBD            0         topNode          gain1Elem gain2Elem obsElem                     

Captured BlkCloneMap entries:
SrcBlk           SrcBlkQID    DstBlk           DstBlkQID   
port1Blk         ctxModel:1   clipPortBlk      :1          

)";

TEST_F(SmallRegistryDumpTest, PrintsTheTitleAndSixTables) {
    StreamCapture capture;
    manager()->debugPrintMaps("Registry:");
    if (pointerTextsAreShortened()) GTEST_SKIP() << kShortenedPointers;
    for (const auto& [text, n] : names)
        ASSERT_EQ(text.size(), 14u) << n << " prints as " << text
                                    << ": the golden text is laid out for pointer texts of 14 characters";
    EXPECT_EQ(normalised(capture.out()), kSmallRegistryDump);
    EXPECT_EQ(capture.err(), "");
}

// The dump only reads: a second one prints the same, and the registry is as it was.
TEST_F(SmallRegistryDumpTest, ADumpChangesNothingItPrints) {
    std::string first, second;
    {
        StreamCapture capture;
        impl()->printDebugMapsDefault();
        first = capture.out();
    }
    {
        StreamCapture capture;
        impl()->printDebugMapsDefault();
        second = capture.out();
    }
    EXPECT_EQ(first.rfind("\nPrinting debug maps:\nCaptured ZQKBlkMap entries:\n", 0), 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(impl()->entryTable.size(), 2u);
    EXPECT_EQ(impl()->blkCloneMap.size(), 1u);
}

TEST_F(DebugDumpsTest, ColumnsAreTheLongestCellPlusThreeAndATableEndsWithAnEmptyLine) {
    StreamCapture capture;
    std::cout.setf(std::ios::left, std::ios::adjustfield);
    debugPrintTable("Title:", {{"Deleted", "Id", "List"}, {"0", "12345", "a b "}, {"1", "7", ""}});
    debugPrintTable("Empty:", {{"Deleted", "Id"}});
    EXPECT_EQ(capture.out(),
              "Title:\n"
              "Deleted   Id      List   \n"
              "0         12345   a b    \n"
              "1         7              \n"
              "\n"
              "Empty:\n"
              "Deleted   Id   \n"
              "\n");
}

TEST_F(DebugDumpsTest, CellTexts) {
    const VQBlock* noBlock = nullptr;
    const MappingContext* noContext = nullptr;
    int someObject = 0;
    const VQBlock* block = reinterpret_cast<const VQBlock*>(&someObject);
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"null pointer", toStr(noBlock), "0"},
        {"null record", toStr(noContext), "0"},
        {"pointer as the stream writes it", toStr(block), addressText(&someObject)},
        {"true", toStr(true), "1"},
        {"false", toStr(false), "0"},
        {"unsigned", toStr(4294967295u), "4294967295"},
        {"8-bit string", toStr(std::string("BLK|top:1")), "BLK|top:1"},
        {"host string", toStr(vqsvStringFrom8("ctxModel")), "ctxModel"},
        {"empty host string", toStr(vqsvString()), ""},
        {"host string without an 8-bit form", toStr(vqsvString(u"\u4e2d")), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
    EXPECT_EQ(toStr(block).rfind("0x", 0), 0u);
}

TEST_F(DebugDumpsTest, AnEmptyTitleGivesTwoEndsOfLineBeforeTheFirstTable) {
    StreamCapture capture;
    manager()->debugPrintMaps("");
    EXPECT_EQ(capture.out().rfind("\n\nCaptured ZQKBlkMap entries:\n", 0), 0u);
    // Every table of an empty registry is its title, its header row and an empty line.
    EXPECT_NE(capture.out().find("Captured HierElementPool entries:\n"
                                 "HierElem   HierElemStr   nBlockNodes   WeakPtrCache   MapObjs   \n\n"),
              std::string::npos);
}

TEST_F(DebugDumpsTest, StandardOutputStaysLeftAdjustedAfterADump) {
    StreamCapture capture;
    std::cout.setf(std::ios::right, std::ios::adjustfield);
    manager()->debugPrintMaps("x");
    const std::size_t dumped = capture.out().size();
    std::cout.width(5);
    std::cout << 42;
    EXPECT_EQ(capture.out().substr(dumped), "42   ");
}

TEST_F(DebugDumpsTest, AnUnforcedDumpPrintsOnlyWhileEnabled) {
    StreamCapture capture;
    std::cout.setf(std::ios::right, std::ios::adjustfield);
    const std::ios_base::fmtflags before = std::cout.flags();
    impl()->printDebugMaps("x", false);
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(std::cout.flags(), before);

    impl()->debugPrintEnabled = true;
    impl()->printDebugMaps("x", false);
    impl()->debugPrintEnabled = false;
    EXPECT_EQ(capture.out().rfind("\nx\nCaptured ZQKBlkMap entries:\n", 0), 0u);
}

TEST_F(DebugDumpsTest, RecordsWithoutATagPrintUnknownTypes) {
    sib->factoryAnswersNull = true;
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& obs = addObserverRef(top.getRootGraph(), "obs", "ctxModel");
    VQBlock& port = addObserverPort(top.getRootGraph(), "p");
    auto ctx = impl()->mappingContextPool.createMappingContext(&obs, MappingContextObserver);
    auto blk = impl()->mappingBlockPool.createMappingBlock(&port, MappingBlockObserverPort);
    ASSERT_EQ(ctx->tag, nullptr);
    ASSERT_EQ(blk->tag, nullptr);
    name(ctx.get(), "ctxRec");
    name(blk.get(), "blkRec");
    name(&obs, "obsBlk");
    name(&port, "portBlk");
    name(&top, "topBD");
    name(top.getRootGraph(), "topGraph");

    StreamCapture capture;
    impl()->printDebugMaps("x", true);
    if (pointerTextsAreShortened()) GTEST_SKIP() << kShortenedPointers;
    const std::string out = namePointers(capture.out(), names);
    // Without a tag the context names no context model either.
    EXPECT_NE(
        out.find(
            "\nctxRec           obsBlk           UNKNOWN   top:1       topBD            topGraph         "
            "top" +
            std::string(20, ' ') + "0         ctxRec           \n"),
        std::string::npos)
        << out;
    EXPECT_NE(
        out.find(
            "\nblkRec           portBlk          UNKNOWN   top:2       topBD            topGraph         "
            "top       0         0       blkRec           \n"),
        std::string::npos)
        << out;
}

// An element string that fails while the element pool table is built: the tables printed before
// stay, the rest is skipped, the error goes to standard error and the caller sees no exception.
TEST_F(SmallRegistryDumpTest, AFailingTableEndsTheDumpWithTheErrorText) {
    std::shared_ptr<HierElement> broken = manager()->getOrCreateHierElement<ThrowingElement>("THROWING|");
    ThrowingElement::throwNow = true;
    StreamCapture capture;
    EXPECT_NO_THROW(manager()->debugPrintMaps("Registry:"));
    EXPECT_EQ(capture.err(), "\n\nError occurred during debugPrintMap!\n\n");
    EXPECT_EQ(std::cout.flags() & std::ios::adjustfield, std::ios::left);
    if (pointerTextsAreShortened()) GTEST_SKIP() << kShortenedPointers;
    const std::string golden = kSmallRegistryDump;
    EXPECT_EQ(normalised(capture.out()), golden.substr(0, golden.find("Captured HierElementPool")));
}

// A record that has gone, an object or a slot that is empty, a copy without a source, a self
// pointer never set: each prints "0" where its pointer would be and nothing where its texts would
// be, instead of being read.
TEST_F(SmallRegistryDumpTest, MissingRecordsAndEmptySlotsPrintZero) {
    auto* object = new ObjectWithAnEmptySlot(entries[0]->MapObj->getHierElements().front());
    BlkMapEntry orphan(std::weak_ptr<MappingContext>(), blk2, object, nullptr);
    entries.push_back(impl()->entryTable.insertEntry(&orphan));
    name(object, "holeyObj");
    impl()->blockCloned(nullptr, gain2Blk);
    vqGraph* clip = vqGraph::getClipboardGraph();
    VQBlock& stray = addObserverPort(clip, "p3");
    auto selfless = std::make_shared<MappingBlock>(clip, &stray, MappingBlockObserverPort);
    impl()->mappingBlockPool.insertMappingBlock(selfless);
    name(selfless.get(), "selflessRec");
    name(&stray, "strayBlk");

    StreamCapture capture;
    manager()->debugPrintMaps("Registry:");
    if (pointerTextsAreShortened()) GTEST_SKIP() << kShortenedPointers;
    const std::string out = normalised(capture.out());
    // Blank where the context's block node string and the snapshot's elements and ID would be.
    const std::string row = "\n0" + std::string(16 + 12, ' ') +
                            "blk2Rec          ctxModel:2   holeyObj         0 BLK|top:2    E3         0" +
                            std::string(16 + 16 + 15, ' ') + "E3        \n";
    EXPECT_NE(out.find(row), std::string::npos) << out;
    EXPECT_NE(out.find("\n0" + std::string(16 + 13, ' ') + "gain2Blk         top:3       \n"),
              std::string::npos)
        << out;
    // A record whose self pointer was never set.
    EXPECT_NE(out.find("\nselflessRec      strayBlk         OBSPORT                0                clipGraph"
                       "                   0         0       0                \n"),
              std::string::npos)
        << out;
}

// A pair of the clone map lives no longer than the record of either block it names, and the
// helper drops a block's pairs whichever side it is on.
TEST_F(SmallRegistryDumpTest, ARecordThatDiesTakesTheClonePairsOfItsBlock) {
    vqGraph* clip = vqGraph::getClipboardGraph();
    VQBlock& obsCopy = addObserverRef(clip, "obs", "ctxModel");
    VQBlock* gain1 = gain1Blk;
    VQBlock* gain2 = gain2Blk;
    impl()->blockCloned(ctx->ctxVQBlk, &obsCopy);
    impl()->blockCloned(gain1, gain2);
    VQBlock* clipPort = clipBlk->mapVQBlk;
    const BlkCloneMap unrelated{{gain2, gain1}};

    MappingBlock* source = blk1.get();
    blk1.reset();
    entries.clear();
    ASSERT_TRUE(impl()->mappingBlockPool.erase(source));
    EXPECT_EQ(impl()->blkCloneMap, (BlkCloneMap{{&obsCopy, ctx->ctxVQBlk}, {gain2, gain1}}));
    EXPECT_EQ(impl()->blkCloneMap.count(clipPort), 0u);

    MappingContext* context = ctx.get();
    ctx.reset();
    ASSERT_TRUE(impl()->mappingContextPool.erase(context));
    EXPECT_EQ(impl()->blkCloneMap, unrelated);

    impl()->forgetClonesOf(nullptr);
    EXPECT_EQ(impl()->blkCloneMap, unrelated);
    impl()->blockCloned(gain2, &obsCopy);
    impl()->forgetClonesOf(gain2);
    EXPECT_TRUE(impl()->blkCloneMap.empty());
}

// The clipboard is cleared: its record goes, then its block is destroyed. The next dump must not
// read that block for the clone-map table.
TEST_F(SmallRegistryDumpTest, TheCloneMapTableNeverReadsADestroyedBlock) {
    VQBlock* clipPort = clipBlk->mapVQBlk;
    MappingBlock* record = clipBlk.get();
    clipBlk.reset();
    ASSERT_TRUE(impl()->mappingBlockPool.erase(record));
    vqGraph::getClipboardGraph()->removeBlock(clipPort).reset();

    StreamCapture capture;
    manager()->debugPrintMaps("Registry:");
    EXPECT_NE(
        capture.out().find("Captured BlkCloneMap entries:\nSrcBlk   SrcBlkQID   DstBlk   DstBlkQID   \n\n"),
        std::string::npos);
    EXPECT_EQ(capture.err(), "");
}

}  // namespace
}  // namespace zqk::blkmap::test
