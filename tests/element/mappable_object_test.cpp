// Mappable objects: their element lists, copies, registration in the elements'
// map-object caches, and loading from element host arrays.
#include "zqk/blkmap/mappable_object.hpp"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "element/stored_table.hpp"
#include "registry/blkmap_manager_impl.hpp"
#include "vq/array.hpp"
#include "vq/builder.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/element_array_form.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"

namespace zqk::blkmap {
namespace {

using test::storedElementTable;

using ElementPtr = std::shared_ptr<HierElement>;
constexpr MappableObjType kType = static_cast<MappableObjType>(3);

HierElementPool& elementPool() { return BlkMapManager::getInstance()->getImpl()->hierElementPool; }

std::set<std::string> pooledStrings() {
    std::set<std::string> out;
    for (HierElement* e : elementPool().all()) out.insert(e->getHierElementStr());
    return out;
}

class MappableObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        arraysAtStart_ = vqhost::liveArrayCount();
    }
    void TearDown() override {
        EXPECT_EQ(vqhost::liveArrayCount(), arraysAtStart_);
        EXPECT_TRUE(BlkMapManager::getInstance()->isBlockNodeMapEmpty());
        EXPECT_TRUE(elementPool().empty());
        vqhost::resetHost();
    }

    long arraysAtStart_ = 0;
};

bool lists(const ElementPtr& e, const MappableObject* obj) {
    return e->getMapObjCache().count(const_cast<MappableObject*>(obj)) != 0;
}

// ---------------------------------------------------------------------------
// Lists and copies

TEST_F(MappableObjectTest, ConstructorsHoldTheirElementsAndRegisterNowhere) {
    ElementPtr a = HierBlock::getOrCreateHierBlock("top:5");
    ElementPtr b = HierOutport::getOrCreateHierOutport("top:5", 1);

    MappableObject none(kType);
    EXPECT_EQ(none.getObjectType(), kType);
    EXPECT_EQ(none.getMapObjID(), 0u);
    EXPECT_EQ(none.getNumHierElements(), 0u);

    MappableObject one(kType, a);
    MappableObject two(kType, std::vector<ElementPtr>{a, b});
    EXPECT_EQ(one.getHierElements(), std::vector<ElementPtr>{a});
    EXPECT_EQ(two.getHierElements(), (std::vector<ElementPtr>{a, b}));
    EXPECT_EQ(two.getNumHierElements(), 2u);
    EXPECT_EQ(two.getHierElement(1), b);
    EXPECT_TRUE(a->getMapObjCache().empty());
    EXPECT_TRUE(b->getMapObjCache().empty());

    HierElementObject deflt(kType);
    ASSERT_EQ(deflt.getNumHierElements(), 1u);
    EXPECT_EQ(deflt.getHierElement(), HierElement::getOrCreateHierElement());
    EXPECT_EQ(deflt.getHierElement()->getHierElementStr(), "UNK|");
    EXPECT_FALSE(lists(deflt.getHierElement(), &deflt));
}

TEST_F(MappableObjectTest, AnObjectNeverHoldsAnEmptySlot) {
    ElementPtr a = HierBlock::getOrCreateHierBlock("top:5");
    EXPECT_THROW(MappableObject(kType, ElementPtr()), std::invalid_argument);
    EXPECT_THROW(MappableObject(kType, std::vector<ElementPtr>{a, nullptr}), std::invalid_argument);
    EXPECT_THROW(HierElementObject(kType, ElementPtr()), std::invalid_argument);

    MappableObject obj(kType, a);
    EXPECT_THROW(obj.setHierElement(0, nullptr), std::invalid_argument);
    EXPECT_EQ(obj.getHierElement(0), a);
    EXPECT_THROW(obj.setHierElement(1, a), std::out_of_range);
    EXPECT_THROW(obj.getHierElement(1), std::out_of_range);
}

