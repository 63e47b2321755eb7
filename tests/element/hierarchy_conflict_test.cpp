/*
 * Builds one fixed set of host models for each test, then asks checkForBlkMapHierarchyConflict
 * whether one of them may reference another. Each table row supplies an arrangement to run first,
 * usually a compilation, and two choosers that pick the referenced and the referencing model. The
 * fixture runs the arrangement, resolves the choosers and owns the returned diagnostic. One suite
 * expects exactly one message with a given key, arguments and rendered text, and the other expects
 * null. The host's models are shared state, so the fixture resets the host around every test.
 */
#include "zqk/blkmap/hierarchy_conflict.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"

namespace zqk::blkmap::sharedutils {
namespace {

using Diagnostic = std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter>;

// The design "design" opens "observed" through its observer reference and "injected" through its
// injector reference. "design", "observed", "injected" and the standalone "solo" each reference
// "shared". A second design "other" opens "elsewhere", which references "shared" as well. "lostA"
// and "lostB" are open through context blocks that have been taken out of "design" and lie in no
// model; "lostB" references "shared".
struct Models {
    // Creates every model before wiring any of them, because the steps below dereference the
    // stored pointers. The wiring then has two parts: context blocks that tie a model to a design,
    // and "ref" blocks that point at "shared" by name.
    Models() {
        design = &vqhost::newModel("design");
        observed = &vqhost::newModel("observed");
        injected = &vqhost::newModel("injected");
        shared = &vqhost::newModel("shared");
        solo = &vqhost::newModel("solo");
        other = &vqhost::newModel("other");
        elsewhere = &vqhost::newModel("elsewhere");
        lostA = &vqhost::newModel("lostA");
        lostB = &vqhost::newModel("lostB");

        // The link is made from both ends. The block in the holder's root graph names the context
        // model through a parameter, and the context model's activeContextBlock points back at
        // that block. The design is therefore found through the graph the block lies in.
        observed->activeContextBlock = &contextBlock(*design, "ObserverReference", "obs", "observed");
        injected->activeContextBlock = &contextBlock(*design, "InjectorReference", "inj", "injected");
        elsewhere->activeContextBlock = &contextBlock(*other, "ObserverReference", "obs", "elsewhere");
        // The block is first added to "design" and then removed, so lostA still has an active
        // context block but that block no longer has an owner graph to lead to a design.
        lostA->activeContextBlock = &takenOut(contextBlock(*design, "ObserverReference", "lostObs", "lostA"));
        lostB->activeContextBlock = &takenOut(contextBlock(*design, "InjectorReference", "lostInj", "lostB"));

        // Leaves out lostA, which still serves as a referencing model in the tables. A model on
        // this list brings "shared" into its hierarchy when it is compiled as the top model.
        for (VQRootBD* m : {design, observed, injected, solo, elsewhere, lostB})
            vqhost::addModelRef(m->getRootGraph(), "ref", "shared");
    }

    // Removes the block from its graph and takes over ownership. The returned reference stays
    // valid when the vector grows, because the vector moves the owning pointers and not the blocks
    // themselves.
    VQBlock& takenOut(VQBlock& b) {
        detached.push_back(b.getPlatformInfo().getOwnerGraph()->removeBlock(&b));
        return *detached.back();
    }
    // A context block of the type, naming its context model as the sibling library reads it.
    static VQBlock& contextBlock(VQRootBD& holder, const std::string& typeName, const std::string& name,
                                 const std::string& contextModel) {
        VQBlock& b = vqhost::addBlock(holder.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, typeName, name);
        // The parameter name depends on the block type: "ObserverReference" gets
        // ObserverModelName, and any other type name is treated as an injector.
        vqhost::setParam(b, typeName == "ObserverReference" ? "ObserverModelName" : "InjectorModelName",
                         contextModel);
        return b;
    }

