// The host session against a plug-in that only records its hooks: which hooks each operation
// raises, in which order and with which arguments, and what the host does with their answers.
#include "vq/session.hpp"

#include <cxxabi.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vq/builder.hpp"
#include "vq/exception.hpp"
#include "vq/loader.hpp"
#include "vq/qid.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// __cxa_demangle returns a malloc'ed buffer, hence the deleter with free. On failure it returns
// null and a non-zero status, so the status is checked before a string is built from the pointer.
// The placeholder then fails the comparison with a readable text.
std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 ? std::string(text.get()) : std::string("<not demangled>");
}

// Ties the three columns of each row together: demangling the symbol must give the plain name
// followed directly by the signature. The signature column therefore has to be spelled exactly as
// the demangler prints types.
TEST(PluginHookTableTest, EveryMangledNameSpellsItsHookWithItsSignature) {
    const auto& table = vqhost::pluginHookTable();
    // A hook added to or taken from the table must be counted here too. The assertion stops the
    // test, since the rows of a wrong table are not worth comparing.
    ASSERT_EQ(table.size(), 32u);
    std::set<std::string> names;
    for (const auto& row : table) {
        // insert() answers false in second for a name already in the set, so a row entered twice
        // is reported by its name.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(demangle(row.mangledName), std::string(row.name) + row.signature);
    }
}

TEST(PluginHookTableTest, APlugInThatLacksHooksIsRefusedNamingThem) {
    // Only the add hook is there.
    const auto& add = vqhost::pluginHookTable().front();
    // Any function's address will do for the symbol, since the session is refused during
    // construction. demangle just happens to be at hand.
    vqhost::registerInProcessLibrary("libpartial_plugin.so",
                                     {{add.mangledName, reinterpret_cast<void*>(&demangle)}});
    try {
        vqhost::HostSession session("libpartial_plugin.so");
        ADD_FAILURE() << "a plug-in without its hooks was accepted";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // The refusal must list what is missing and leave out what was found: the add hook is
        // present and may not be named, while the run-time update hook must be.
        EXPECT_EQ(what.find(add.name), std::string::npos) << what;
        EXPECT_NE(what.find("blkmapDispatcherRunTimeUpdateEvent"), std::string::npos) << what;
    }
    // The in-process registration is undone so that the partial plug-in cannot be found by later
    // tests.
    vqhost::unregisterInProcessLibrary("libpartial_plugin.so");
    EXPECT_THROW(vqhost::HostSession("libno_such_plugin.so"), std::runtime_error);
    // Nor does it start with a block library it cannot install: its blocks would be plain ones.
    EXPECT_THROW(vqhost::HostSession(VQRECORDING_PLUGIN_NAME, {}, {"libno_such_blocks.so"}),
                 std::runtime_error);
}

