#include "vq/block_types.hpp"

#include <unordered_map>
#include <utility>

#include "vq/loader.hpp"

namespace vqhost {

namespace {
struct InstalledType {
    int typeCode;
    VQBlock* (*make)();
};

// Keyed by the interned name: equal texts share one representation.
std::unordered_map<const std::u16string*, InstalledType>& installed() {
    static auto* m = new std::unordered_map<const std::u16string*, InstalledType>();
    return *m;
}
}  // namespace

bool installBlockLibrary(const std::string& fileName) {
    int status = 0;
    void* library = kqLoadLibrary(fileName.c_str(), &status);
    if (!library) return false;
    const auto* table = static_cast<const BlockTypeEntry*>(kqFindSymbolInLibrary(library, kBlockTypesSymbol));
    if (!table) return false;
    for (const BlockTypeEntry* e = table; e->typeName; ++e)
        if (e->make) installed()[vqsvStringFrom8(e->typeName).rep()] = {e->typeCode, e->make};
    return true;
}

void withdrawBlockLibraries() { installed().clear(); }

std::unique_ptr<VQBlock> makeBlock(int typeCode, const vqsvString& typeName) {
    auto it = installed().find(typeName.rep());
    if (it != installed().end() && it->second.typeCode == typeCode)
        return std::unique_ptr<VQBlock>(it->second.make());
    auto b = std::make_unique<VQBlock>(static_cast<InternalBlockTypeEnum>(typeCode), nullptr);
    b->setBlockTypeName(typeName);
    return b;
}

}  // namespace vqhost
