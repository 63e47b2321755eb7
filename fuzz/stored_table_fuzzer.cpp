// The stored mapping table of a context block as the sibling stand-in reads it, over arbitrary host
// arrays in the block's user data. The three lists come out of equal length, no longer than the
// table has elements; every mapping block is a pooled element of the context model (or the default
// element), of a known mapping-block type, with a mappable object registered with the pooled
// elements it holds. Reading leaves the table as it is and reads the same twice; the rows read,
// stored and read again, give the same rows. Nothing outlives the input.
//
// Input: the context block's context-model name up to the first newline, then arrays in the text
// form of array_text.hpp; the first is the stored table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "array_text.hpp"
#include "core/core_tags.hpp"
#include "fuzz_support.hpp"
#include "vq/array.hpp"
#include "vq/builder.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"

namespace {

using namespace zqk::blkmap;
using fuzz::printable;
using ElementPtr = std::shared_ptr<HierElement>;

const char* const kDesignModel = "top";

struct Rows {
    std::vector<ElementPtr> elements;
    std::vector<MappingBlockType> types;
    std::vector<std::unique_ptr<MappableObject>> objects;
};

// The design model with its observer reference, and the context tag of the sibling stand-in, made
// once for the whole run: they hold no element.
struct Setting {
    Setting() {
        VQRootBD& top = vqhost::newModel(kDesignModel);
        block = &vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "obs");
        tag.reset(BlkMapManager::getInstance()->createMapCtxTag(MappingContextObserver));
        FUZZ_CHECK(tag, "the sibling stand-in was not loaded from beside the plug-in");
    }
    VQBlock* block = nullptr;
    std::unique_ptr<MapCtxTag> tag;
};

Setting& setting() {
    static Setting* s = new Setting();  // kept to the end of the run, as the host keeps its models
    return *s;
}

Rows load(const std::string& shown) {
    Rows rows;
    std::vector<MappableObject*> objects;
    setting().tag->loadMappingTable(setting().block, rows.elements, rows.types, objects);
    for (MappableObject* o : objects) rows.objects.emplace_back(o);
    FUZZ_CHECK(rows.elements.size() == rows.types.size() && rows.types.size() == rows.objects.size(),
               shown + ": lists of unequal length");
    return rows;
}

// Whether the element belongs to the model: the model itself or a path inside it.
bool inModel(const ElementPtr& e, const std::string& mdlName) {
    if (e == HierElement::getDefaultHierElement()) return true;
    const std::string& bns = e->getBlockNodeStr();
    return bns == mdlName || bns.compare(0, mdlName.size() + 1, mdlName + ":") == 0;
}

void checkRows(const Rows& rows, const std::string& ctxMdl, const std::string& shown) {
    for (std::size_t i = 0; i < rows.elements.size(); ++i) {
        const ElementPtr& e = rows.elements[i];
        FUZZ_CHECK(e && e->getSPtrFromSelf() == e, shown + ": a mapping block that is not a pooled element");
        FUZZ_CHECK(ctxMdl.empty() || inModel(e, ctxMdl), shown + ": mapping block \"" +
                                                             printable(e->getHierElementStr()) +
                                                             "\" outside the context model");
        FUZZ_CHECK(
            rows.types[i] >= MappingBlockObserverPort && rows.types[i] <= MappingBlockInjectorSubsystem,
            shown + ": mapping-block type " + std::to_string(rows.types[i]));
        const MappableObject* obj = rows.objects[i].get();
        FUZZ_CHECK(obj, shown + ": a row without an object");
        for (const ElementPtr& oe : obj->getHierElements()) {
            FUZZ_CHECK(oe && oe->getSPtrFromSelf() == oe,
                       shown + ": an object holds an element that is not pooled");
            FUZZ_CHECK(oe->getMapObjCache().count(const_cast<MappableObject*>(obj)) == 1,
                       shown + ": an object is not registered with its element");
            FUZZ_CHECK(inModel(oe, kDesignModel), shown + ": object element \"" +
                                                      printable(oe->getHierElementStr()) +
                                                      "\" outside the design model");
        }
    }
}

bool sameRows(const Rows& a, const Rows& b) {
    if (a.elements != b.elements || a.types != b.types || a.objects.size() != b.objects.size()) return false;
    for (std::size_t i = 0; i < a.objects.size(); ++i) {
        if (a.objects[i]->getObjectType() != b.objects[i]->getObjectType() ||
            a.objects[i]->getHierElements() != b.objects[i]->getHierElements())
            return false;
    }
    return true;
}

// Stripping takes out the text up to the first ":", and reading puts the context model's name back
// in front: a round trip restores the rows only under a name that is not empty and holds no ":",
// and only texts that a char array keeps.
bool storable(const Rows& rows, const std::string& ctxMdl) {
    if (ctxMdl.empty() || ctxMdl.find(':') != std::string::npos) return false;
    auto keeps = [](const ElementPtr& e) {
        return fuzz::survivesCharArray(e->getBlockNodeStr()) &&
               fuzz::survivesCharArray(e->getHierElementSpecStr());
    };
    for (std::size_t i = 0; i < rows.elements.size(); ++i) {
        if (!keeps(rows.elements[i])) return false;
        for (const ElementPtr& oe : rows.objects[i]->getHierElements()) {
            if (!keeps(oe)) return false;
        }
    }
    return true;
}

void store(const Rows& rows) {
    std::vector<const ElementPtr*> elements;
    std::vector<MappableObject*> objects;
    for (std::size_t i = 0; i < rows.elements.size(); ++i) {
        elements.push_back(&rows.elements[i]);
        objects.push_back(rows.objects[i].get());
    }
    setting().tag->storeMappingTable(setting().block, elements, rows.types, objects);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setting& s = setting();
    const fuzz::ArrayCountGuard arrays;
    const std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    // The tag reads the name from the block's parameter, where the host keeps it as UTF-16.
    const std::string ctxMdl = fuzz::asHostKeepsIt(parts[0]);
    const std::string shown =
        "context model \"" + printable(parts[0]) + "\", table \"" + printable(parts[1]) + "\"";
    vqhost::setParam(*s.block, core::kObserverModelNamePrm, parts[0]);
    {
        fuzz::ArrayText text(parts[1]);
        s.block->setUserData(core::kMappingTableKey, text.next().release());
        const wqArray_tag* table = s.block->getUserData(core::kMappingTableKey);
        const long arraysWithTable = vqhost::liveArrayCount();

        const Rows rows = load(shown);
        const std::size_t tableElements = wqIsStruct(table) ? wqGetM(table) * wqGetN(table) : 0;
        FUZZ_CHECK(rows.elements.size() <= tableElements, shown + ": more rows than the table holds");
        checkRows(rows, ctxMdl, shown);
        FUZZ_CHECK(sameRows(load(shown), rows), shown + ": a second read gives other rows");
        FUZZ_CHECK(s.block->getUserData(core::kMappingTableKey) == table &&
                       vqhost::liveArrayCount() == arraysWithTable,
                   shown + ": reading changed the table");

        if (storable(rows, ctxMdl)) {
            store(rows);
            FUZZ_CHECK(sameRows(load(shown), rows), shown + ": the rows stored and read again differ");
        }
        s.block->setUserData(core::kMappingTableKey, nullptr);
    }
    fuzz::checkPoolsEmpty();
    return 0;
}