// Each test gets a fresh host, a session on the recording plug-in and an empty model "top". The
// session's services write into the plug-in's own log, so one list shows hooks and service calls
// in their true order.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        vqhost::clearWarningLog();
        // Taken before the session exists and compared in TearDown, so a diagnostic that a test or
        // the session leaves alive fails the test.
        diagnostics_ = vqhost::liveDiagnosticCount();
        // services() runs before log_ is set. That works because its lambdas capture this and read
        // log_ when they are called, so no service may be called until the pointer has been
        // fetched below.
        session_ = std::make_unique<vqhost::HostSession>(VQRECORDING_PLUGIN_NAME, services());
        // The three function types below are written by hand and must match the plug-in's exported
        // functions, as a symbol lookup cannot check them.
        void* lib = session_->library();
        log_ = reinterpret_cast<std::vector<std::string>* (*)()>(
            kqFindSymbolInLibrary(lib, "vqRecordingPluginLog"))();
        answerDiagnostics_ = reinterpret_cast<void (*)(bool)>(
            kqFindSymbolInLibrary(lib, "vqRecordingPluginAnswerDiagnostics"));
        throwIn_ =
            reinterpret_cast<void (*)(const char*)>(kqFindSymbolInLibrary(lib, "vqRecordingPluginThrowIn"));
        // The log is a global of the plug-in and may still hold entries of an earlier test. The
        // model is made after the clearing.
        log_->clear();
        top_ = &vqhost::newModel("top");
    }
    void TearDown() override {
        // Both knobs are plug-in globals and would carry over into the next test. They are reset
        // while the session still holds the library that these function pointers lead into.
        answerDiagnostics_(false);
        throwIn_(nullptr);
        // The session and then the host's state go first, so that everything they own is released
        // before the diagnostics are counted. The warning log is cleared after the count, so what
        // tests leave in it must not count as a live diagnostic.
        session_.reset();
        vqhost::resetHost();
        EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics_);
        vqhost::clearWarningLog();
    }

    // The services record into the plug-in's log, so their place among the hooks shows.
    vqhost::PluginServices services() {
        // The refusals read refuseSave_ and refuseClose_ at the time of the call, so a test can
        // switch them in mid-session without building new services.
        vqhost::PluginServices s;
        // Collecting into a std::set sorts the paths but also merges equal ones: two blocks that
        // are both called top/G would show once. The pointer must not be null.
        auto names = [](const vqhost::BlockSet* set) {
            std::set<std::string> paths;
            for (const VQBlock* b : *set)
                paths.insert(xqs::string::cvt_ustring_string(b->getFullPath(false)));
            std::string out;
            for (const auto& p : paths) out += (out.empty() ? "" : ",") + p;
            return "{" + out + "}";
        };
        // A non-null answer refuses the save and null lets it go on. The entry shows the model's
        // name at that moment and then the old and new names, as in "PreModelSave top
        // top->renamed".
        s.preModelSave = [this](VQRootBD* bd, const vqsvString& o,
                                const vqsvString& n) -> vqsvDiagnosticImpl* {
            log_->push_back("PreModelSave " + bd->getName().str8() + " " + o.str8() + "->" + n.str8());
            return refuseSave_ ? vqsvCreateDiagnostic(mirel_core::BaseMsgID("Vornix:Test", "NoSave"), "")
                               : nullptr;
        };
        // "written=1" says that the file under the new name already exists when this service runs.
        // It answers a diagnostic each time, so each completed save leaves "Saved" in the warning
        // log.
        s.postModelSave = [this](VQRootBD* bd, const vqsvString& o,
                                 const vqsvString& n) -> vqsvDiagnosticImpl* {
            log_->push_back("PostModelSave " + bd->getName().str8() + " " + o.str8() + "->" + n.str8() +
                            " written=" + std::to_string(vqhost::hasModelFile(n.str8())));
            return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Vornix:Test", "Saved"), "");
        };
        // Unlike the save and delete checks, this one refuses by throwing the host's exception. An
        // empty list lets the close go ahead.
        s.checkModelCloseAccess = [this](VQRootBD* bd) {
            log_->push_back("checkModelCloseAccess " + bd->getName().str8());
            if (refuseClose_)
                throw tovrin::core::except::IException(mirel_core::BaseMsgID("Vornix:Test", "Open"));
            return std::vector<VQRootBD*>{};
        };
        // Refuses by the block's name, so a test asks for a refusal just by calling a block
        // "Guarded".
        s.checkBlockDeleteAccess = [this](const VQBlock* b) -> vqsvDiagnosticImpl* {
            log_->push_back("checkBlockDeleteAccess " +
                            xqs::string::cvt_ustring_string(b->getFullPath(false)));
            return b->getName() == vqsvString(u"Guarded")
                       ? vqsvCreateDiagnostic(mirel_core::BaseMsgID("Vornix:Test", "Guarded"), "")
                       : nullptr;
        };
        s.startDragAndDrop = [this, names](vqhost::BlockSet* set) {
            log_->push_back("startDragAndDrop " + names(set));
        };
        s.endDragAndDrop = [this, names](vqhost::BlockSet* set) {
            log_->push_back("endDragAndDrop " + names(set));
        };
        s.startCustomClone = [this, names](vqhost::BlockSet* set) {
            log_->push_back("startCustomClone " + names(set));
        };
        s.endCustomClone = [this, names](vqhost::BlockSet* set) {
            log_->push_back("endCustomClone " + names(set));
        };
        return s;
    }

    // Copies the log and then empties it in place, because the vector belongs to the plug-in. Each
    // expectation thus covers what was raised since the last call; a bare takeLog() drops the
    // entries of a test's set-up.
    std::vector<std::string> takeLog() {
        std::vector<std::string> out = *log_;
        log_->clear();
        return out;
    }
    // Flattens the log's entries into one list of keys. It does not clear the log, so a second
    // call in the same test sees the earlier keys again.
    std::vector<std::string> warningKeys() {
        std::vector<std::string> keys;
        for (const auto& entry : vqhost::warningLog())
            for (const auto& item : entry) keys.push_back(item.getKey());
        return keys;
    }
    static std::string qid(const VQBlock& b) { return QIDServiceVQ::getQIDFullStringNoDiagnostic(&b); }
    // Handles are never given twice, unlike addresses.
    static bool gone(double handle) { return VQBlock::Handle2Block(handle, false) == nullptr; }

    // top/Sub holding A and B.
    SubsystemBlock& subsystemWithTwo(vqGraph* g) {
        // The subtree is put together outside any model, and its inner blocks come from the
        // builder, so no hook is raised for them yet. The one session add then raises the add hook
        // for all three blocks.
        auto sub = std::make_unique<SubsystemBlock>();
        vqhost::addBlock(sub->get_subsystem_graph(), 1, "Gain", "A");
        vqhost::addBlock(sub->get_subsystem_graph(), 1, "Gain", "B");
        return session_->add(g, std::move(sub), "Sub");
    }

    std::unique_ptr<vqhost::HostSession> session_;
    // Points at the plug-in's global vector and is not owned here.
    std::vector<std::string>* log_ = nullptr;
    void (*answerDiagnostics_)(bool) = nullptr;
    void (*throwIn_)(const char*) = nullptr;
    VQRootBD* top_ = nullptr;
    bool refuseSave_ = false;
    bool refuseClose_ = false;
    long diagnostics_ = 0;
};

TEST_F(SessionTest, AddingASubtreeRaisesTheAddHookOuterBlocksFirst) {
    SubsystemBlock& sub = subsystemWithTwo(top_->getRootGraph());
    EXPECT_THAT(takeLog(), ElementsAre("AddBlock bd=top blk=top/Sub", "AddBlock bd=top blk=top/Sub/A",
                                       "AddBlock bd=top blk=top/Sub/B"));
    // The last argument asks for an identifier. 40 is free in the model's space, so the block gets
    // the full identifier "top:40".
    session_->addBlock(sub.get_subsystem_graph(), 1, "Gain", "C", "40");
    EXPECT_THAT(takeLog(), ElementsAre("AddBlock bd=top blk=top/Sub/C"));
    EXPECT_EQ(qid(*name_to_block(vqsvString(u"C"), sub.get_subsystem_graph())), "top:40");
}