TEST_F(MappableObjectTest, ClonesKeepIDTypeAndElementsAndRegisterUnlessDetached) {
    ElementPtr a = HierBlock::getOrCreateHierBlock("top:5");
    ElementPtr b = HierQFData::getOrCreateHierQFData("top:5", "17");
    const std::vector<std::function<std::unique_ptr<MappableObject>()>> sources = {
        [&] {
            return std::make_unique<MappableObject>(kType, std::vector<ElementPtr>{a, b});
        },
        [&] { return std::make_unique<HierElementObject>(kType, a); },
        // The default element too: it is pooled like any other and its cache lists the clone.
        [] { return std::make_unique<HierElementObject>(kType); },
    };
    for (const auto& make : sources) {
        std::unique_ptr<MappableObject> source = make();
        source->setMapObjID(7);
        std::unique_ptr<MappableObject> registered(source->clone(false));
        std::unique_ptr<MappableObject> detached(source->clone(true));
        for (const MappableObject* copy : {registered.get(), detached.get()}) {
            EXPECT_EQ(typeid(*copy), typeid(*source));
            EXPECT_EQ(copy->getMapObjID(), 7u);
            EXPECT_EQ(copy->getObjectType(), kType);
            EXPECT_EQ(copy->getHierElements(), source->getHierElements());
        }
        for (const ElementPtr& e : source->getHierElements()) {
            EXPECT_EQ(e->getMapObjCache(), std::set<MappableObject*>{registered.get()});
        }
        registered.reset();
        for (const ElementPtr& e : source->getHierElements()) EXPECT_TRUE(e->getMapObjCache().empty());
    }
}

TEST_F(MappableObjectTest, SetHierElementLeavesTheRegistrationToTheCaller) {
    ElementPtr a = HierBlock::getOrCreateHierBlock("top:5");
    ElementPtr b = HierBlock::getOrCreateHierBlock("top:8");
    HierElementObject source(kType, a);
    std::unique_ptr<HierElementObject> obj(source.clone(false));
    obj->setHierElement(0, b);
    EXPECT_EQ(obj->getHierElement(), b);
    EXPECT_TRUE(lists(a, obj.get()));
    EXPECT_FALSE(lists(b, obj.get()));
    // The caller moves it, as the rename walk does.
    a->removeMapObjCache(obj.get());
    b->insertMapObjCache(obj.get());
    obj.reset();
    EXPECT_TRUE(a->getMapObjCache().empty());
    EXPECT_TRUE(b->getMapObjCache().empty());
}

