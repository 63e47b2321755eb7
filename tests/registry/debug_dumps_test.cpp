// The cells and the printer of the debug tables: the text of each kind of
// value, and the column layout of a table.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "registry/debug_cell_text.hpp"
#include "registry/debug_print_table.hpp"
#include "registry_fixture.hpp"

namespace zqk::blkmap::test {
namespace {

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

class DebugDumpsTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        savedFlags = std::cout.flags();
    }
    void TearDown() override {
        std::cout.flags(savedFlags);
        RegistryTest::TearDown();
    }

    std::ios_base::fmtflags savedFlags;
};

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

}  // namespace
}  // namespace zqk::blkmap::test