    // Plain pointers to models created through the host; destroying this struct does not close
    // them.
    VQRootBD *design, *observed, *injected, *shared, *solo, *other, *elsewhere, *lostA, *lostB;
    // Keeps the removed blocks alive, since lostA and lostB still point at them through
    // activeContextBlock.
    std::vector<std::unique_ptr<VQBlock>> detached;
};

using Arrangement = std::function<void(Models&)>;
// One of the models, chosen once they exist.
using ModelChoice = std::function<const VQRootBD*(const Models&)>;

void noArrangement(Models&) {}
// Takes a pointer to member because the tables are built before any Models object exists. The
// model is looked up when the arrangement runs, so compile(&M::design) compiles the "design" of
// the current test.
Arrangement compile(VQRootBD* Models::*top) {
    return [top](Models& m) { vqhost::compileModelHierarchy(*(m.*top)); };
}
// Deferred in the same way as compile, and reads the member at call time, so it sees changes an
// arrangement has made to the struct.
ModelChoice model(VQRootBD* Models::*which) {
    return [which](const Models& m) { return m.*which; };
}
// Stands for a missing model, so that either argument of the check can be null.
ModelChoice noModel() {
    return [](const Models&) { return nullptr; };
}

class HierarchyConflictTest : public ::testing::Test {
protected:
    // The host is cleared first, so the fixed model names can be created afresh whatever ran
    // before.
    void SetUp() override {
        vqhost::resetHost();
        models_ = std::make_unique<Models>();
    }
    void TearDown() override {
        // The detached blocks are destroyed here, before the host is reset.
        models_.reset();
        vqhost::resetHost();
    }

    // The check on the models, arranged first.
    Diagnostic check(const Arrangement& arrange, const ModelChoice& referenced,
                     const ModelChoice& referencing) {
        // Must come before the choosers are called, because an arrangement may compile, close or
        // replace what they go on to read.
        arrange(*models_);
        // The deleter frees the raw result on every path, including an early return from a failed
        // ASSERT. A null result gives an empty Diagnostic.
        return Diagnostic(checkForBlkMapHierarchyConflict(referenced(*models_), referencing(*models_)));
    }