TEST_F(MappableObjectTest, ThePlainObjectHasNoHostArrayForm) {
    ElementPtr a = HierBlock::getOrCreateHierBlock("top:5");
    MappableObject obj(kType, a);
    EXPECT_EQ(obj.constructWqArray(false), nullptr);
    auto t = storedElementTable({{"Block", "top:8", ""}});
    obj.loadFromWqArray(t.get());
    obj.loadFromWqArrayRawBlockNodeStr(t.get(), "top");
    EXPECT_EQ(obj.getHierElements(), std::vector<ElementPtr>{a});
    EXPECT_TRUE(a->getMapObjCache().empty());
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(MappableObjectTest, LoadingRegistersWithExactlyTheNewElements) {
    ElementPtr old = HierBlock::getOrCreateHierBlock("top:5");
    HierElementObject source(kType, old);
    for (bool registeredBefore : {true, false}) {
        SCOPED_TRACE(registeredBefore);
        std::unique_ptr<HierElementObject> obj(source.clone(!registeredBefore));
        EXPECT_EQ(lists(old, obj.get()), registeredBefore);

        auto t = storedElementTable(
            {{"Block", "top:5:9", ""}, {"Outport", "top:5:9", "|2"}, {"Block", "top:5:9", ""}});
        obj->loadFromWqArray(t.get());
        ASSERT_EQ(obj->getNumHierElements(), 3u);
        ElementPtr block = HierBlock::getOrCreateHierBlock("top:5:9");
        ElementPtr port = HierOutport::getOrCreateHierOutport("top:5:9", 1);
        EXPECT_EQ(obj->getHierElements(), (std::vector<ElementPtr>{block, port, block}));
        EXPECT_FALSE(lists(old, obj.get()));
        EXPECT_TRUE(lists(block, obj.get()));
        EXPECT_TRUE(lists(port, obj.get()));

        auto stripped = storedElementTable({{"Model", "", ""}, {"Block", "5", ""}});
        obj->loadFromWqArrayRawBlockNodeStr(stripped.get(), "top");
        ElementPtr model = HierModel::getOrCreateHierModel("top");
        ElementPtr five = HierBlock::getOrCreateHierBlock("top:5");
        EXPECT_EQ(obj->getHierElements(), (std::vector<ElementPtr>{model, five}));
        EXPECT_TRUE(block->getMapObjCache().empty());
        EXPECT_TRUE(port->getMapObjCache().empty());
        EXPECT_TRUE(lists(model, obj.get()));
        EXPECT_TRUE(lists(five, obj.get()));
        obj.reset();
        EXPECT_TRUE(model->getMapObjCache().empty());
        EXPECT_TRUE(five->getMapObjCache().empty());
    }
}

TEST_F(MappableObjectTest, AnArrayWithoutRowsLeavesAnEmptyList) {
    HierElementObject obj(kType);
    auto t = storedElementTable({});
    obj.loadFromWqArray(t.get());
    EXPECT_EQ(obj.getNumHierElements(), 0u);
    EXPECT_EQ(obj.getHierElement(), nullptr);
    auto back = matrix::unique_array(obj.constructWqArray(false));
    EXPECT_EQ(wqGetM(back.get()), 0u);
    EXPECT_EQ(wqGetN(back.get()), 1u);
}

template <class E>
std::function<void(const std::function<void()>&)> throwsA() {
    return [](const std::function<void()>& f) { EXPECT_THROW(f(), E); };
}

TEST_F(MappableObjectTest, ARefusedTableLeavesListRegistrationsAndPoolsAsTheyWere) {
    struct BadTable {
        const char* label;
        std::vector<std::vector<const char*>> rows;
        std::function<void(const std::function<void()>&)> expectThrow;
    };
    const std::vector<BadTable> cases = {
        // A mapping has no empty slot, so rows that name no element refuse the whole table.
        {"event row", {{"Block", "top:1", ""}, {"Event", "top:1", "|3"}}, throwsA<std::invalid_argument>()},
        {"message row", {{"Message", "top:1", ""}, {"Block", "top:1", ""}}, throwsA<std::invalid_argument>()},
        {"non-numeric port",
         {{"Block", "top:1", ""}, {"Outport", "top:1", "|x"}},
         throwsA<boost::bad_lexical_cast>()},
        {"empty port number", {{"Outport", "top:1", "|"}}, throwsA<boost::bad_lexical_cast>()},
        {"empty outport spec",
         {{"Block", "top:1", ""}, {"Outport", "top:1", ""}},
         throwsA<std::out_of_range>()},
        {"empty state spec", {{"QFState", "top:1", ""}}, throwsA<std::out_of_range>()},
        {"empty data spec", {{"QFData", "top:1", ""}}, throwsA<std::out_of_range>()},
        {"state spec without cqid", {{"QFState", "top:1", "|Leaf"}}, throwsA<std::invalid_argument>()},
        {"block node string not text",
         {{"Block", "top:1", ""}, {"Block", nullptr, ""}},
         throwsA<std::logic_error>()},
        {"spec not text", {{"Outport", "top:1", nullptr}}, throwsA<std::logic_error>()},
        {"type not text", {{nullptr, "top:1", ""}}, throwsA<std::logic_error>()},
    };
    ElementPtr held = HierOutport::getOrCreateHierOutport("top:5", 0);
    HierElementObject source(kType, held);
    std::unique_ptr<HierElementObject> obj(source.clone(false));
    const std::set<std::string> before = pooledStrings();
    for (const BadTable& c : cases) {
        SCOPED_TRACE(c.label);
        auto t = storedElementTable(c.rows);
        c.expectThrow([&] { obj->loadFromWqArray(t.get()); });
        c.expectThrow([&] { obj->loadFromWqArrayRawBlockNodeStr(t.get(), "top"); });
        EXPECT_EQ(obj->getHierElements(), std::vector<ElementPtr>{held});
        EXPECT_EQ(held->getMapObjCache(), std::set<MappableObject*>{obj.get()});
        EXPECT_EQ(pooledStrings(), before);
    }
}

TEST_F(MappableObjectTest, AnUnknownTypeNameLoadsTheDefaultElement) {
    HierElementObject obj(kType, HierBlock::getOrCreateHierBlock("top:5"));
    auto t = storedElementTable({{"Chart", "top:5", "|1"}, {"block", "top:5", ""}});
    obj.loadFromWqArray(t.get());
    ElementPtr deflt = HierElement::getOrCreateHierElement();
    EXPECT_EQ(obj.getHierElements(), (std::vector<ElementPtr>{deflt, deflt}));
    EXPECT_TRUE(lists(deflt, &obj));
}

}  // namespace
}  // namespace zqk::blkmap