TEST_F(SessionTest, RemovingTellsThePlugInWhileTheBlocksStillLieWhereTheyWereAndUndoAddsThemBack) {
    SubsystemBlock& sub = subsystemWithTwo(top_->getRootGraph());
    const std::string subQID = qid(sub);
    takeLog();
    // All access checks come before the first remove hook, so a refusal deep in the subtree would
    // still find nothing told or changed. The full paths in the remove hooks show that they run
    // before the blocks leave the graph.
    ASSERT_TRUE(session_->remove(sub));
    EXPECT_THAT(takeLog(),
                ElementsAre("checkBlockDeleteAccess top/Sub", "checkBlockDeleteAccess top/Sub/A",
                            "checkBlockDeleteAccess top/Sub/B", "RemoveBlock bd=top blk=top/Sub",
                            "RemoveBlock bd=top blk=top/Sub/A", "RemoveBlock bd=top blk=top/Sub/B"));
    EXPECT_THAT(top_->getRootGraph()->blocks(), IsEmpty());
    // Removal takes the block out of its graph but keeps it alive for undo, which is why the same
    // object can come back below.
    EXPECT_TRUE(vqhost::isLiveBlock(&sub));

    EXPECT_EQ(session_->undoRemove(), &sub);
    EXPECT_THAT(takeLog(), ElementsAre("AddBlock bd=top blk=top/Sub", "AddBlock bd=top blk=top/Sub/A",
                                       "AddBlock bd=top blk=top/Sub/B"));
    EXPECT_EQ(qid(sub), subQID);
    // The single removal has been undone, so the history is empty and null is the answer.
    EXPECT_EQ(session_->undoRemove(), nullptr);
}

TEST_F(SessionTest, ARefusedRemovalRemovesNothingAndShowsTheRefusal) {
    VQBlock& guarded = session_->addBlock(top_->getRootGraph(), 1, "Gain", "Guarded");
    takeLog();
    EXPECT_FALSE(session_->remove(guarded));
    // The log ends with the check: no remove hook follows a refusal, and the block still has its
    // owner graph.
    EXPECT_THAT(takeLog(), ElementsAre("checkBlockDeleteAccess top/Guarded"));
    EXPECT_THAT(warningKeys(), ElementsAre("Guarded"));
    EXPECT_EQ(guarded.getPlatformInfo().getOwnerGraph(), top_->getRootGraph());
}

TEST_F(SessionTest, DestroyingRaisesTheHookInnermostFirstThenTheBlockDies) {
    SubsystemBlock& sub = subsystemWithTwo(top_->getRootGraph());
    VQBlock& lone = session_->addBlock(top_->getRootGraph(), 1, "Gain", "Lone");
    // The handles are read while the blocks live, because the references dangle after the
    // destruction and a handle can still be looked up.
    const double subHandle = sub.getHandle(), loneHandle = lone.getHandle();
    takeLog();
    session_->destroy(sub);
    EXPECT_THAT(takeLog(),
                ElementsAre("DestroyBlock bd=top blk=top/Sub/A", "DestroyBlock bd=top blk=top/Sub/B",
                            "DestroyBlock bd=top blk=top/Sub"));
    EXPECT_TRUE(gone(subHandle));

    // A removed block is destroyed with the diagram it was removed from.
    ASSERT_TRUE(session_->remove(lone));
    takeLog();
    session_->clearUndoHistory();
    // The path is the bare name since the block lies in no graph any more, yet the hook still gets
    // the model it was removed from.
    EXPECT_THAT(takeLog(), ElementsAre("DestroyBlock bd=top blk=Lone"));
    EXPECT_TRUE(gone(loneHandle));
}

TEST_F(SessionTest, CopyingClearsTheClipboardThenClonesEveryBlockIntoIt) {
    SubsystemBlock& sub = subsystemWithTwo(top_->getRootGraph());
    VQBlock& gain = session_->addBlock(top_->getRootGraph(), 1, "Gain", "G");
    takeLog();
    // The clipboard is empty, so no clear hook comes first. The copies' paths lack the
    // "<clipboard>" prefix because each clone hook runs before the copy is placed there; the end
    // hook shows them placed.
    session_->copy({&sub}, 1);
    EXPECT_THAT(takeLog(), ElementsAre("BeginCopyToScrapGraph option=1 blocks={top/Sub}",
                                       "CloneBlock bd=top source=top/Sub copy=Sub",
                                       "CloneBlock bd=top source=top/Sub/A copy=Sub/A",
                                       "CloneBlock bd=top source=top/Sub/B copy=Sub/B",
                                       "EndCopyToScrapGraph option=1 blocks={<clipboard>/Sub}"));
    const double held = vqGraph::getClipboardGraph()->blocks().at(0)->getHandle();

    // The clear hook carries the option of the copy that is starting, 0, and not the 1 with which
    // the old contents were copied.
    session_->copy({&gain}, 0);
    EXPECT_THAT(takeLog(), ElementsAre("ClearScrapGraph option=0 blocks={<clipboard>/Sub}",
                                       "BeginCopyToScrapGraph option=0 blocks={top/G}",
                                       "CloneBlock bd=top source=top/G copy=G",
                                       "EndCopyToScrapGraph option=0 blocks={<clipboard>/G}"));
    // The old contents are destroyed, although the log above holds no destroy hook for them.
    EXPECT_TRUE(gone(held));

    session_->clearClipboard();
    EXPECT_THAT(takeLog(), ElementsAre("ClearScrapGraph option=0 blocks={<clipboard>/G}"));
    // With nothing in the clipboard the clear hook is not raised at all.
    session_->clearClipboard();
    EXPECT_THAT(takeLog(), IsEmpty());
}

