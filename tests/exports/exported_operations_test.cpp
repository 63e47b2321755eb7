// The operations that the host and the sibling library reach by symbol, read from the plug-in's
// dynamic symbol table. Both are built apart from the plug-in, so an operation that became inline,
// hidden or differently declared is gone for them even though every caller compiled with the
// headers still works. This suite does not link the plug-in: it finds the file as the host does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dynamic_symbol_table.hpp"
#include "vq/loader.hpp"
#include "vq/plugin_hooks.hpp"

namespace zqk::blkmap::test {
namespace {

// The file the host loads under the plug-in's file name, found through the host's own loader.
std::string pluginFilePath() {
    int status = 0;
    void* plugin = kqLoadLibrary(BLKMAP_PLUGIN_FILE_NAME, &status);
    if (plugin == nullptr) return {};
    void* hook = kqFindSymbolInLibrary(plugin, vqhost::pluginHookTable().front().mangledName);
    Dl_info info{};
    if (hook == nullptr || dladdr(hook, &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

// A demangled name spelt as the lists below spell it: no ABI tags, and the standard strings and
// vectors under their short names.
std::string spelt(std::string name) {
    static const std::vector<std::pair<std::regex, std::string>> rules = {
        {std::regex(R"(\[abi:[a-z0-9]+\])"), ""},
        {std::regex(R"(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >)"),
         "std::string"},
        {std::regex(R"(std::__cxx11::basic_string<char16_t, std::char_traits<char16_t>, )"
                    R"(std::allocator<char16_t> >)"),
         "std::u16string"},
        {std::regex(R"(std::vector<(.+?), std::allocator<\1 ?> >)"), "std::vector<$1>"},
    };
    for (const auto& [pattern, replacement] : rules) name = std::regex_replace(name, pattern, replacement);
    return name;
}

struct Exports {
    std::set<std::string> qualifiedNames;  // "ns::Class::op", one for all its overloads
    std::set<std::string> signatures;      // "ns::Class::op(params)", without a trailing const
    std::string error;
};

const Exports& pluginExports() {
    static const Exports exports = [] {
        Exports e;
        const std::string path = pluginFilePath();
        if (path.empty())
            return Exports{{}, {}, std::string("the host cannot load ") + BLKMAP_PLUGIN_FILE_NAME};
        const DynamicSymbolTable table = readDynamicSymbolTable(path);
        e.error = table.error;
        for (const std::string& symbol : table.exported) {
            const std::string name = spelt(symbol);
            const std::size_t open = name.find('(');
            const std::size_t close = name.rfind(')');
            if (open == std::string::npos || close == std::string::npos) {
                e.qualifiedNames.insert(name);
                continue;
            }
            e.qualifiedNames.insert(name.substr(0, open));
            e.signatures.insert(name.substr(0, close + 1));
        }
        return e;
    }();
    return exports;
}

// An operation with a parameter list names that one overload; without one, any overload will do.
std::vector<std::string> missingFrom(const Exports& exports, const std::vector<std::string>& operations) {
    std::vector<std::string> missing;
    for (const std::string& op : operations) {
        const bool overload = op.find('(') != std::string::npos;
        if (!(overload ? exports.signatures : exports.qualifiedNames).count(op)) missing.push_back(op);
    }
    return missing;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += "\n  " + n;
    return text;
}

void expectExported(const std::vector<std::string>& operations) {
    const Exports& exports = pluginExports();
    ASSERT_EQ(exports.error, "");
    const std::vector<std::string> missing = missingFrom(exports, operations);
    EXPECT_TRUE(missing.empty()) << "not in the dynamic symbol table of " << BLKMAP_PLUGIN_FILE_NAME << ":"
                                 << listed(missing);
}

// Without these the lists below could pass against a table that lists too much or too little.
TEST(ExportedOperationsTest, TheTableHoldsWhatThePluginDefinesAndNothingItOnlyImports) {
    const Exports& exports = pluginExports();
    ASSERT_EQ(exports.error, "");
    EXPECT_EQ(exports.qualifiedNames.count("zqk::blkmap::BlkMapManager::clearMaps"), 1u);
    EXPECT_EQ(exports.signatures.count("zqk::blkmap::HierElement::HierElement(std::string const&)"), 1u);
    // The plug-in calls the host's loader: an import, not one of its own.
    EXPECT_EQ(exports.qualifiedNames.count("kqLoadLibrary"), 0u);
    // A name is matched whole, and a parameter list names one overload.
    EXPECT_EQ(missingFrom(exports,
                          {"zqk::blkmap::BlkMapManager::clear", "zqk::blkmap::HierElement::HierElement(int)"})
                  .size(),
              2u);
    EXPECT_NE(readDynamicSymbolTable("/nonexistent/" BLKMAP_PLUGIN_FILE_NAME).error, "");
}

TEST(ExportedOperationsTest, TheThirtyTwoHostEventHooks) {
    const std::vector<std::string> hooks = {
        "blkmapDispatcherAddBlockEvent",
        "blkmapDispatcherDestroyBlockEvent",
        "blkmapDispatcherRemoveBlockEvent",
        "blkmapDispatcherEditBatchEvent",
        "blkmapDispatcherBreakLibraryLinkEvent",
        "blkmapDispatcherReferenceInstantiatedEvent",
        "blkmapDispatcherReferenceReinstantiatedEvent",
        "blkmapDispatcherDestroyModelEvent",
        "blkmapDispatcherPostModelLoadEvent",
        "blkmapDispatcherCloneBlockEvent",
        "blkmapDispatcherSetSignalNameEvent",
        "blkmapDispatcherSetSignalLabelEvent",
        "blkmapDispatcherBlockParamChangeEvent",
        "blkmapDispatcherBeginExecuteDropEvent",
        "blkmapDispatcherEndExecuteDropEvent",
        "blkmapDispatcherSuccessfulDropEvent",
        "blkmapDispatcherQIDSpaceUpdateEvent",
        "blkmapDispatcherClearScrapGraphEvent",
        "blkmapDispatcherBeginCopyToScrapGraphEvent",
        "blkmapDispatcherEndCopyToScrapGraphEvent",
        "blkmapDispatcherBeginPasteFromScrapGraphEvent",
        "blkmapDispatcherEndPasteFromScrapGraphEvent",
        "blkmapDispatcherSuccessfulPasteFromScrapGraphEvent",
        "blkmapDispatcherStartOfMasterCompileEvent",
        "blkmapDispatcherStartOfCompileEvent",
        "blkmapDispatcherPostUpdateReferenceEvent",
        "blkmapDispatcherEndOfModelCompileEvent",
        "blkmapDispatcherDestroyCBDEvent",
        "blkmapDispatcherStartOfLinkEvent",
        "blkmapDispatcherPreStartOfSimEvent",
        "blkmapDispatcherEndOfLinkEvent",
        "blkmapDispatcherRunTimeUpdateEvent",
    };
    ASSERT_EQ(std::set<std::string>(hooks.begin(), hooks.end()).size(), 32u);
    std::set<std::string> hostsHooks;
    for (const vqhost::PluginHookName& hook : vqhost::pluginHookTable()) hostsHooks.insert(hook.name);
    EXPECT_EQ(std::set<std::string>(hooks.begin(), hooks.end()), hostsHooks) << "the hooks the host looks up";
    expectExported(hooks);
}

TEST(ExportedOperationsTest, TheManagerFacade) {
    std::vector<std::string> operations = {
        "getInstance",
        "clearMaps",
        "clearBlkCloneMap",
        "blockCloned",
        "startCopyToScrapGraph",
        "endCopyToScrapGraph",
        "startPasteFromScrapGraph",
        "endPasteFromScrapGraph",
        "startDragAndDrop",
        "endDragAndDrop",
        "startCustomClone",
        "endCustomClone",
        "handleEditBatchEvent",
        "setMappingContextDialogNeedsRefreshFlag",
        "getMappingContextDialogNeedsRefreshFlag",
        "mappingCtxDeleted",
        "getActiveMdlNameForCtxBlk",
        "isBlockNodeMapEmpty",
        "isBlockDataBeingObserved",
        "blockQIDChanged",
        "debugPrintMaps",
        "getOrCreateDefaultHierElement",
        "getOrCreateBlockNode",
        "removeBlockNode",
        "removeHierElement",
        // The member template getOrCreateHierElement is compiled into its callers; these are the
        // halves of it that need the pool.
        "findPooledHierElement",
        "poolNewHierElement",
        "createMapBlkTag",
        "createMapCtxTag",
        "getCompRefBdNameForMdlRefBlk",
        "blockBeingAdded",
        "scrapGraphCleared",
        "blockBeingDeleted",
        "blockBeingDestroyed",
        "removeMappingBlockVQBlock",
        "removeMappingContextVQBlock",
        "removeMappingBlock",
        "removeMappingContext",
        "loadModelComplete",
        "BlockParamChanged",
        "signalNameChanged",
        "signalLabelChanged",
        "LibraryLinkBroken",
        "ReferenceBlockInstantiated",
        "ReferenceBlockReinstantiated",
        "findAndUpdateHierElementInMaps",
        "modelBeingDestroyed",
        "PreModelSave",
        "PostModelSave",
        "checkBlockDeleteAccess",
        "checkModelCloseAccess",
        "convertStandaloneMdlToContexted",
        "convertContextedMdlToStandalone",
        "switchAllInContextModelsForBD",
        "getContextsReferencingModel",
        "getContextBlksInBD",
        "getMappingBlksInBD",
        "getMappingBlksMappedToElement",
        "getMappingVQBlocksMappedToElement",
        "mappingBlkExistsForElement",
        "mappingBlkExistsForElementInCtx",
        "mappingBlkExistsForHierElement",
        "mappingBlkExistsForHierElementInCtx",
        "getCtxAndBlkPairsForHierElement",
        "getMapBlkAndObjPairsForCtxBlk",
        "getMapObjForMappingCtxAndBlk",
        "getMapObjFromMapBlkWithContext",
        "setMappableObjForCtxAndBlkPair",
    };
    for (std::string& op : operations) op = "zqk::blkmap::BlkMapManager::" + op;
    expectExported(operations);
}

TEST(ExportedOperationsTest, TheElementClasses) {
    expectExported({
        // The base class: constructors, virtual slots, operations and static operations.
        "zqk::blkmap::HierElement::HierElement()",
        "zqk::blkmap::HierElement::HierElement(std::string const&)",
        "zqk::blkmap::HierElement::HierElement(std::vector<VQBlock*> const&, VQSVQZObjectBase const*)",
        "zqk::blkmap::HierElement::HierElement(zqk::blkmap::HierElement const&)",
        "zqk::blkmap::HierElement::~HierElement",
        "zqk::blkmap::HierElement::getHierElementType",
        "zqk::blkmap::HierElement::getHierElementStr",
        "zqk::blkmap::HierElement::getHierElementSpecStr",
        "zqk::blkmap::HierElement::getHierElementStatus",
        "zqk::blkmap::HierElement::getMappedElement",
        "zqk::blkmap::HierElement::clone",
        "zqk::blkmap::HierElement::getBlockNodeStr",
        "zqk::blkmap::HierElement::initializeBlockNodes",
        "zqk::blkmap::HierElement::getSPtrFromSelf",
        "zqk::blkmap::HierElement::insertMapObjCache",
        "zqk::blkmap::HierElement::removeMapObjCache",
        "zqk::blkmap::HierElement::isBlockNodeParentOf",
        "zqk::blkmap::HierElement::getLocalModelName",
        "zqk::blkmap::HierElement::getLastNodeStr",
        "zqk::blkmap::HierElement::getLocalInnermostQIDSpaceStr",
        "zqk::blkmap::HierElement::getLocalInnermostQIDSpaceVQObj",
        "zqk::blkmap::HierElement::getNextNodeInLocalModel",
        "zqk::blkmap::HierElement::getBlockFromMdlNameAndQID",
        "zqk::blkmap::HierElement::getOutermostLoadedBlockStr",
        "zqk::blkmap::HierElement::getInnermostLoadedBlockStr",
        "zqk::blkmap::HierElement::isWithinMappableArea",
        "zqk::blkmap::HierElement::getMappedObjInternal",
        "zqk::blkmap::HierElement::getBlockNodeObj",
        "zqk::blkmap::HierElement::constructHierElementStr",
        "zqk::blkmap::HierElement::constructHierElementSpecStr",
        "zqk::blkmap::HierElement::getOrCreateHierElement",
        "zqk::blkmap::HierElement::getDefaultHierElement",
        "zqk::blkmap::HierElement::getOrCreateHierElementWithUpdatedQID",
        // Block nodes.
        "zqk::blkmap::BlockNode::BlockNode(VQSVQZObjectBase*, std::string const&, int)",
        "zqk::blkmap::BlockNode::BlockNode(VQSVQZObjectBase const*)",
        "zqk::blkmap::BlockNode::~BlockNode",
        "zqk::blkmap::makeBlockNodeFromStr",
        // The five kinds: constructors from a string, from a path and copies, and their operations.
        "zqk::blkmap::HierModel::HierModel(std::string const&)",
        "zqk::blkmap::HierModel::HierModel(std::vector<VQBlock*> const&, VQRootBD const*)",
        "zqk::blkmap::HierModel::HierModel(zqk::blkmap::HierModel const&)",
        "zqk::blkmap::HierModel::getHierElementType",
        "zqk::blkmap::HierModel::getHierElementStr",
        "zqk::blkmap::HierModel::getHierElementSpecStr",
        "zqk::blkmap::HierModel::getMappedElement",
        "zqk::blkmap::HierModel::clone",
        "zqk::blkmap::HierModel::getMappedModel",
        "zqk::blkmap::HierModel::constructHierModelSpecStr",
        "zqk::blkmap::HierModel::constructHierModelStr",
        "zqk::blkmap::HierModel::getOrCreateHierModel",
        "zqk::blkmap::HierBlock::HierBlock(std::string const&)",
        "zqk::blkmap::HierBlock::HierBlock(std::vector<VQBlock*> const&, VQBlock const*)",
        "zqk::blkmap::HierBlock::HierBlock(zqk::blkmap::HierBlock const&)",
        "zqk::blkmap::HierBlock::getHierElementType",
        "zqk::blkmap::HierBlock::getHierElementStr",
        "zqk::blkmap::HierBlock::getHierElementSpecStr",
        "zqk::blkmap::HierBlock::getMappedElement",
        "zqk::blkmap::HierBlock::clone",
        "zqk::blkmap::HierBlock::getMappedBlock",
        "zqk::blkmap::HierBlock::constructHierBlockSpecStr",
        "zqk::blkmap::HierBlock::constructHierBlockStr",
        "zqk::blkmap::HierBlock::getOrCreateHierBlock",
        "zqk::blkmap::HierOutport::HierOutport(std::string const&, int)",
        "zqk::blkmap::HierOutport::HierOutport(std::vector<VQBlock*> const&, vqPort const*)",
        "zqk::blkmap::HierOutport::HierOutport(zqk::blkmap::HierOutport const&)",
        "zqk::blkmap::HierOutport::getHierElementType",
        "zqk::blkmap::HierOutport::getHierElementStr",
        "zqk::blkmap::HierOutport::getHierElementSpecStr",
        "zqk::blkmap::HierOutport::getHierElementStatus",
        "zqk::blkmap::HierOutport::getMappedElement",
        "zqk::blkmap::HierOutport::clone",
        "zqk::blkmap::HierOutport::getMappedPort",
        "zqk::blkmap::HierOutport::getMappedPortIndex",
        "zqk::blkmap::HierOutport::constructHierOutportSpecStr",
        "zqk::blkmap::HierOutport::constructHierOutportStr",
        "zqk::blkmap::HierOutport::getOrCreateHierOutport",
        "zqk::blkmap::HierOutport::legacyGetOrCreateHierOutport",
        "zqk::blkmap::HierOutport::legacyGetOrCreateHierOutportRawBlockNodeStr",
        "zqk::blkmap::HierQFState::HierQFState(std::string const&, std::string const&, "
        "zqk::blkmap::StateActivityType)",
        "zqk::blkmap::HierQFState::HierQFState(std::vector<VQBlock*> const&, VQBlock const*, std::string "
        "const&, "
        "zqk::blkmap::StateActivityType)",
        "zqk::blkmap::HierQFState::HierQFState(zqk::blkmap::HierQFState const&)",
        "zqk::blkmap::HierQFState::getHierElementType",
        "zqk::blkmap::HierQFState::getHierElementStr",
        "zqk::blkmap::HierQFState::getHierElementSpecStr",
        "zqk::blkmap::HierQFState::getHierElementStatus",
        "zqk::blkmap::HierQFState::getMappedElement",
        "zqk::blkmap::HierQFState::clone",
        "zqk::blkmap::HierQFState::getCQID",
        "zqk::blkmap::HierQFState::getStateActType",
        "zqk::blkmap::HierQFState::constructHierQFStateSpecStr",
        "zqk::blkmap::HierQFState::constructHierQFStateStr",
        "zqk::blkmap::HierQFState::getOrCreateHierQFState",
        "zqk::blkmap::HierQFData::HierQFData(std::string const&, std::string const&)",
        "zqk::blkmap::HierQFData::HierQFData(std::vector<VQBlock*> const&, VQBlock const*, std::string "
        "const&)",
        "zqk::blkmap::HierQFData::HierQFData(zqk::blkmap::HierQFData const&)",
        "zqk::blkmap::HierQFData::getHierElementType",
        "zqk::blkmap::HierQFData::getHierElementStr",
        "zqk::blkmap::HierQFData::getHierElementSpecStr",
        "zqk::blkmap::HierQFData::getHierElementStatus",
        "zqk::blkmap::HierQFData::getMappedElement",
        "zqk::blkmap::HierQFData::clone",
        "zqk::blkmap::HierQFData::getCQID",
        "zqk::blkmap::HierQFData::constructHierQFDataSpecStr",
        "zqk::blkmap::HierQFData::constructHierQFDataStr",
        "zqk::blkmap::HierQFData::getOrCreateHierQFData",
    });
}

TEST(ExportedOperationsTest, TheMappableObjectsAndTheResolvedElements) {
    expectExported({
        "zqk::blkmap::MappableObject::MappableObject(zqk::blkmap::MappableObjType)",
        "zqk::blkmap::MappableObject::MappableObject(zqk::blkmap::MappableObjType, "
        "std::shared_ptr<zqk::blkmap::HierElement> const&)",
        "zqk::blkmap::MappableObject::MappableObject(zqk::blkmap::MappableObjType, "
        "std::vector<std::shared_ptr<zqk::blkmap::HierElement>> const&)",
        "zqk::blkmap::MappableObject::MappableObject(zqk::blkmap::MappableObject const&, bool)",
        "zqk::blkmap::MappableObject::clone",
        "zqk::blkmap::MappableObject::getObjectType",
        "zqk::blkmap::MappableObject::getHierElements",
        "zqk::blkmap::MappableObject::getNumHierElements",
        "zqk::blkmap::MappableObject::getHierElement",
        "zqk::blkmap::MappableObject::setHierElement",
        "zqk::blkmap::MappableObject::constructWqArray",
        "zqk::blkmap::MappableObject::loadFromWqArray",
        "zqk::blkmap::MappableObject::loadFromWqArrayRawBlockNodeStr",
        "zqk::blkmap::HierElementObject::HierElementObject(zqk::blkmap::MappableObjType)",
        "zqk::blkmap::HierElementObject::HierElementObject(zqk::blkmap::MappableObjType, "
        "std::shared_ptr<zqk::blkmap::HierElement> const&)",
        "zqk::blkmap::HierElementObject::HierElementObject(zqk::blkmap::HierElementObject const&, bool)",
        "zqk::blkmap::HierElementObject::getHierElement",
        "zqk::blkmap::MappedElement::MappedElement(zqk::blkmap::HierElement const*, bool, bool)",
        "zqk::blkmap::MappedElement::MappedElement(std::vector<VQBlock*> const&, VQSVQZObjectBase*)",
        "zqk::blkmap::MappedElement::getMappedObj",
        "zqk::blkmap::MappedElement::getRawObj",
        "zqk::blkmap::MappedElement::getMappedObjQID",
        "zqk::blkmap::MappedElement::getMappedElementStr",
        "zqk::blkmap::MappedElement::getMappedModelIfApplicable",
        "zqk::blkmap::MappedElement::getMappedBlockIfApplicable",
        "zqk::blkmap::MappedElement::getRawModelIfApplicable",
        "zqk::blkmap::MappedElement::getRawBlockIfApplicable",
        "zqk::blkmap::MappedElement::getMdlRefBlks",
        "zqk::blkmap::MappedElement::getStatus",
        "zqk::blkmap::MappedElement::getMappedObjLocalQID",
        "zqk::blkmap::MappedModel::MappedModel(zqk::blkmap::HierModel const*, bool, bool)",
        "zqk::blkmap::MappedModel::MappedModel(std::vector<VQBlock*> const&, VQRootBD*)",
        "zqk::blkmap::MappedModel::getMappedModel",
        "zqk::blkmap::MappedBlock::MappedBlock(zqk::blkmap::HierBlock const*, bool, bool)",
        "zqk::blkmap::MappedBlock::MappedBlock(std::vector<VQBlock*> const&, VQBlock*)",
        "zqk::blkmap::MappedBlock::getMappedBlock",
        "zqk::blkmap::MappedOutport::MappedOutport(zqk::blkmap::HierOutport const*, bool, bool)",
        "zqk::blkmap::MappedOutport::MappedOutport(std::vector<VQBlock*> const&, VQBlock*, int)",
        "zqk::blkmap::MappedOutport::getMappedPort",
        "zqk::blkmap::MappedOutport::getMappedPortIndex",
        "zqk::blkmap::MappedOutport::getSignalName",
        "zqk::blkmap::MappedOutport::getSignalLabel",
        "zqk::blkmap::MappedQFState::MappedQFState(zqk::blkmap::HierQFState const*, bool, bool)",
        "zqk::blkmap::MappedQFState::MappedQFState(std::vector<VQBlock*> const&, VQBlock*, std::string "
        "const&, "
        "zqk::blkmap::StateActivityType)",
        "zqk::blkmap::MappedQFState::getMappedState",
        "zqk::blkmap::MappedQFState::getStateActivityType",
        "zqk::blkmap::MappedQFState::getCQID",
        "zqk::blkmap::MappedQFState::getStateID",
        "zqk::blkmap::MappedQFState::getChartID",
        "zqk::blkmap::MappedQFData::MappedQFData(zqk::blkmap::HierQFData const*, bool, bool)",
        "zqk::blkmap::MappedQFData::MappedQFData(std::vector<VQBlock*> const&, VQBlock*, std::string const&)",
        "zqk::blkmap::MappedQFData::getMappedData",
        "zqk::blkmap::MappedQFData::getCQID",
        "zqk::blkmap::MappedQFData::getDataID",
    });
}

TEST(ExportedOperationsTest, TheBlockBaseClasses) {
    expectExported({
        "CoSimPortBlock::CoSimPortBlock(InternalBlockTypeEnum, VqBlockContext*)",
        "CoSimPortBlock::CoSimPortBlock(CoSimPortBlock const*)",
        "CoSimPortBlock::~CoSimPortBlock",
        "CoSimPortBlock::Clone",
        "CoSimPortBlock::Draw",
        "CoSimPortBlock::DialogCallback",
        "CoSimPortBlock::isVirtual",
        "CoSimPortBlock::getDialogController",
        "CoSimPortBlock::getCapabilities",
        "CoSimPortBlock::getMappingBlockType",
        "CoSimPortBlock::getGrCoSimContext",
        "CoSimPortBlock::getMappableObject",
        "CoSimPortBlock::getMappableObjectType",
        "CoSimPortBlock::getNumHierElements",
        "CoSimPortBlock::getHierElement",
        "CoSimPortBlock::getMappedElement",
        "CoSimRefBlock::CoSimRefBlock(InternalBlockTypeEnum, VqBlockContext*)",
        "CoSimRefBlock::CoSimRefBlock(CoSimRefBlock const*)",
        "CoSimRefBlock::~CoSimRefBlock",
        "CoSimRefBlock::Clone",
        "CoSimRefBlock::Draw",
        "CoSimRefBlock::DialogCallback",
        "CoSimRefBlock::isVirtual",
        "CoSimRefBlock::CheckPrmsAndCreateDlgPrmCache",
        "CoSimRefBlock::getDialogController",
        "CoSimRefBlock::getCapabilities",
        "CoSimRefBlock::checkCanAddToGraph",
        "CoSimRefBlock::getMappingContextType",
        "CoSimRefBlock::getContextMdlName",
        "CoSimRefBlock::setContextMdlName",
        "CoSimRefBlock::getOrLoadMdlForCoSimRefBlock",
        "CoSimRefBlock::closeDialogsForCtxBlk",
        "CoSimRefBlock::getMapCtxTag",
        "CoSimRefBlock::isAssociatedWithMapBlkType",
        "CoSimRefBlock::getContextMdlNameIfActive",
        "CoSimRefBlock::isInternalContextBlock",
        "CoSimRefBlock::setInternalContextBlock",
        "CoSimRefBlock::getAllowSetGetMappingParams",
        "CoSimRefBlock::setAllowSetGetMappingParams",
        "CoSimRefBlock::setCtxMdlName",
    });
}

TEST(ExportedOperationsTest, TheCheckers) {
    expectExported({
        "zqk::blkmap::BlkMapChecker::BlkMapChecker()",
        "zqk::blkmap::BlkMapChecker::check",
        "zqk::blkmap::BlkMapChecker::resetResult",
        "zqk::blkmap::BlkMapChecker::recordAsWarning(vqsvDiagnosticImpl*)",
        "zqk::blkmap::BlkMapChecker::recordAsWarning(mirel_core::BaseMsgID const&)",
        "zqk::blkmap::BlkMapChecker::recordAsError(vqsvDiagnosticImpl*)",
        "zqk::blkmap::BlkMapChecker::recordAsError(mirel_core::BaseMsgID const&)",
        "zqk::blkmap::BlkMapChecker::recordAsCriticalError(vqsvDiagnosticImpl*)",
        "zqk::blkmap::BlkMapChecker::recordAsCriticalError(mirel_core::BaseMsgID const&)",
        "zqk::blkmap::BlkMapChecker::appendResultFromAnotherChecker",
        "zqk::blkmap::MapCtxBlkAdditionChecker::MapCtxBlkAdditionChecker(vqGraph*, "
        "zqk::blkmap::MappingContextType)",
        "zqk::blkmap::MapCtxBlkAdditionChecker::getMapCtxBlkAdditionChecker",
        "zqk::blkmap::CtxMdlPreLoadChecker::CtxMdlPreLoadChecker(VQBlock*)",
        "zqk::blkmap::CtxMdlPreLoadChecker::getCtxBd",
        "zqk::blkmap::CtxMdlPreLoadChecker::getCtxSwitchChecker",
        "zqk::blkmap::CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker",
        "zqk::blkmap::MdlCtxSwitchChecker::MdlCtxSwitchChecker(VQBlock*, VQRootBD*, bool)",
        "zqk::blkmap::MdlCtxSwitchChecker::getMdlCtxSwitchChecker",
    });
}

}  // namespace
}  // namespace zqk::blkmap::test
