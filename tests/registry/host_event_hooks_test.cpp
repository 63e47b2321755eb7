// The plug-in's event boundary: the hooks the host finds by name, what each forwards, and the
// hooks that must not even make the manager.
#include "zqk/blkmap/host_event_hooks.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "registry/host_exception_guard.hpp"
#include "registry_fixture.hpp"
#include "vq/exception.hpp"
#include "vq/session.hpp"

namespace zqk::blkmap::test {
namespace {

// Every hook of the plug-in by its plain name.
const std::map<std::string, void*>& pluginHooks() {
    // Built on the first call and shared by the tests of this file. HOOK writes each name once and
    // uses it twice, as the key and as the function whose address is taken, so the two cannot
    // drift apart. Overloading a hook would make that address ambiguous and stop the build. A hook
    // listed twice would collapse into one key and show up as a wrong size in the test below.
    static const std::map<std::string, void*> hooks = {
#define HOOK(name) {#name, reinterpret_cast<void*>(&name)}
        HOOK(blkmapDispatcherAddBlockEvent),
        HOOK(blkmapDispatcherDestroyBlockEvent),
        HOOK(blkmapDispatcherRemoveBlockEvent),
        HOOK(blkmapDispatcherEditBatchEvent),
        HOOK(blkmapDispatcherBreakLibraryLinkEvent),
        HOOK(blkmapDispatcherReferenceInstantiatedEvent),
        HOOK(blkmapDispatcherReferenceReinstantiatedEvent),
        HOOK(blkmapDispatcherDestroyModelEvent),
        HOOK(blkmapDispatcherPostModelLoadEvent),
        HOOK(blkmapDispatcherCloneBlockEvent),
        HOOK(blkmapDispatcherSetSignalNameEvent),
        HOOK(blkmapDispatcherSetSignalLabelEvent),
        HOOK(blkmapDispatcherBlockParamChangeEvent),
        HOOK(blkmapDispatcherBeginExecuteDropEvent),
        HOOK(blkmapDispatcherEndExecuteDropEvent),
        HOOK(blkmapDispatcherSuccessfulDropEvent),
        HOOK(blkmapDispatcherQIDSpaceUpdateEvent),
        HOOK(blkmapDispatcherClearScrapGraphEvent),
        HOOK(blkmapDispatcherBeginCopyToScrapGraphEvent),
        HOOK(blkmapDispatcherEndCopyToScrapGraphEvent),
        HOOK(blkmapDispatcherBeginPasteFromScrapGraphEvent),
        HOOK(blkmapDispatcherEndPasteFromScrapGraphEvent),
        HOOK(blkmapDispatcherSuccessfulPasteFromScrapGraphEvent),
        HOOK(blkmapDispatcherStartOfMasterCompileEvent),
        HOOK(blkmapDispatcherStartOfCompileEvent),
        HOOK(blkmapDispatcherPostUpdateReferenceEvent),
        HOOK(blkmapDispatcherEndOfModelCompileEvent),
        HOOK(blkmapDispatcherDestroyCBDEvent),
        HOOK(blkmapDispatcherStartOfLinkEvent),
        HOOK(blkmapDispatcherPreStartOfSimEvent),
        HOOK(blkmapDispatcherEndOfLinkEvent),
        HOOK(blkmapDispatcherRunTimeUpdateEvent),
#undef HOOK
    };
    return hooks;
}

// A declaration that drifts from what the host expects changes the exported name.
TEST(HostEventHooksTest, EveryHookIsExportedUnderTheNameTheHostLooksFor) {
    // Equal sizes matter as much as the lookups: the loop walks only the host's rows, so a hook
    // that is in the map but not in the host's table would otherwise go unnoticed.
    const auto& table = vqhost::pluginHookTable();
    ASSERT_EQ(table.size(), pluginHooks().size());
    for (const auto& row : table) {
        auto it = pluginHooks().find(row.name);
        ASSERT_NE(it, pluginHooks().end()) << row.name;
        // dladdr answers nonzero on success and names the exported symbol that covers the address.
        // A function that is not exported gives a null name or another symbol's name, and either
        // one fails the checks below. The mangled name carries the parameter types, so a changed
        // parameter fails here even though the plain name still matches.
        Dl_info info{};
        ASSERT_NE(dladdr(it->second, &info), 0) << row.name;
        ASSERT_NE(info.dli_sname, nullptr) << row.name;
        EXPECT_STREQ(info.dli_sname, row.mangledName) << row.name;
    }
    // The host, loading the plug-in by its file name, finds those very functions.
    vqhost::HostSession session(BLKMAP_PLUGIN_FILE_NAME);
    // The hooks compared here are the first and the last of the map. Equal addresses mean that the
    // session resolved the library already in this process; a second loaded copy would have
    // functions at other addresses.
    EXPECT_EQ(reinterpret_cast<void*>(session.hooks().addBlock),
              pluginHooks().at("blkmapDispatcherAddBlockEvent"));
    EXPECT_EQ(reinterpret_cast<void*>(session.hooks().runTimeUpdate),
              pluginHooks().at("blkmapDispatcherRunTimeUpdateEvent"));
    // The mangled name of an ordinary function does not include its return type, so the name
    // comparison cannot notice a change of it. The call inside decltype is never executed.
    static_assert(std::is_void_v<decltype(blkmapDispatcherDestroyModelEvent(nullptr))>,
                  "the host reads nothing back from a closing model");
}

// Runs in a process of its own, so no other test has made the manager yet.
TEST(HostEventHooksTest, HooksWithNothingToDoNeverMakeTheManager) {
    // The threadsafe style starts the test binary anew for this one test, so its statics begin
    // empty. The fast style only forks, and the child would inherit a manager made by an earlier
    // test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit code. It leaves with 2 when a hook that should
    // answer null does not, with 1 when the manager exists or a diagnostic appeared, and with 0
    // otherwise. The empty pattern accepts whatever is written to stderr.
    EXPECT_EXIT(
        {
            vqhost::resetHost();
            VQRootBD& top = vqhost::newModel("top");
            VQBlock& blk = vqhost::addBlock(top.getRootGraph(), 1, "Gain", "G");
            blk.setNumOutputPorts(1);
            blk.setParam("Gain", u"2");
            vqsvDiagnosticImpl* d = nullptr;
            vqes::EventDiagnosticQueue queue;
            VQExecBD exec;
            const std::unordered_set<VQBlock*> blocks{&blk};
            // The four with nothing to look at, and the model hooks without a model.
            blkmapDispatcherSetSignalNameEvent(nullptr, blk.getOutputPort(0), vqsvString(u"s"), d);
            blkmapDispatcherSetSignalLabelEvent(nullptr, &blk, blk.getOutputPort(0), vqsvString(u"l"));
            if (blkmapDispatcherBlockParamChangeEvent(nullptr, &blk, nullptr, boost::any()) != nullptr)
                std::exit(2);
            if (blkmapDispatcherQIDSpaceUpdateEvent(nullptr, "top:1", "top:2") != nullptr) std::exit(2);
            blkmapDispatcherDestroyModelEvent(nullptr);
            if (blkmapDispatcherPostModelLoadEvent(nullptr) != nullptr) std::exit(2);
            // The twelve that do nothing at all.
            blkmapDispatcherBeginExecuteDropEvent();
            blkmapDispatcherEndExecuteDropEvent();
            blkmapDispatcherSuccessfulDropEvent();
            blkmapDispatcherEndPasteFromScrapGraphEvent(1, blocks, {}, {}, {});
            blkmapDispatcherStartOfMasterCompileEvent(nullptr, queue);
            blkmapDispatcherStartOfCompileEvent(nullptr, queue);
            blkmapDispatcherPostUpdateReferenceEvent(nullptr);
            blkmapDispatcherEndOfModelCompileEvent(nullptr, queue);
            blkmapDispatcherStartOfLinkEvent(&exec);
            blkmapDispatcherPreStartOfSimEvent(&exec);
            blkmapDispatcherEndOfLinkEvent(&exec, d);
            blkmapDispatcherRunTimeUpdateEvent(&exec);
            std::exit(managerCreated() || d != nullptr || queue.diagnostic() != nullptr ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// GoogleTest does not allow TEST and TEST_F to share a suite name, so the tests that need the
// registry fixture get a name of their own beside HostEventHooksTest.
class HostEventHooksRegistryTest : public RegistryTest {};

TEST_F(HostEventHooksRegistryTest, ClipboardHooksOpenAndCloseTheirBrackets) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& blk = vqhost::addBlock(top.getRootGraph(), 1, "Gain", "G");
    const std::unordered_set<VQBlock*> blocks{&blk};

    // The leading 1 is the copy option, and it is what sets copyByRef. The hook receives no
    // diagram, so the source model's name has to come from the blocks in the set.
    blkmapDispatcherBeginCopyToScrapGraphEvent(1, blocks, {}, {}, {});
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::CopyToScrapGraph);
    EXPECT_EQ(impl()->scrapSrcMdlName, top.getName());
    EXPECT_TRUE(impl()->copyByRef);

    // A paste stays open past its end hook, until the host says it succeeded.
    blkmapDispatcherBeginPasteFromScrapGraphEvent(0, blocks, {}, {}, {});
    // No end-of-copy hook ran in between: beginning a paste replaces the open copy mode directly.
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::PasteFromScrapGraph);
    blkmapDispatcherEndPasteFromScrapGraphEvent(0, blocks, {}, {}, {});
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::PasteFromScrapGraph);
    blkmapDispatcherSuccessfulPasteFromScrapGraphEvent(0, blocks, {}, {}, {});
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::None);
}

TEST_F(HostEventHooksRegistryTest, CloneHooksFillTheCloneMapAndTheBatchAndCompiledDiagramHooksEmptyIt) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& source = vqhost::addBlock(top.getRootGraph(), 1, "Gain", "S");
    VQBlock& copy = vqhost::addBlock(top.getRootGraph(), 1, "Gain", "C");
    // The diagram is not needed to pair a copy with its source.
    blkmapDispatcherCloneBlockEvent(nullptr, &source, &copy);
    // The map is keyed by the copy and holds the source, the reverse of the hook's argument order.
    EXPECT_EQ(impl()->blkCloneMap.at(&copy), &source);
    // An empty change report is enough; the map is emptied whatever the batch contains.
    blkmapDispatcherEditBatchEvent(&top, vqplugin::PluginChangeReport());
    EXPECT_TRUE(impl()->blkCloneMap.empty());