TEST_F(SessionTest, PastingClonesAndAddsEachBlockKeepingIdentifiersOnlyWhereTheyAreFree) {
    SubsystemBlock& sub = subsystemWithTwo(top_->getRootGraph());
    session_->copy({&sub});
    takeLog();

    // Into another model every identifier is free.
    VQRootBD& other = vqhost::newModel("other");
    // Clone hooks get the target model as their diagram. All of them come before the first add
    // hook, and the success hook follows the end hook with the same pasted blocks.
    std::vector<VQBlock*> there = session_->paste(other.getRootGraph(), 1);
    EXPECT_THAT(takeLog(), ElementsAre("BeginPasteFromScrapGraph option=1 blocks={<clipboard>/Sub}",
                                       "CloneBlock bd=other source=<clipboard>/Sub copy=Sub",
                                       "CloneBlock bd=other source=<clipboard>/Sub/A copy=Sub/A",
                                       "CloneBlock bd=other source=<clipboard>/Sub/B copy=Sub/B",
                                       "AddBlock bd=other blk=other/Sub", "AddBlock bd=other blk=other/Sub/A",
                                       "AddBlock bd=other blk=other/Sub/B",
                                       "EndPasteFromScrapGraph option=1 blocks={other/Sub}",
                                       "SuccessfulPasteFromScrapGraph option=1 blocks={other/Sub}"));
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(qid(*there[0]), "other:" + sub.getQIDId());

    // Back into the same model the copies need identifiers of their own, also those inside.
    std::vector<VQBlock*> here = session_->paste(top_->getRootGraph());
    ASSERT_EQ(here.size(), 1u);
    std::set<std::string> qids;
    // Starts with the two outer blocks in the root graph, Sub and its copy, and adds the two inner
    // blocks of each: 2 + 2 * 2 = 6 identifiers, which must all differ.
    std::vector<VQBlock*> all = top_->getRootGraph()->blocks();
    for (VQBlock* b : {&sub, static_cast<SubsystemBlock*>(here[0])})
        for (VQBlock* inner : b->getChildGraph()->blocks()) all.push_back(inner);
    for (VQBlock* b : all) EXPECT_TRUE(qids.insert(qid(*b)).second) << qid(*b);
    EXPECT_EQ(qids.size(), 6u);
}

TEST_F(SessionTest, DragAndCustomClonesBracketTheCloneWithTheManagersCalls) {
    VQBlock& gain = session_->addBlock(top_->getRootGraph(), 1, "Gain", "G");
    takeLog();
    // The copy keeps the name G, so source and copy both read top/G in the log. Their identifiers
    // are what tells them apart.
    VQBlock& dropped = session_->dragCopy(gain, top_->getRootGraph());
    EXPECT_THAT(takeLog(), ElementsAre("BeginExecuteDrop", "startDragAndDrop {top/G}",
                                       "CloneBlock bd=top source=top/G copy=G", "AddBlock bd=top blk=top/G",
                                       "endDragAndDrop {top/G}", "EndExecuteDrop", "SuccessfulDrop"));
    EXPECT_NE(qid(dropped), qid(gain));

    // A custom clone has its own pair of bracketing calls and raises none of the drop hooks.
    session_->customClone(gain, top_->getRootGraph());
    EXPECT_THAT(takeLog(), ElementsAre("startCustomClone {top/G}", "CloneBlock bd=top source=top/G copy=G",
                                       "AddBlock bd=top blk=top/G", "endCustomClone {top/G}"));
}

TEST_F(SessionTest, OpeningAModelRaisesThePostLoadHookOnceItIsLoaded) {
    // The builder raises no hooks, so after the save and close the log is still empty and the
    // entry below comes from opening alone.
    vqhost::addBlock(top_->getRootGraph(), 1, "Gain", "G");
    vqhost::saveModel(top_);
    vqhost::closeModel(top_);
    VQRootBD* bd = session_->open("top");
    ASSERT_NE(bd, nullptr);
    EXPECT_THAT(takeLog(), ElementsAre("PostModelLoad bd=top blocks=1"));
    // A model that is already loaded is handed back as it is, without another post-load hook. An
    // unknown name gives null, again with no hook.
    EXPECT_EQ(session_->open("top"), bd);
    EXPECT_EQ(session_->open("nowhere"), nullptr);
    EXPECT_THAT(takeLog(), IsEmpty());
}

TEST_F(SessionTest, SavingAsksBeforeTheWriteAndTellsAfterItUnderTheNameTheModelHasThen) {
    // Null means that the save was not refused. What the post-save service answers goes to the
    // warning log and not to the caller.
    EXPECT_EQ(session_->save(*top_), nullptr);
    EXPECT_THAT(takeLog(), ElementsAre("PreModelSave top top->top", "PostModelSave top top->top written=1"));
    // The model takes its new name between the two calls: the first entry still says top, the
    // second says renamed.
    EXPECT_EQ(session_->saveAs(*top_, "renamed"), nullptr);
    EXPECT_THAT(takeLog(),
                ElementsAre("PreModelSave top top->renamed", "PostModelSave renamed top->renamed written=1"));
    // The host takes over what the plug-in answers after a save.
    EXPECT_THAT(warningKeys(), ElementsAre("Saved", "Saved"));

    refuseSave_ = true;
    vqhost::deleteModelFile("renamed");
    // A refusal before the write comes back to the caller, who owns it. No post-save call follows,
    // no file is written and the model keeps its name.
    vqhost::DiagnosticPtr refusal = session_->saveAs(*top_, "third");
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->items().at(0).getKey(), "NoSave");
    EXPECT_THAT(takeLog(), ElementsAre("PreModelSave renamed renamed->third"));
    EXPECT_FALSE(vqhost::hasModelFile("third"));
    EXPECT_EQ(top_->getName(), vqsvString(u"renamed"));
}

TEST_F(SessionTest, ClosingAsksThePlugInAndARefusalKeepsTheModel) {
    VQBlock& gain = session_->addBlock(top_->getRootGraph(), 1, "Gain", "G");
    refuseClose_ = true;
    takeLog();
    // The thrown refusal is caught by the host, shown as a warning and turned into false; the
    // model stays loaded.
    EXPECT_FALSE(session_->close(*top_));
    EXPECT_THAT(takeLog(), ElementsAre("checkModelCloseAccess top"));
    EXPECT_THAT(warningKeys(), ElementsAre("Open"));
    EXPECT_TRUE(vqhost::isLiveDiagram(top_));

    refuseClose_ = false;
    const double gainHandle = gain.getHandle();
    // Gain now lives in the undo history, not in the model's graph. Closing must still destroy it
    // and leave nothing to undo.
    ASSERT_TRUE(session_->remove(gain));
    takeLog();
    EXPECT_TRUE(session_->close(*top_));
    // The model's removed blocks go with it, as its other blocks do: no block event for any of them.
    EXPECT_THAT(takeLog(), ElementsAre("checkModelCloseAccess top", "DestroyModel bd=top"));
    EXPECT_FALSE(vqhost::isLiveDiagram(top_));
    EXPECT_TRUE(gone(gainHandle));
    EXPECT_EQ(session_->undoRemove(), nullptr);
}

