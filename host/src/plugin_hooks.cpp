#include "vq/plugin_hooks.hpp"

#include <stdexcept>
#include <type_traits>

#include "vq/loader.hpp"

namespace vqhost {

namespace {
// Spelt as the demangler spells them.
#define VQ_SET(T) \
    "std::unordered_set<" T "*, std::hash<" T "*>, std::equal_to<" T "*>, std::allocator<" T "*> > const&"
constexpr const char* kScrapGraphSignature = "(int, " VQ_SET("VQBlock") ", " VQ_SET("vqSegment") ", " VQ_SET(
    "vqAnnotation") ", " VQ_SET("vqConnector") ")";
#undef VQ_SET
#define VQ_STRING "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&"
}  // namespace

const std::vector<PluginHookName>& pluginHookTable() {
    static const std::vector<PluginHookName> table = {
        {"blkmapDispatcherAddBlockEvent", "_Z29blkmapDispatcherAddBlockEventP8VQRootBDP7VQBlock",
         "(VQRootBD*, VQBlock*)"},
        {"blkmapDispatcherDestroyBlockEvent", "_Z33blkmapDispatcherDestroyBlockEventP8VQRootBDP7VQBlock",
         "(VQRootBD*, VQBlock*)"},
        {"blkmapDispatcherRemoveBlockEvent", "_Z32blkmapDispatcherRemoveBlockEventP8VQRootBDP7VQBlock",
         "(VQRootBD*, VQBlock*)"},
        {"blkmapDispatcherEditBatchEvent",
         "_Z30blkmapDispatcherEditBatchEventP8VQRootBDRKN8vqplugin18PluginChangeReportE",
         "(VQRootBD*, vqplugin::PluginChangeReport const&)"},
        {"blkmapDispatcherBreakLibraryLinkEvent",
         "_Z37blkmapDispatcherBreakLibraryLinkEventP8VQRootBDP7VQBlock", "(VQRootBD*, VQBlock*)"},
        {"blkmapDispatcherReferenceInstantiatedEvent",
         "_Z42blkmapDispatcherReferenceInstantiatedEventP8VQRootBDP7VQBlock", "(VQRootBD*, VQBlock*)"},
        {"blkmapDispatcherReferenceReinstantiatedEvent",
         "_Z44blkmapDispatcherReferenceReinstantiatedEventP8VQRootBDP7VQBlock", "(VQRootBD*, VQBlock*)"},
        {"blkmapDispatcherDestroyModelEvent", "_Z33blkmapDispatcherDestroyModelEventP8VQRootBD",
         "(VQRootBD*)"},
        {"blkmapDispatcherPostModelLoadEvent", "_Z34blkmapDispatcherPostModelLoadEventP8VQRootBD",
         "(VQRootBD*)"},
        {"blkmapDispatcherCloneBlockEvent", "_Z31blkmapDispatcherCloneBlockEventP8VQRootBDP7VQBlockS2_",
         "(VQRootBD*, VQBlock*, VQBlock*)"},
        {"blkmapDispatcherSetSignalNameEvent",
         "_Z34blkmapDispatcherSetSignalNameEventP8VQRootBDP6vqPortRK10vqsvStringRP18vqsvDiagnosticImpl",
         "(VQRootBD*, vqPort*, vqsvString const&, vqsvDiagnosticImpl*&)"},
        {"blkmapDispatcherSetSignalLabelEvent",
         "_Z35blkmapDispatcherSetSignalLabelEventP8VQRootBDP7VQBlockP6vqPortRK10vqsvString",
         "(VQRootBD*, VQBlock*, vqPort*, vqsvString const&)"},
        {"blkmapDispatcherBlockParamChangeEvent",
         "_Z37blkmapDispatcherBlockParamChangeEventP8VQRootBDP7VQBlockP9VQPrmDescRKN5boost3anyE",
         "(VQRootBD*, VQBlock*, VQPrmDesc*, boost::any const&)"},
        {"blkmapDispatcherBeginExecuteDropEvent", "_Z37blkmapDispatcherBeginExecuteDropEventv", "()"},
        {"blkmapDispatcherEndExecuteDropEvent", "_Z35blkmapDispatcherEndExecuteDropEventv", "()"},
        {"blkmapDispatcherSuccessfulDropEvent", "_Z35blkmapDispatcherSuccessfulDropEventv", "()"},
        {"blkmapDispatcherQIDSpaceUpdateEvent",
         "_Z35blkmapDispatcherQIDSpaceUpdateEventP7VQBlockRKNSt7__cxx1112basic_stringIcSt11char_"
         "traitsIcESaIcEEES8_",
         "(VQBlock*, " VQ_STRING ", " VQ_STRING ")"},
        {"blkmapDispatcherClearScrapGraphEvent",
         "_Z36blkmapDispatcherClearScrapGraphEventiRKSt13unordered_setIP7VQBlockSt4hashIS1_ESt8equal_toIS1_"
         "ESaIS1_EERKS_IP9vqSegmentS2_ISB_ES4_ISB_ESaISB_EERKS_IP12vqAnnotationS2_ISJ_ES4_ISJ_ESaISJ_EERKS_"
         "IP11vqConnectorS2_ISR_ES4_ISR_ESaISR_EE",
         kScrapGraphSignature},
        {"blkmapDispatcherBeginCopyToScrapGraphEvent",
         "_Z42blkmapDispatcherBeginCopyToScrapGraphEventiRKSt13unordered_setIP7VQBlockSt4hashIS1_ESt8equal_"
         "toIS1_ESaIS1_EERKS_IP9vqSegmentS2_ISB_ES4_ISB_ESaISB_EERKS_IP12vqAnnotationS2_ISJ_ES4_ISJ_ESaISJ_"
         "EERKS_IP11vqConnectorS2_ISR_ES4_ISR_ESaISR_EE",
         kScrapGraphSignature},
        {"blkmapDispatcherEndCopyToScrapGraphEvent",
         "_Z40blkmapDispatcherEndCopyToScrapGraphEventiRKSt13unordered_setIP7VQBlockSt4hashIS1_ESt8equal_"
         "toIS1_ESaIS1_EERKS_IP9vqSegmentS2_ISB_ES4_ISB_ESaISB_EERKS_IP12vqAnnotationS2_ISJ_ES4_ISJ_ESaISJ_"
         "EERKS_IP11vqConnectorS2_ISR_ES4_ISR_ESaISR_EE",
         kScrapGraphSignature},
        {"blkmapDispatcherBeginPasteFromScrapGraphEvent",
         "_Z45blkmapDispatcherBeginPasteFromScrapGraphEventiRKSt13unordered_setIP7VQBlockSt4hashIS1_"
         "ESt8equal_toIS1_ESaIS1_EERKS_IP9vqSegmentS2_ISB_ES4_ISB_ESaISB_EERKS_IP12vqAnnotationS2_ISJ_ES4_"
         "ISJ_ESaISJ_EERKS_IP11vqConnectorS2_ISR_ES4_ISR_ESaISR_EE",
         kScrapGraphSignature},
        {"blkmapDispatcherEndPasteFromScrapGraphEvent",
         "_Z43blkmapDispatcherEndPasteFromScrapGraphEventiRKSt13unordered_setIP7VQBlockSt4hashIS1_ESt8equal_"
         "toIS1_ESaIS1_EERKS_IP9vqSegmentS2_ISB_ES4_ISB_ESaISB_EERKS_IP12vqAnnotationS2_ISJ_ES4_ISJ_ESaISJ_"
         "EERKS_IP11vqConnectorS2_ISR_ES4_ISR_ESaISR_EE",
         kScrapGraphSignature},
        {"blkmapDispatcherSuccessfulPasteFromScrapGraphEvent",
         "_Z50blkmapDispatcherSuccessfulPasteFromScrapGraphEventiRKSt13unordered_setIP7VQBlockSt4hashIS1_"
         "ESt8equal_toIS1_ESaIS1_EERKS_IP9vqSegmentS2_ISB_ES4_ISB_ESaISB_EERKS_IP12vqAnnotationS2_ISJ_ES4_"
         "ISJ_ESaISJ_EERKS_IP11vqConnectorS2_ISR_ES4_ISR_ESaISR_EE",
         kScrapGraphSignature},
        {"blkmapDispatcherStartOfMasterCompileEvent",
         "_Z41blkmapDispatcherStartOfMasterCompileEventP8VQCompBDRN4vqes20EventDiagnosticQueueE",
         "(VQCompBD*, vqes::EventDiagnosticQueue&)"},
        {"blkmapDispatcherStartOfCompileEvent",
         "_Z35blkmapDispatcherStartOfCompileEventP8VQCompBDRN4vqes20EventDiagnosticQueueE",
         "(VQCompBD*, vqes::EventDiagnosticQueue&)"},
        {"blkmapDispatcherPostUpdateReferenceEvent", "_Z40blkmapDispatcherPostUpdateReferenceEventP8VQCompBD",
         "(VQCompBD*)"},
        {"blkmapDispatcherEndOfModelCompileEvent",
         "_Z38blkmapDispatcherEndOfModelCompileEventP8VQCompBDRN4vqes20EventDiagnosticQueueE",
         "(VQCompBD*, vqes::EventDiagnosticQueue&)"},
        {"blkmapDispatcherDestroyCBDEvent",
         "_Z31blkmapDispatcherDestroyCBDEventP8VQCompBDRN4vqes20EventDiagnosticQueueE",
         "(VQCompBD*, vqes::EventDiagnosticQueue&)"},
        {"blkmapDispatcherStartOfLinkEvent", "_Z32blkmapDispatcherStartOfLinkEventP8VQExecBD", "(VQExecBD*)"},
        {"blkmapDispatcherPreStartOfSimEvent", "_Z34blkmapDispatcherPreStartOfSimEventP8VQExecBD",
         "(VQExecBD*)"},
        {"blkmapDispatcherEndOfLinkEvent",
         "_Z30blkmapDispatcherEndOfLinkEventP8VQExecBDRKP18vqsvDiagnosticImpl",
         "(VQExecBD*, vqsvDiagnosticImpl* const&)"},
        {"blkmapDispatcherRunTimeUpdateEvent", "_Z34blkmapDispatcherRunTimeUpdateEventP8VQExecBD",
         "(VQExecBD*)"},
    };
    return table;
}
#undef VQ_STRING

PluginHooks findPluginHooks(void* library) {
    const auto& table = pluginHookTable();
    std::string missing;
    auto bind = [&](auto& slot, const std::string& name) {
        for (const PluginHookName& row : table)
            if (name == row.name) {
                void* symbol = kqFindSymbolInLibrary(library, row.mangledName);
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
                if (symbol) return;
                break;
            }
        missing += (missing.empty() ? "" : ", ") + name;
    };
    PluginHooks hooks;
    bind(hooks.addBlock, "blkmapDispatcherAddBlockEvent");
    bind(hooks.destroyBlock, "blkmapDispatcherDestroyBlockEvent");
    bind(hooks.removeBlock, "blkmapDispatcherRemoveBlockEvent");
    bind(hooks.editBatch, "blkmapDispatcherEditBatchEvent");
    bind(hooks.breakLibraryLink, "blkmapDispatcherBreakLibraryLinkEvent");
    bind(hooks.referenceInstantiated, "blkmapDispatcherReferenceInstantiatedEvent");
    bind(hooks.referenceReinstantiated, "blkmapDispatcherReferenceReinstantiatedEvent");
    bind(hooks.destroyModel, "blkmapDispatcherDestroyModelEvent");
    bind(hooks.postModelLoad, "blkmapDispatcherPostModelLoadEvent");
    bind(hooks.cloneBlock, "blkmapDispatcherCloneBlockEvent");
    bind(hooks.setSignalName, "blkmapDispatcherSetSignalNameEvent");
    bind(hooks.setSignalLabel, "blkmapDispatcherSetSignalLabelEvent");
    bind(hooks.blockParamChange, "blkmapDispatcherBlockParamChangeEvent");
    bind(hooks.beginExecuteDrop, "blkmapDispatcherBeginExecuteDropEvent");
    bind(hooks.endExecuteDrop, "blkmapDispatcherEndExecuteDropEvent");
    bind(hooks.successfulDrop, "blkmapDispatcherSuccessfulDropEvent");
    bind(hooks.qidSpaceUpdate, "blkmapDispatcherQIDSpaceUpdateEvent");
    bind(hooks.clearScrapGraph, "blkmapDispatcherClearScrapGraphEvent");
    bind(hooks.beginCopyToScrapGraph, "blkmapDispatcherBeginCopyToScrapGraphEvent");
    bind(hooks.endCopyToScrapGraph, "blkmapDispatcherEndCopyToScrapGraphEvent");
    bind(hooks.beginPasteFromScrapGraph, "blkmapDispatcherBeginPasteFromScrapGraphEvent");
    bind(hooks.endPasteFromScrapGraph, "blkmapDispatcherEndPasteFromScrapGraphEvent");
    bind(hooks.successfulPasteFromScrapGraph, "blkmapDispatcherSuccessfulPasteFromScrapGraphEvent");
    bind(hooks.startOfMasterCompile, "blkmapDispatcherStartOfMasterCompileEvent");
    bind(hooks.startOfCompile, "blkmapDispatcherStartOfCompileEvent");
    bind(hooks.postUpdateReference, "blkmapDispatcherPostUpdateReferenceEvent");
    bind(hooks.endOfModelCompile, "blkmapDispatcherEndOfModelCompileEvent");
    bind(hooks.destroyCBD, "blkmapDispatcherDestroyCBDEvent");
    bind(hooks.startOfLink, "blkmapDispatcherStartOfLinkEvent");
    bind(hooks.preStartOfSim, "blkmapDispatcherPreStartOfSimEvent");
    bind(hooks.endOfLink, "blkmapDispatcherEndOfLinkEvent");
    bind(hooks.runTimeUpdate, "blkmapDispatcherRunTimeUpdateEvent");
    if (!missing.empty()) throw std::runtime_error("the plug-in lacks the hooks " + missing);
    return hooks;
}

}  // namespace vqhost