    // The pair is put in again because the batch hook has just emptied the map. Without this, the
    // second emptiness check would pass even if the compiled-diagram hook did nothing.
    blkmapDispatcherCloneBlockEvent(&top, &source, &copy);
    vqes::EventDiagnosticQueue queue;
    VQCompBD cbd(&top);
    blkmapDispatcherDestroyCBDEvent(&cbd, queue);
    EXPECT_TRUE(impl()->blkCloneMap.empty());
    EXPECT_EQ(queue.diagnostic(), nullptr);
}

TEST(HostExceptionGuardTest, AHostExceptionBecomesAMessageOfTheQueueAndOthersPassThrough) {
    // Counted before the queue exists and compared after the inner scope has destroyed it, so a
    // diagnostic that the queue or the guard failed to release shows up as a difference.
    const long diagnostics = vqhost::liveDiagnosticCount();
    {
        vqes::EventDiagnosticQueue queue;
        const mirel_core::BaseMsgID earlier("Vornix:Test", "Earlier"), thrown("Vornix:Test", "Thrown");
        // The queue starts with one message so that the test can tell appending from replacing:
        // afterwards there must be two items, with the thrown one second.
        queue.diagnostic() = vqsvCreateDiagnostic(earlier, "");
        runQueueingHostExceptions(queue, [&] { throw tovrin::core::except::IException(thrown); });
        ASSERT_EQ(vqsvGetNumItemsInDiagnostic(queue.diagnostic()), 2u);
        EXPECT_EQ(queue.diagnostic()->items()[1], thrown);

        // An exception without a message adds nothing and leaves nothing behind.
        runQueueingHostExceptions(queue, [] { throw tovrin::core::except::IException(nullptr); });
        EXPECT_EQ(vqsvGetNumItemsInDiagnostic(queue.diagnostic()), 2u);
        // The guard catches only the host's exception type. Any other reaches the caller, who must
        // be ready for it.
        EXPECT_THROW(runQueueingHostExceptions(queue, [] { throw std::runtime_error("not the host's"); }),
                     std::runtime_error);
    }
    EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics);
}

}  // namespace
}  // namespace zqk::blkmap::test