TEST_F(SessionTest, ParameterSignalAndQIDChangesAreMadeBeforeTheirHooks) {
    VQBlock& gain = session_->addBlock(top_->getRootGraph(), 1, "Gain", "G", "5");
    // A second output port is needed because getOutputPort() counts from zero: index 1 is the port
    // logged as "top/G:2".
    gain.setNumOutputPorts(2);
    takeLog();
    session_->setParameter(gain, "Gain", "3");
    session_->setSignalName(*gain.getOutputPort(1), "speed");
    session_->setSignalLabel(*gain.getOutputPort(1), "v");
    session_->renumberQIDSpace(gain, "9");
    // "now=3" shows the parameter changed when the hook ran, and the last entry gives the full
    // identifiers before and after, from top:5 to top:9.
    EXPECT_THAT(takeLog(), ElementsAre("BlockParamChange bd=top blk=top/G prm=Gain value=3 now=3",
                                       "SetSignalName bd=top port=top/G:2 name=speed",
                                       "SetSignalLabel bd=top blk=top/G port=top/G:2 label=v",
                                       "QIDSpaceUpdate blk=top/G old=top:5 new=top:9"));
    EXPECT_EQ(gain.getOutputPort(1)->getSignalLabel(), vqsvString(u"v"));
}

TEST_F(SessionTest, ARenumberingOntoAnIdentifierTakenInTheSpaceIsRefused) {
    VQBlock& a = session_->addBlock(top_->getRootGraph(), 1, "Gain", "A", "5");
    VQBlock& b = session_->addBlock(top_->getRootGraph(), 1, "Gain", "B", "6");
    VQBlock& c = session_->addBlock(top_->getRootGraph(), 1, "Gain", "C", "7");
    ASSERT_TRUE(session_->remove(c));
    takeLog();
    EXPECT_THROW(session_->renumberQIDSpace(a, "6"), std::invalid_argument) << "a block lying there has it";
    EXPECT_THROW(session_->renumberQIDSpace(a, "7"), std::invalid_argument)
        << "a removed block may come back";
    EXPECT_THROW(session_->renumberQIDSpace(c, "9"), std::invalid_argument) << "removed, it lies in no graph";
    // The three refused calls raise no hook, and block A keeps its identifier 5.
    EXPECT_THAT(takeLog(), IsEmpty());
    EXPECT_EQ(qid(a), "top:5");
    session_->renumberQIDSpace(b, "6");  // its own: nothing changes but the hook
    EXPECT_THAT(takeLog(), ElementsAre("QIDSpaceUpdate blk=top/B old=top:6 new=top:6"));
    EXPECT_EQ(qid(b), "top:6");
    // C gets back 7, which it could not have done had the renumbering of A onto 7 been allowed.
    EXPECT_EQ(session_->undoRemove(), &c);
    EXPECT_EQ(qid(c), "top:7");
}

TEST_F(SessionTest, LinksAndReferencesAreChangedBeforeTheirHooks) {
    // The library, the reference and the link are made through the builder, so the log starts with
    // the first session call.
    VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
    SubsystemBlock& libBlock = vqhost::addSubsystem(lib.getRootGraph(), "Ref");
    vqhost::addBlock(libBlock.get_subsystem_graph(), 1, "Gain", "Inner", "7");
    SubsystemBlock& ref = vqhost::addSubsystem(top_->getRootGraph(), "R");
    vqhost::linkToLibrary(ref, "lib/Ref");

    session_->instantiateReference(ref);
    ASSERT_EQ(ref.get_subsystem_graph()->blocks().size(), 1u);
    const VQBlock* first = ref.get_subsystem_graph()->blocks()[0];
    // The contents bring the library's identifier 7, which is still free in top, so it is kept.
    EXPECT_EQ(qid(*first), "top:7");
    const double firstHandle = first->getHandle();
    session_->reinstantiateReference(ref);
    ASSERT_EQ(ref.get_subsystem_graph()->blocks().size(), 1u);
    // Instantiating again replaces the block: the old handle is dead and a new block carries the
    // same identifier. No destroy hook is raised for the replaced contents, as the log below
    // shows.
    EXPECT_TRUE(gone(firstHandle));
    EXPECT_EQ(qid(*ref.get_subsystem_graph()->blocks()[0]), "top:7");
    session_->breakLibraryLink(ref);
    EXPECT_FALSE(ref.getPlatformInfo().getGrBlockIsLinked());
    session_->reportEditBatch(*top_);
    EXPECT_THAT(takeLog(), ElementsAre("ReferenceInstantiated bd=top blk=top/R",
                                       "ReferenceReinstantiated bd=top blk=top/R",
                                       "BreakLibraryLink bd=top blk=top/R", "EditBatch bd=top"));

    SubsystemBlock& unlinked = vqhost::addSubsystem(top_->getRootGraph(), "U");
    EXPECT_THROW(session_->instantiateReference(unlinked), std::logic_error);

    // A second link to the same library block finds the library's identifier taken: its contents
    // get another one, and keep it when instantiated again.
    SubsystemBlock& again = vqhost::addSubsystem(top_->getRootGraph(), "R2");
    vqhost::linkToLibrary(again, "lib/Ref");
    session_->instantiateReference(again);
    // Kept as text, because the block it comes from is destroyed by the next call.
    const std::string given = qid(*again.get_subsystem_graph()->blocks().at(0));
    EXPECT_NE(given, "top:7");
    session_->reinstantiateReference(again);
    EXPECT_EQ(qid(*again.get_subsystem_graph()->blocks().at(0)), given);
}