    std::unique_ptr<Models> models_;
};

// ---- Conflicts -----------------------------------------------------------------------------------

struct Conflict {
    // Becomes part of the gtest test name, so it must be unique within its table and use only
    // characters gtest accepts there.
    const char* name;
    Arrangement arrange;
    // The referenced model comes before the referencing one, the reverse of how the row names
    // read: "DesignReferencingItsObserverContextModel" lists observed, then design.
    ModelChoice referenced;
    ModelChoice referencing;
    const char* key;
    // The order belongs to the message key and not to the call. For DesignAndCtxMdlShareRefMdl the
    // design comes first, although observed is the referencing model.
    std::vector<std::u16string> args;  // in order
    std::u16string text;               // the catalog's wording with the arguments in place
};

// Named, so gtest never prints the struct's bytes.
void PrintTo(const Conflict& c, std::ostream* out) { *out << c.name; }

class HierarchyConflictFound : public HierarchyConflictTest,
                               public ::testing::WithParamInterface<Conflict> {};

TEST_P(HierarchyConflictFound, IsNamedWithItsModelsInOrder) {
    const Conflict& c = GetParam();
    const Diagnostic d = check(c.arrange, c.referenced, c.referencing);
    // Stops the test here on null, since the lines below dereference the diagnostic.
    ASSERT_NE(d, nullptr);
    // Exactly one message is expected, which also makes front() valid.
    ASSERT_EQ(d->items().size(), 1u);
    const mirel_core::BaseMsgID& id = d->items().front();
    EXPECT_EQ(id.getCatalog(), "Vornix:ZqkBlkMap");
    EXPECT_EQ(id.getKey(), c.key);
    std::vector<std::u16string> args;
    for (std::size_t i = 0; i < id.getNumArgs(); ++i) {
        // Checked before std::get, which would throw on another alternative. The index is printed
        // to show which argument had the wrong type.
        ASSERT_TRUE(std::holds_alternative<std::u16string>(id.getArg(i))) << i;
        args.push_back(std::get<std::u16string>(id.getArg(i)));
    }
    // Comparing whole vectors catches a missing or extra argument as well as a wrong order.
    EXPECT_EQ(args, c.args);
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(id, true), c.text);
}

using M = Models;

// The first seven rows conflict through the two models alone; the last three also need a
// compilation. For example, compiling injected pulls in "shared", and then observed asks for
// "shared" too. Both context blocks lie in design, so the result is TwoCtxMdlsShareRefMdl with
// observed, injected, design and shared, followed by the two context kinds.
const Conflict kConflicts[] = {
    {"DesignReferencingItsObserverContextModel",
     noArrangement,
     model(&M::observed),
     model(&M::design),
     "DesignReferringCtxMdlAsRefMdl",
     {u"design", u"observed", u"Observer"},
     u"Model 'design' cannot reference 'observed', because 'observed' is open in an Observer context of "
     u"'design'."},
    {"DesignReferencingItsInjectorContextModel",
     noArrangement,
     model(&M::injected),
     model(&M::design),
     "DesignReferringCtxMdlAsRefMdl",
     {u"design", u"injected", u"Injector"},
     u"Model 'design' cannot reference 'injected', because 'injected' is open in an Injector context of "
     u"'design'."},
    // Whatever is compiled, the reference itself comes first.
    {"DesignReferencingItsContextModelWhileCompiled",
     compile(&M::design),
     model(&M::observed),
     model(&M::design),
     "DesignReferringCtxMdlAsRefMdl",
     {u"design", u"observed", u"Observer"},
     u"Model 'design' cannot reference 'observed', because 'observed' is open in an Observer context of "
     u"'design'."},
    {"ObserverContextModelReferencingItsDesign",
     noArrangement,
     model(&M::design),
     model(&M::observed),
     "CtxMdlReferringDesignAsRefMdl",
     {u"observed", u"design", u"Observer"},
     u"Model 'observed' cannot reference its design 'design', because 'observed' is open in an Observer "
     u"context of 'design'."},
    {"InjectorContextModelReferencingItsDesign",
     noArrangement,
     model(&M::design),
     model(&M::injected),
     "CtxMdlReferringDesignAsRefMdl",
     {u"injected", u"design", u"Injector"},
     u"Model 'injected' cannot reference its design 'design', because 'injected' is open in an Injector "
     u"context of 'design'."},
    {"ObserverContextModelReferencingTheInjectorOne",
     noArrangement,
     model(&M::injected),
     model(&M::observed),
     "CtxMdlReferringAnotherCtxMdlAsRefMdl",
     {u"observed", u"injected", u"design", u"Observer", u"Injector"},
     u"Model 'observed' cannot reference 'injected': both are open in contexts of design 'design' "
     u"('observed' in an Observer context, 'injected' in an Injector context)."},
    {"InjectorContextModelReferencingTheObserverOne",
     noArrangement,
     model(&M::observed),
     model(&M::injected),
     "CtxMdlReferringAnotherCtxMdlAsRefMdl",
     {u"injected", u"observed", u"design", u"Injector", u"Observer"},
     u"Model 'injected' cannot reference 'observed': both are open in contexts of design 'design' "
     u"('injected' in an Injector context, 'observed' in an Observer context)."},
    {"ContextModelSharingAModelItsDesignCompiles",
     compile(&M::design),
     model(&M::shared),
     model(&M::observed),
     "DesignAndCtxMdlShareRefMdl",
     {u"design", u"observed", u"shared", u"Observer"},
     u"Top model 'design' and model 'observed', open in an Observer context of 'design', cannot both "
     u"reference model 'shared'."},
    {"ObserverContextModelSharingAModelTheInjectorOneCompiles",
     compile(&M::injected),
     model(&M::shared),
     model(&M::observed),
     "TwoCtxMdlsShareRefMdl",
     {u"observed", u"injected", u"design", u"shared", u"Observer", u"Injector"},
     u"Model 'observed' and top model 'injected' are both open in contexts of design 'design' ('observed' "
     u"in an Observer context, 'injected' in an Injector context) and cannot both reference model "
     u"'shared'."},
    {"InjectorContextModelSharingAModelTheObserverOneCompiles",
     compile(&M::observed),
     model(&M::shared),
     model(&M::injected),
     "TwoCtxMdlsShareRefMdl",
     {u"injected", u"observed", u"design", u"shared", u"Injector", u"Observer"},
     u"Model 'injected' and top model 'observed' are both open in contexts of design 'design' ('injected' "
     u"in an Injector context, 'observed' in an Observer context) and cannot both reference model "
     u"'shared'."},
};

// The lambda names each test after its row, so a failure points to the row and not to an index.
INSTANTIATE_TEST_SUITE_P(Conflicts, HierarchyConflictFound, ::testing::ValuesIn(kConflicts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Allowed references --------------------------------------------------------------------------

struct Allowed {
    const char* name;
    Arrangement arrange;
    ModelChoice referenced;
    ModelChoice referencing;
};

void PrintTo(const Allowed& c, std::ostream* out) { *out << c.name; }

// The counterpart suite: the same fixture and call, but the answer must be null.
class HierarchyConflictNone : public HierarchyConflictTest, public ::testing::WithParamInterface<Allowed> {};

TEST_P(HierarchyConflictNone, AnswersNull) {
    const Allowed& c = GetParam();
    const Diagnostic d = check(c.arrange, c.referenced, c.referencing);
    // The message is built only on failure and then shows the unexpected key. The guard avoids
    // calling front() on a diagnostic without items.
    EXPECT_EQ(d, nullptr) << (d && !d->items().empty() ? d->items().front().getKey() : std::string());
}

// Many rows are near misses of the conflicts above, changing one condition.
// ContextModelReferencingAModelNotCompiled drops the compilation from the sharing case. With
// elsewhere compiled, "shared" is in use by a context model, but its block lies in other while
// observed's lies in design, so the designs differ and null is expected.
const Allowed kAllowed[] = {
    {"TwoStandaloneModels", noArrangement, model(&M::shared), model(&M::solo)},
    {"TwoStandaloneModelsInACompilation", compile(&M::solo), model(&M::shared), model(&M::solo)},
    {"TwoStandaloneModelsTheReferencedOneCompiledByADesign", compile(&M::design), model(&M::shared),
     model(&M::solo)},
    {"DesignReferencingAStandaloneModel", compile(&M::design), model(&M::shared), model(&M::design)},
    {"ContextModelReferencingAModelNotCompiled", noArrangement, model(&M::shared), model(&M::observed)},
    {"CompilationLedByTheReferencedModel", compile(&M::shared), model(&M::shared), model(&M::observed)},
    {"CompilationLedByTheReferencingModel", compile(&M::observed), model(&M::shared), model(&M::observed)},
    {"CompilationLedByAStandaloneModel", compile(&M::solo), model(&M::shared), model(&M::observed)},
    {"CompilationLedByAContextModelOfAnotherDesign", compile(&M::elsewhere), model(&M::shared),
     model(&M::observed)},
    {"CompiledDiagramWithoutALinkToItsTopModel",
     [](Models& m) { m.shared->setCompBd(std::make_unique<VQCompBD>()); }, model(&M::shared),
     model(&M::observed)},
    {"CompilationWhoseTopModelHasBeenClosed",
     [](Models& m) {
         // Compiling solo first brings "shared" into its hierarchy; closing it then leaves
         // "shared" with a compilation whose top model is gone.
         vqhost::compileModelHierarchy(*m.solo);
         vqhost::closeModel(m.solo);
         // Clears the pointer so the struct does not keep the address of a closed model.
         m.solo = nullptr;
     },
     model(&M::shared), model(&M::observed)},
    {"ContextModelsOfTwoDesigns", noArrangement, model(&M::elsewhere), model(&M::observed)},
    {"ContextModelReferencingAnotherDesign", noArrangement, model(&M::other), model(&M::observed)},
    {"DesignReferencingAnotherDesignsContextModel", noArrangement, model(&M::elsewhere), model(&M::design)},
    {"NoReferencedModel", noArrangement, noModel(), model(&M::observed)},
    {"NoReferencingModel", noArrangement, model(&M::observed), noModel()},
    // A context block that lies in no model leads to no design, and two missing designs are not
    // one design.
    {"TwoContextModelsWithoutADesign", noArrangement, model(&M::lostA), model(&M::lostB)},
    {"CompilationLedByAContextModelWithoutADesign", compile(&M::lostB), model(&M::shared), model(&M::lostA)},
    {"ContextModelWithoutADesignReferencingOneWithADesign", noArrangement, model(&M::observed),
     model(&M::lostA)},
    {"DesignReferencingAContextModelTakenOutOfIt", noArrangement, model(&M::lostA), model(&M::design)},
};

// Row names need to be unique only within this table, because the two tables feed different
// suites.
INSTANTIATE_TEST_SUITE_P(Allowed, HierarchyConflictNone, ::testing::ValuesIn(kAllowed),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zqk::blkmap::sharedutils