// The loaded models that the compiled model references join its compilation; a compiled diagram
// that the hooks were given stays the model's compiled diagram on the next compilation.
TEST_F(SessionTest, ACompilationTakesInTheReferencedModels) {
    // Compiling mid alone first gives it a compiled diagram whose top is mid itself, so the change
    // of top in the next compilation can be seen.
    VQRootBD& mid = vqhost::newModel("mid");
    vqhost::addModelRef(top_->getRootGraph(), "toMid", "mid");
    session_->compile(mid);
    const VQCompBD* midCompiled = mid.getCompBd(true);
    ASSERT_NE(midCompiled, nullptr);
    EXPECT_EQ(midCompiled->getTopModel(), &mid);

    session_->compile(*top_);
    const VQCompBD* topCompiled = top_->getCompBd(true);
    ASSERT_NE(topCompiled, nullptr);
    EXPECT_EQ(topCompiled->getTopModel(), top_);
    // The referenced model keeps the same compiled diagram object; what changes is its top model,
    // from mid to top.
    EXPECT_EQ(mid.getCompBd(true), midCompiled);
    EXPECT_EQ(midCompiled->getTopModel(), top_);
    session_->compile(*top_);
    EXPECT_EQ(top_->getCompBd(true), topCompiled);

    session_->destroyCompiledDiagram(*top_);
    // Destroying top's compiled diagram leaves the one of the referenced model in place.
    EXPECT_EQ(mid.getCompBd(true), midCompiled);
    // Three compilations raise the four compile hooks once each. The referenced model adds no
    // round of its own, so there are 3 * 4 entries and then the single destroy.
    EXPECT_THAT(takeLog(), ElementsAre("StartOfMasterCompile", "StartOfCompile", "PostUpdateReference",
                                       "EndOfModelCompile", "StartOfMasterCompile", "StartOfCompile",
                                       "PostUpdateReference", "EndOfModelCompile", "StartOfMasterCompile",
                                       "StartOfCompile", "PostUpdateReference", "EndOfModelCompile",
                                       "DestroyCBD top=top"));
}

TEST_F(SessionTest, CompilingAndSimulatingRaiseTheirHooksInTheHostsOrder) {
    session_->compile(*top_);
    ASSERT_NE(top_->getCompBd(true), nullptr);
    session_->destroyCompiledDiagram(*top_);
    EXPECT_EQ(top_->getCompBd(true), nullptr);
    // There is no compiled diagram left, so this second call raises nothing and the log holds just
    // one DestroyCBD.
    session_->destroyCompiledDiagram(*top_);
    session_->simulate();
    EXPECT_THAT(takeLog(), ElementsAre("StartOfMasterCompile", "StartOfCompile", "PostUpdateReference",
                                       "EndOfModelCompile", "DestroyCBD top=top", "StartOfLink",
                                       "PreStartOfSim", "EndOfLink", "RunTimeUpdate"));
}

TEST_F(SessionTest, TheHostShowsAndDestroysWhatHooksAnswerOrThrow) {
    answerDiagnostics_(true);
    VQBlock& gain = session_->addBlock(top_->getRootGraph(), 1, "Gain", "G");
    session_->setParameter(gain, "Gain", "2");
    session_->renumberQIDSpace(gain, "8");
    session_->compile(*top_);
    session_->destroyCompiledDiagram(*top_);
    // The four answers come from the add, parameter, identifier and compiled-diagram destroy
    // hooks. The compile hooks give none.
    EXPECT_THAT(warningKeys(), ElementsAre("Answered", "Answered", "Answered", "Answered"));
    vqhost::clearWarningLog();

    // A host exception from one hook is shown, and the operation goes on with the next hook.
    answerDiagnostics_(false);
    // The plug-in logs a hook before throwing from it, so the clone still shows. That the log ends
    // with SuccessfulDrop proves that the rest of the drag went on.
    throwIn_("CloneBlock");
    session_->dragCopy(gain, top_->getRootGraph());
    EXPECT_THAT(warningKeys(), ElementsAre("Thrown"));
    EXPECT_EQ(takeLog().back(), "SuccessfulDrop");
}

TEST_F(SessionTest, TheObserverSeesEachOperationOnceAfterItEnded) {
    std::vector<std::string> seen;
    session_->setAfterEachOperation([&](const std::string& op) {
        // The size of the log at the time of the call shows that the observer runs after the
        // operation's last hook.
        seen.push_back(op + " after " + std::to_string(log_->size()) + " hooks");
    });
    VQBlock& gain = session_->addBlock(top_->getRootGraph(), 1, "Gain", "G");
    session_->copy({&gain});
    session_->copy({&gain});
    // The add raises 1 hook. The first copy raises begin, clone and end, which makes 4; the second
    // also clears the clipboard first, so it adds 4 and ends at 8.
    EXPECT_THAT(seen, ElementsAre("add after 1 hooks", "copy after 4 hooks", "copy after 8 hooks"));
}

// The identifiers of a removed block stay taken in the whole QID space it left, whichever graph of
// that space a block joins and however it comes, so that undoing the removal never renumbers.
TEST_F(SessionTest, NothingPlacedInTheSpaceTakesTheIdentifierOfARemovedBlock) {
    // Each case is one way for a block to enter a graph. place() answers the block whose
    // identifier is to be checked, which for the library case is the one inside the new reference.
    struct Case {
        const char* how;
        std::function<VQBlock*(vqGraph* into, VQBlock& source)> place;
    };
    const Case cases[] = {
        {"add asking for it",
         [&](vqGraph* into, VQBlock&) { return &session_->addBlock(into, 1, "Gain", "New", "3"); }},
        {"paste",
         [&](vqGraph* into, VQBlock& source) {
             session_->copy({&source});
             return session_->paste(into).at(0);
         }},
        {"drag copy", [&](vqGraph* into, VQBlock& source) { return &session_->dragCopy(source, into); }},
        {"custom clone",
         [&](vqGraph* into, VQBlock& source) { return &session_->customClone(source, into); }},
        {"library instantiation",
         [&](vqGraph* into, VQBlock&) {
             // The new reference itself gets some free identifier; what matters is its contents,
             // which carry 3 in the library.
             SubsystemBlock& ref = session_->addSubsystem(into, "R");
             vqhost::linkToLibrary(ref, "lib/Ref");
             session_->instantiateReference(ref);
             return ref.get_subsystem_graph()->blocks().at(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The same session serves all cases, so the host is emptied and the models are built anew
        // each time. top_ and the references from the round before are dead after this call.
        vqhost::resetHost();
        // top: G (1) and Sub (2) holding A (3), sharing the model's QID space; Own (4) opens one.
        top_ = &vqhost::newModel("top");
        session_->addBlock(top_->getRootGraph(), 1, "Gain", "G", "1");
        SubsystemBlock& sub = session_->addSubsystem(top_->getRootGraph(), "Sub", false, "2");
        VQBlock& a = session_->addBlock(sub.get_subsystem_graph(), 1, "Gain", "A", "3");
        SubsystemBlock& own = session_->addSubsystem(top_->getRootGraph(), "Own", true, "4");
        // Whatever is copied carries identifier 3, as the library's contents do.
        VQBlock& source = vqhost::addBlock(vqhost::newModel("other").getRootGraph(), 1, "Gain", "Src", "3");
        SubsystemBlock& libRef =
            vqhost::addSubsystem(vqhost::newModel("lib", VQ_BD_LIBRARY).getRootGraph(), "Ref");
        vqhost::addBlock(libRef.get_subsystem_graph(), 1, "Gain", "Inner", "3");
        // From here on 3 belongs to no block in top, yet it must stay reserved for A.
        ASSERT_TRUE(session_->remove(a));

        // Into the root graph, not the graph A left: the same QID space.
        const VQBlock* placed = c.place(top_->getRootGraph(), source);
        EXPECT_NE(placed->getQIDId(), "3");
        // Another QID space has identifier 3 free.
        EXPECT_EQ(c.place(own.get_subsystem_graph(), source)->getQIDId(), "3");
        takeLog();

        EXPECT_EQ(session_->undoRemove(), &a);
        // A lone add hook, without a QIDSpaceUpdate, shows that A came back under its old number.
        EXPECT_THAT(takeLog(), ElementsAre("AddBlock bd=top blk=top/Sub/A"));
        EXPECT_EQ(qid(a), "top:3");
        // The lookup must lead to the right object in both directions: 3 to A, and the new
        // identifier to the block placed meanwhile.
        EXPECT_EQ(vqObjectAsBlock(QIDServiceVQ::find("top:3")), &a);
        EXPECT_EQ(vqObjectAsBlock(QIDServiceVQ::find(qid(*placed))), placed);
    }
}

TEST_F(SessionTest, UndoingARemovalBringsBackEveryIdentifierInsideIt) {
    SubsystemBlock& sub = subsystemWithTwo(top_->getRootGraph());
    VQBlock& a = *sub.get_subsystem_graph()->blocks().at(0);
    VQBlock& b = *sub.get_subsystem_graph()->blocks().at(1);
    const std::string qids[] = {qid(sub), qid(a), qid(b)};
    ASSERT_TRUE(session_->remove(sub));
    SubsystemBlock& other = session_->addSubsystem(top_->getRootGraph(), "Other");
    // With Other, seven blocks are added while Sub and its contents are away. Any of them would
    // take a freed number if the three identifiers were not held back.
    for (const char* name : {"P", "Q", "R"}) {
        session_->addBlock(top_->getRootGraph(), 1, "Gain", name);
        session_->addBlock(other.get_subsystem_graph(), 1, "Gain", name);
    }
    takeLog();

    ASSERT_EQ(session_->undoRemove(), &sub);
    EXPECT_THAT(takeLog(), ElementsAre("AddBlock bd=top blk=top/Sub", "AddBlock bd=top blk=top/Sub/A",
                                       "AddBlock bd=top blk=top/Sub/B"));
    const VQBlock* back[] = {&sub, &a, &b};
    // The two arrays run in parallel. Each block must have its old identifier, and looking that
    // identifier up must find the same block.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(qid(*back[i]), qids[i]);
        EXPECT_EQ(vqObjectAsBlock(QIDServiceVQ::find(qids[i])), back[i]);
    }
}

// Only the builder's set-up can give a removed block's identifier away meanwhile; the block that
// comes back is then renumbered, and the plug-in told so as when the QID space is renumbered.
TEST_F(SessionTest, AnIdentifierGivenAwayMeanwhileIsRenumberedOnUndoAndThePlugInTold) {
    VQBlock& g = session_->addBlock(top_->getRootGraph(), 1, "Gain", "G", "1");
    session_->addBlock(top_->getRootGraph(), 1, "Gain", "H", "2");
    ASSERT_TRUE(session_->remove(g));
    // The builder hands out 1 although the removed G still counts on it; the session's own add
    // would have refused to give it away.
    VQBlock& taker = vqhost::addBlock(top_->getRootGraph(), 1, "Gain", "Taker", "1");
    takeLog();

    ASSERT_EQ(session_->undoRemove(), &g);
    EXPECT_EQ(qid(taker), "top:1");
    // 1 belongs to Taker and 2 to H, so G gets 3.
    EXPECT_EQ(qid(g), "top:3");
    // The add hook comes first, and the update then names both the old and the new identifier.
    EXPECT_THAT(takeLog(),
                ElementsAre("AddBlock bd=top blk=top/G", "QIDSpaceUpdate blk=top/G old=top:1 new=top:3"));
    EXPECT_EQ(vqObjectAsBlock(QIDServiceVQ::find("top:1")), &taker);
    EXPECT_EQ(vqObjectAsBlock(QIDServiceVQ::find("top:3")), &g);
}

// A removal whose graph is gone cannot be undone: the removed block goes with what held its graph,
// its destroy hook raised as destroy raises it for a removed block, and undo passes over it.
TEST_F(SessionTest, RemovedBlocksGoWithTheGraphTheyLeft) {
    // The two functions run in order, with the log emptied between them, so hooks lists just what
    // the destruction raises. A null answer from the first means that the removal was refused.
    struct Case {
        const char* how;
        // Removes a block and answers it; what the case then destroys holds the graph it left.
        std::function<VQBlock*()> removeOne;
        std::function<void()> destroyItsGraph;
        std::vector<std::string> hooks;
    };
    // sub and ref carry the holder from a case's first function to its second, as the lambdas
    // capture them by reference. They are set anew in each round and dangle once the holder is
    // destroyed.
    SubsystemBlock* sub = nullptr;
    SubsystemBlock* ref = nullptr;
    // Leaves B in Sub, so that the cases can show where the removed A falls in the order: after
    // the blocks still inside and before the subsystem itself.
    auto removeA = [&]() -> VQBlock* {
        sub = &subsystemWithTwo(top_->getRootGraph());
        VQBlock* a = sub->get_subsystem_graph()->blocks().at(0);
        return session_->remove(*a) ? a : nullptr;
    };
    const Case cases[] = {
        {"destroying the subsystem",
         removeA,
         [&] { session_->destroy(*sub); },
         {"DestroyBlock bd=top blk=top/Sub/B", "DestroyBlock bd=top blk=A",
          "DestroyBlock bd=top blk=top/Sub"}},
        {"destroying the subsystem removed after it",
         [&] {
             VQBlock* a = removeA();
             // Sub is removed as well, so it lies in no graph and its paths lose the "top/" part:
             // B is logged as "Sub/B".
             return session_->remove(*sub) ? a : nullptr;
         },
         [&] { session_->destroy(*sub); },
         {"DestroyBlock bd=top blk=Sub/B", "DestroyBlock bd=top blk=A", "DestroyBlock bd=top blk=Sub"}},
        {"clearing the undo history",
         [&] {
             VQBlock* a = removeA();
             // Both removals are in the undo history here, but A goes with Sub and its destroy
             // hook is raised once, not twice.
             return session_->remove(*sub) ? a : nullptr;
         },
         [&] { session_->clearUndoHistory(); },
         {"DestroyBlock bd=top blk=Sub/B", "DestroyBlock bd=top blk=A", "DestroyBlock bd=top blk=Sub"}},
        {"re-instantiating the reference that holds it",
         [&]() -> VQBlock* {
             SubsystemBlock& libRef =
                 vqhost::addSubsystem(vqhost::newModel("lib", VQ_BD_LIBRARY).getRootGraph(), "Ref");
             SubsystemBlock& inner = vqhost::addSubsystem(libRef.get_subsystem_graph(), "Inner");
             vqhost::addBlock(inner.get_subsystem_graph(), 1, "Gain", "X");
             ref = &session_->addSubsystem(top_->getRootGraph(), "R");
             vqhost::linkToLibrary(*ref, "lib/Ref");
             session_->instantiateReference(*ref);
             // Goes from R through Inner to X. The removed block thus lies one level below the
             // graph that is replaced, and the host must find it there; of all the old contents it
             // is the only one with a destroy hook.
             VQBlock* x = ref->get_subsystem_graph()->blocks().at(0)->getChildGraph()->blocks().at(0);
             return session_->remove(*x) ? x : nullptr;
         },
         [&] { session_->reinstantiateReference(*ref); },
         {"DestroyBlock bd=top blk=X", "ReferenceReinstantiated bd=top blk=top/R"}},
        {"clearing the clipboard that holds it",
         [&]() -> VQBlock* {
             session_->copy({&subsystemWithTwo(top_->getRootGraph())});
             // The block comes from the clipboard's copy of Sub and not from the model. The
             // clipboard belongs to no model, hence "bd=null" in the expected hook.
             VQBlock* a = vqGraph::getClipboardGraph()->blocks().at(0)->getChildGraph()->blocks().at(0);
             return session_->remove(*a) ? a : nullptr;
         },
         [&] { session_->clearClipboard(); },
         {"ClearScrapGraph option=0 blocks={<clipboard>/Sub}", "DestroyBlock bd=null blk=A"}},
        // A closing model's blocks go without a block event, removed ones too.
        {"closing the model",
         removeA,
         [&] { ASSERT_TRUE(session_->close(*top_)); },
         {"checkModelCloseAccess top", "DestroyModel bd=top"}},
        {"closing the model through the builder", removeA, [&] { vqhost::closeModel(top_); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Sets the host back for each case. Some of them close the model, so top_ has to be given
        // a new one.
        vqhost::resetHost();
        top_ = &vqhost::newModel("top");
        VQBlock* removed = c.removeOne();
        ASSERT_NE(removed, nullptr);
        // Read before the destruction, after which the pointer may not be used; the checks below
        // go by the handle.
        const double handle = removed->getHandle();
        takeLog();
        c.destroyItsGraph();
        EXPECT_THAT(takeLog(), ElementsAreArray(c.hooks));
        // Undoing then runs until the history is empty. It may bring back other blocks, but none
        // with the handle of the destroyed one.
        EXPECT_TRUE(gone(handle));
        // Whatever else is left to undo, nothing of the removed block is.
        while (VQBlock* back = session_->undoRemove()) EXPECT_NE(back->getHandle(), handle);
    }
}

}  // namespace
