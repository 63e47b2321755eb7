// The filters and flags of every filtered query, one record at a time: which states of a context
// or mapping-block record each query lists, how the existence queries judge it, and which tests
// come before the filter (a record left out before it never reaches the filter).
#include <gtest/gtest.h>

#include <boost/range/size.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "registry/query_fixture.hpp"
#include "zqk/blkmap/hier_block.hpp"

namespace zqk::blkmap::test {
namespace {

// Checks, for one context record and one mapping-block record, whether the manager's queries
// return them and how often the filters see them. Each row of kCases becomes one parameterised
// test: SetUp builds the design and notes the mapped element, apply changes the design and fixes
// the target records, and run performs the row's query. The test body then compares every Run with
// the same three expected numbers. The filters count through members of the fixture, which run
// copies and clears after each call, so apply has to come first and a filter must not outlive the
// fixture object.
enum class Query {
    ContextsReferencingModel,
    ContextBlksInBD,
    MappingBlksInBD,
    MappingBlksMappedToElement,
    // Lists blocks, not records, so a target record without a block can never be counted here,
    // whatever its flags. That is why PortMissingFromLoadedModel expects 0 for this query but 1
    // for MappingBlksMappedToElement.
    MappingVQBlocksMappedToElement,
    // All four existence forms, the in-context ones with the target's context block.
    Existence,
    // The in-context forms with a context that does not map the element.
    ExistenceInOtherContext,
    CtxAndBlkPairsForHierElement,
    // Takes no filters: its rows expect zero calls of both, and their keep columns have no effect.
    MapBlkAndObjPairsForCtxBlk,
};

// What happened to the situation before the query. The target records are Obs's and P's unless
// the state names a copy.
enum class State {
    Live,
    ContextRemoved,
    ContextCommented,
    ContextInCommentedSubsystem,
    ContextCopied,               // the target context is the clipboard copy of Obs
    ContextCopiedThenDestroyed,  // the same, and Obs destroyed: only the copy maps P
    PortRemoved,
    PortCommented,
    PortInCommentedSubsystem,
    PortDestroyed,               // unbound, deleted, its model loaded
    PortCopied,                  // the target mapping block is the clipboard copy of P
    PortCopiedThenRemoved,       // the same, and P removed
    ContextModelNotLoaded,       // P's record comes from Obs's stored row, "ctx" is closed
    PortMissingFromLoadedModel,  // a stored row names a block that "ctx" (loaded) lacks
};

// One row of kCases, filled by position. The four flags and the three numbers convert silently
// among themselves, so a new or moved field means changing every row in step.
struct Case {
    const char* name;
    Query query;
    State state;
    // The pair queries take no flag for commented blocks: PairsIgnoreCommented passes F, F with
    // Obs commented out and still expects its pair once.
    bool first;   // includeCommented, or includeUnbound for the two pair queries
    // What this flag does to an unbound record depends on the query. With T, F on a destroyed
    // port, PairsUnboundTakenWhateverDeleted expects 1, as unbound alone decides there, while
    // ObjectsUnboundDeleted expects 0, as both flags have to allow it.
    bool second;  // includeDeleted
    // The fixed answer of the context filter for every record it is asked about, so F rejects all
    // contexts and not just the target.
    bool keepContexts;
    bool keepBlocks;
    // Lists expect 0 or 1. The existence queries have three results: 2 in ExistsLive, where the
    // port is in a loaded model, 1 in ExistsOnlyInModelNotLoaded, where the only mapping comes
    // from a stored row of a closed model, and 0 when nothing qualifies.
    int expected;            // how often the target is listed, or the existence result
    // Read together with expected, the call counts tell where a record was dropped. Result 0 with
    // 1 call means that it reached the filter and fell there or later, as in
    // RefsRemovedReachesFilterFirst; 0 with 0 calls means that an earlier test left it out, as in
    // RefsClipboardCopyNeverListed.
    int contextFilterCalls;  // with the target context
    // Counts calls with the target block under any context. PairsClipboardContextNeverListed
    // expects 1 although the copied context is never offered, because Obs itself still maps P.
    int blockFilterCalls;    // with the target mapping block
};

// GoogleTest finds this through argument-dependent lookup when it prints the parameter, so it has
// to stay in the namespace of Case. Without it the row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr bool T = true;
constexpr bool F = false;

// clang-format off
const Case kCases[] = {
    // name                                        query                                   state                              1st 2nd keepC keepB exp cC bC
    {"RefsLive",                                   Query::ContextsReferencingModel,        State::Live,                        T, T, T, T, 1, 1, 0},
    {"RefsRejected",                               Query::ContextsReferencingModel,        State::Live,                        T, T, F, T, 0, 1, 0},
    {"RefsRemovedReachesFilterFirst",              Query::ContextsReferencingModel,        State::ContextRemoved,              T, F, T, T, 0, 1, 0},
    {"RefsRemovedIncluded",                        Query::ContextsReferencingModel,        State::ContextRemoved,              T, T, T, T, 1, 1, 0},
    {"RefsRemovedRejectedByFilter",                Query::ContextsReferencingModel,        State::ContextRemoved,              T, T, F, T, 0, 1, 0},
    {"RefsCommented",                              Query::ContextsReferencingModel,        State::ContextCommented,            F, T, T, T, 0, 1, 0},
    {"RefsCommentedIncluded",                      Query::ContextsReferencingModel,        State::ContextCommented,            T, T, T, T, 1, 1, 0},
    {"RefsInCommentedSubsystem",                   Query::ContextsReferencingModel,        State::ContextInCommentedSubsystem, F, T, T, T, 0, 1, 0},
    {"RefsClipboardCopyNeverListed",               Query::ContextsReferencingModel,        State::ContextCopied,               T, T, T, T, 0, 0, 0},
    {"InBDLive",                                   Query::ContextBlksInBD,                 State::Live,                        T, T, T, T, 1, 1, 0},
    {"InBDRejected",                               Query::ContextBlksInBD,                 State::Live,                        T, T, F, T, 0, 1, 0},
    {"InBDRemoved",                                Query::ContextBlksInBD,                 State::ContextRemoved,              T, F, T, T, 0, 1, 0},
    {"InBDRemovedIncluded",                        Query::ContextBlksInBD,                 State::ContextRemoved,              T, T, T, T, 1, 1, 0},
    {"InBDCommented",                              Query::ContextBlksInBD,                 State::ContextCommented,            F, T, T, T, 0, 1, 0},
    {"InBDInCommentedSubsystem",                   Query::ContextBlksInBD,                 State::ContextInCommentedSubsystem, F, T, T, T, 0, 1, 0},
    {"InBDClipboardCopyNotInTheModel",             Query::ContextBlksInBD,                 State::ContextCopied,               T, T, T, T, 0, 0, 0},

    {"BlksInBDLive",                               Query::MappingBlksInBD,                 State::Live,                        T, T, T, T, 1, 0, 1},
    {"BlksInBDRejected",                           Query::MappingBlksInBD,                 State::Live,                        T, T, T, F, 0, 0, 1},
    {"BlksInBDRemoved",                            Query::MappingBlksInBD,                 State::PortRemoved,                 T, F, T, T, 0, 0, 1},
    {"BlksInBDRemovedIncluded",                    Query::MappingBlksInBD,                 State::PortRemoved,                 T, T, T, T, 1, 0, 1},
    {"BlksInBDCommented",                          Query::MappingBlksInBD,                 State::PortCommented,               F, T, T, T, 0, 0, 1},
    {"BlksInBDCommentedIncluded",                  Query::MappingBlksInBD,                 State::PortCommented,               T, T, T, T, 1, 0, 1},
    {"BlksInBDInCommentedSubsystem",               Query::MappingBlksInBD,                 State::PortInCommentedSubsystem,    F, T, T, T, 0, 0, 1},
    {"BlksInBDUnboundIsNotCommented",              Query::MappingBlksInBD,                 State::PortDestroyed,               F, T, T, T, 1, 0, 1},
    {"BlksInBDUnboundIsDeleted",                   Query::MappingBlksInBD,                 State::PortDestroyed,               F, F, T, T, 0, 0, 1},
    {"BlksInBDClipboardCopyNotInTheModel",         Query::MappingBlksInBD,                 State::PortCopied,                  T, T, T, T, 0, 0, 0},

    {"ToElementLive",                              Query::MappingBlksMappedToElement,      State::Live,                        T, T, T, T, 1, 0, 1},
    {"ToElementRejected",                          Query::MappingBlksMappedToElement,      State::Live,                        T, T, T, F, 0, 0, 1},
    {"ToElementRemoved",                           Query::MappingBlksMappedToElement,      State::PortRemoved,                 T, F, T, T, 0, 0, 1},
    {"ToElementRemovedIncluded",                   Query::MappingBlksMappedToElement,      State::PortRemoved,                 T, T, T, T, 1, 0, 1},
    {"ToElementCommented",                         Query::MappingBlksMappedToElement,      State::PortCommented,               F, T, T, T, 0, 0, 1},
    {"ToElementCommentedIncluded",                 Query::MappingBlksMappedToElement,      State::PortCommented,               T, T, T, T, 1, 0, 1},
    {"ToElementInCommentedSubsystem",              Query::MappingBlksMappedToElement,      State::PortInCommentedSubsystem,    F, T, T, T, 0, 0, 1},
    {"ToElementDestroyedHasNoDiagram",             Query::MappingBlksMappedToElement,      State::PortDestroyed,               T, T, T, T, 0, 0, 0},
    {"ToElementModelNotLoaded",                    Query::MappingBlksMappedToElement,      State::ContextModelNotLoaded,       T, T, T, T, 0, 0, 0},
    {"ToElementMissingBlockOfLoadedModel",         Query::MappingBlksMappedToElement,      State::PortMissingFromLoadedModel,  T, T, T, T, 1, 0, 1},
    {"ToElementClipboardCopy",                     Query::MappingBlksMappedToElement,      State::PortCopied,                  T, T, T, T, 0, 0, 0},
    {"VQBlocksLive",                               Query::MappingVQBlocksMappedToElement,  State::Live,                        T, T, T, T, 1, 0, 1},
    {"VQBlocksRejected",                           Query::MappingVQBlocksMappedToElement,  State::Live,                        T, T, T, F, 0, 0, 1},
    {"VQBlocksRemoved",                            Query::MappingVQBlocksMappedToElement,  State::PortRemoved,                 T, F, T, T, 0, 0, 1},
    {"VQBlocksRemovedIncluded",                    Query::MappingVQBlocksMappedToElement,  State::PortRemoved,                 T, T, T, T, 1, 0, 1},
    {"VQBlocksCommented",                          Query::MappingVQBlocksMappedToElement,  State::PortCommented,               F, T, T, T, 0, 0, 1},
    {"VQBlocksMissingBlockNeverFiltered",          Query::MappingVQBlocksMappedToElement,  State::PortMissingFromLoadedModel,  T, T, T, T, 0, 0, 0},
    {"VQBlocksDestroyed",                          Query::MappingVQBlocksMappedToElement,  State::PortDestroyed,               T, T, T, T, 0, 0, 0},

    {"ExistsLive",                                 Query::Existence,                       State::Live,                        T, T, T, T, 2, 0, 1},
    {"ExistsRejected",                             Query::Existence,                       State::Live,                        T, T, T, F, 0, 0, 1},
    {"ExistsRemovedInLoadedModel",                 Query::Existence,                       State::PortRemoved,                 T, F, T, T, 0, 0, 1},
    {"ExistsRemovedIncluded",                      Query::Existence,                       State::PortRemoved,                 T, T, T, T, 2, 0, 1},
    {"ExistsCommented",                            Query::Existence,                       State::PortCommented,               F, T, T, T, 0, 0, 1},
    {"ExistsCommentedIncluded",                    Query::Existence,                       State::PortCommented,               T, T, T, T, 2, 0, 1},
    {"ExistsInCommentedSubsystem",                 Query::Existence,                       State::PortInCommentedSubsystem,    F, T, T, T, 0, 0, 1},
    {"ExistsDestroyedInLoadedModel",               Query::Existence,                       State::PortDestroyed,               T, T, T, T, 0, 0, 1},
    {"ExistsOnlyInModelNotLoaded",                 Query::Existence,                       State::ContextModelNotLoaded,       T, T, T, T, 1, 0, 1},
    {"ExistsModelNotLoadedRejected",               Query::Existence,                       State::ContextModelNotLoaded,       T, T, T, F, 0, 0, 1},
    {"ExistsMissingBlockOfLoadedModel",            Query::Existence,                       State::PortMissingFromLoadedModel,  T, T, T, T, 0, 0, 1},
    {"ExistsNotThroughAClipboardPort",             Query::Existence,                       State::PortCopiedThenRemoved,       T, F, T, T, 0, 0, 0},
    {"ExistsNotThroughAClipboardContext",          Query::Existence,                       State::ContextCopiedThenDestroyed,  T, T, T, T, 0, 0, 0},
    {"ExistsInAContextThatMapsItElsewhere",        Query::ExistenceInOtherContext,         State::Live,                        T, T, T, T, 0, 0, 0},

    {"PairsLive",                                  Query::CtxAndBlkPairsForHierElement,    State::Live,                        T, T, T, T, 1, 1, 1},
    {"PairsContextRejectedFirst",                  Query::CtxAndBlkPairsForHierElement,    State::Live,                        T, T, F, T, 0, 1, 0},
    {"PairsBlockRejected",                         Query::CtxAndBlkPairsForHierElement,    State::Live,                        T, T, T, F, 0, 1, 1},
    {"PairsUnboundTakenWhateverDeleted",           Query::CtxAndBlkPairsForHierElement,    State::PortDestroyed,               T, F, T, T, 1, 1, 1},
    {"PairsUnboundLeftOut",                        Query::CtxAndBlkPairsForHierElement,    State::PortDestroyed,               F, T, T, T, 0, 1, 1},
    {"PairsBoundDeletedLeftOut",                   Query::CtxAndBlkPairsForHierElement,    State::PortRemoved,                 T, F, T, T, 0, 1, 1},
    {"PairsBoundDeletedIncluded",                  Query::CtxAndBlkPairsForHierElement,    State::PortRemoved,                 F, T, T, T, 1, 1, 1},
    {"PairsModelNotLoaded",                        Query::CtxAndBlkPairsForHierElement,    State::ContextModelNotLoaded,       T, F, T, T, 1, 1, 1},
    {"PairsIgnoreCommented",                       Query::CtxAndBlkPairsForHierElement,    State::ContextCommented,            F, F, T, T, 1, 1, 1},
    {"PairsClipboardContextNeverListed",           Query::CtxAndBlkPairsForHierElement,    State::ContextCopied,               T, T, T, T, 0, 0, 1},
    {"PairsClipboardPortNeverListed",              Query::CtxAndBlkPairsForHierElement,    State::PortCopied,                  T, T, T, T, 0, 1, 0},

    {"ObjectsLive",                                Query::MapBlkAndObjPairsForCtxBlk,      State::Live,                        F, F, T, T, 1, 0, 0},
    {"ObjectsRemoved",                             Query::MapBlkAndObjPairsForCtxBlk,      State::PortRemoved,                 T, F, T, T, 0, 0, 0},
    {"ObjectsRemovedIncluded",                     Query::MapBlkAndObjPairsForCtxBlk,      State::PortRemoved,                 F, T, T, T, 1, 0, 0},
    {"ObjectsUnboundDeleted",                      Query::MapBlkAndObjPairsForCtxBlk,      State::PortDestroyed,               T, F, T, T, 0, 0, 0},
    {"ObjectsUnboundIncluded",                     Query::MapBlkAndObjPairsForCtxBlk,      State::PortDestroyed,               T, T, T, T, 1, 0, 0},
    {"ObjectsUnboundLeftOut",                      Query::MapBlkAndObjPairsForCtxBlk,      State::PortDestroyed,               F, T, T, T, 0, 0, 0},
    {"ObjectsModelNotLoaded",                      Query::MapBlkAndObjPairsForCtxBlk,      State::ContextModelNotLoaded,       T, T, T, T, 1, 0, 0},
    {"ObjectsModelNotLoadedUnboundLeftOut",        Query::MapBlkAndObjPairsForCtxBlk,      State::ContextModelNotLoaded,       F, T, T, T, 0, 0, 0},
};
// clang-format on

class QueryFlagsTest : public QueryScenarioTest, public ::testing::WithParamInterface<Case> {
protected:
    // The base SetUp runs first because gainOutport needs the gain it creates. The element is kept
    // as a type and strings, not as a pointer, so the queries can still name it after apply has
    // closed and reopened the design, and the fixture does not keep the element object alive.
    void SetUp() override {
        QueryScenarioTest::SetUp();
        const std::shared_ptr<HierElement> mapped = gainOutport();
        type_ = mapped->getHierElementType();
        nodeStr_ = mapped->getLastNodeStr();
        specStr_ = mapped->getHierElementSpecStr();
        elementStr_ = mapped->getHierElementStr();
    }

    // GoogleTest also calls this when the test body stopped at a fatal failure, so the records are
    // released on that path too.
    void TearDown() override {
        // Records held here would keep their entries past the end of the session.
        targetCtx_.reset();
        targetBlk_.reset();
        QueryScenarioTest::TearDown();
    }

    // Brings the design into the given state and leaves targetCtx_, targetBlk_ and targetVQBlk_
    // naming the records that the row is about. A failed ASSERT returns from this method alone, so
    // the caller has to check for fatal failures before it uses the targets.
    void apply(State state) {
        // Both lookups go by block pointer, so they come before the switch, where some states
        // destroy the block. The shared pointers then keep the records reachable for the
        // comparison.
        targetCtx_ = contextOf(obs);
        targetBlk_ = recordOf(p);
        switch (state) {
            case State::Live:
                break;
            case State::ContextRemoved:
                // A removed block still exists, so obs stays usable. The same holds for P in
                // PortRemoved: VQBlocksRemovedIncluded expects the removed block itself to be
                // listed.
                ASSERT_TRUE(host().remove(*obs));
                break;
            case State::ContextCommented:
                vqhost::setCommented(*obs, true);
                break;
            case State::ContextInCommentedSubsystem:
                // The mark is set on TS, which holds Obs, and not on Obs. RefsInCommentedSubsystem
                // expects Obs to be left out all the same, so a query has to look at the enclosing
                // subsystems too.
                vqhost::setCommented(*ts, true);
                break;
            case State::ContextCopied:
                host().copy({obs});
                // The target moves to the copy while Obs stays mapped, so a query may list Obs and
                // the row still expects 0. If the clipboard held no context, the result would be
                // null and the check at the end of apply would stop the test.
                targetCtx_ = clipboardContext();
                break;
            case State::ContextCopiedThenDestroyed:
                // The copy has to be made while Obs exists. Moving targetCtx_ to the copy also
                // gives up the fixture's hold on Obs's record before the destroy, so the test does
                // not prolong that record's life.
                host().copy({obs});
                targetCtx_ = clipboardContext();
                host().destroy(*obs);
                obs = nullptr;
                break;
            case State::PortRemoved:
                ASSERT_TRUE(host().remove(*p));
                break;
            case State::PortCommented:
                vqhost::setCommented(*p, true);
                break;
            case State::PortInCommentedSubsystem:
                vqhost::setCommented(*cs, true);
                break;
            case State::PortDestroyed:
                host().destroy(*p);
                // The block is gone, so the pointer is cleared to keep later code from using it.
                // targetBlk_ still holds the record, which ObjectsUnboundIncluded expects to be
                // listed with both flags set.
                p = nullptr;
                break;
            case State::PortCopied:
                host().copy({p});
                targetBlk_ = clipboardMappingBlock();
                break;
            case State::PortCopiedThenRemoved:
                // Copying comes first, while P is still in its model. After the removal, with
                // includeDeleted off, the clipboard copy is the one port left that could make the
                // element count as mapped, and ExistsNotThroughAClipboardPort expects 0.
                host().copy({p});
                targetBlk_ = clipboardMappingBlock();
                ASSERT_TRUE(host().remove(*p));
                break;
            case State::ContextModelNotLoaded:
            case State::PortMissingFromLoadedModel: {
                const bool keepContextModel = state == State::PortMissingFromLoadedModel;
                // The QID of P is read here because reopenDesign sets p to null when it closes
                // "ctx". In the other state "ctx" stays loaded and the row names "ctx:99", which
                // matches no block in it.
                const std::string row = keepContextModel ? "ctx:99" : qidOf(p);
                // Released before the session ends, since a record held here would outlive the
                // clearing of the maps inside reopenDesign.
                targetCtx_ = nullptr;
                targetBlk_ = nullptr;
                reopenDesign(HierBlock::getOrCreateHierBlock(row), keepContextModel);
                // reopenDesign has looked up obs again in the reopened model, so this finds the
                // new context record and not the one from the first session.
                targetCtx_ = contextOf(obs);
                // The record comes from a stored row and has no block, so recordOf cannot find it;
                // the element string of the row is its key. The size check makes taking the first
                // match unambiguous.
                auto found = impl().mappingBlockPool.byHierElementStr(HierBlock::constructHierBlockStr(row));
                ASSERT_EQ(boost::size(found), 1);
                targetBlk_ = *found.begin();
                // These two checks confirm the intended state: no block in either case, and a root
                // diagram exactly when "ctx" was kept loaded.
                ASSERT_EQ(targetBlk_->mapVQBlk, nullptr);
                ASSERT_EQ(targetBlk_->rootBD != nullptr, keepContextModel);
                break;
            }
        }
        // run reads through both records without testing them, so a failed lookup has to end here.
        ASSERT_NE(targetCtx_, nullptr);
        ASSERT_NE(targetBlk_, nullptr);
        // Taken last, so it belongs to the final target: the live port, its clipboard copy, or
        // null for a record that came back from a stored row.
        targetVQBlk_ = targetBlk_->mapVQBlk;
    }

    // The call is counted before the answer is given, so rejected records count as well. Records
    // are compared by identity: when the target is the clipboard copy, a call with Obs's own
    // record is not counted.
    MappingContextFilter contextFilter(bool keep) {
        return [this, keep](const std::shared_ptr<MappingContext>& c) {
            if (c == targetCtx_) ++contextCalls_;
            return keep;
        };
    }
    // Like contextFilter, with its own counter, so a row can show which of the two filters ran.
    // PairsContextRejectedFirst expects 1 context call and 0 block calls: a rejected context ends
    // the work before its blocks are looked at.
    MappingBlockFilter blockFilter(bool keep) {
        return [this, keep](const std::shared_ptr<MappingBlock>& b) {
            if (b == targetBlk_) ++blockCalls_;
            return keep;
        };
    }
    // Serves lists of records and of blocks alike, since any object pointer compares with a const
    // void pointer. It counts instead of stopping at the first match, so a target listed twice
    // gives 2 and fails a row that expects 1.
    template <class List>
    int countTarget(const List& list, const void* target) {
        int n = 0;
        for (const auto* item : list) n += item == target;
        return n;
    }

    // The result of one query run, and its filter calls with the targets.
    struct Run {
        // Tells the existence forms apart in failure messages; it is empty for queries that have a
        // single form.
        std::string form;
        int result;
        int contextCalls;
        int blockCalls;
    };

    // Performs the row's query and returns one Run for each form, four for Existence, two for
    // ExistenceInOtherContext and one for the others. It needs the targets that apply has set.
    std::vector<Run> run(const Case& c) {
        std::vector<Run> runs;
        // The query stands in the argument list, so it has finished before this body reads the
        // counters. Clearing them afterwards lets each form start from zero; otherwise the second
        // existence form would report the calls of the first as well.
        auto record = [&](const std::string& form, int result) {
            runs.push_back({form, result, contextCalls_, blockCalls_});
            contextCalls_ = blockCalls_ = 0;
        };
        // Read from the target record and not from obs, which is null after
        // ContextCopiedThenDestroyed and is not the target once the context has been copied.
        const VQBlock* k = targetCtx_->ctxVQBlk;
        switch (c.query) {
            case Query::ContextsReferencingModel:
                record("", countTarget(
                               manager().getContextsReferencingModel(
                                   vqsvStringFrom8("ctx"), contextFilter(c.keepContexts), c.first, c.second),
                               targetCtx_.get()));
                break;
            case Query::ContextBlksInBD:
                record("", countTarget(manager().getContextBlksInBD(top, contextFilter(c.keepContexts),
                                                                    c.first, c.second),
                                       targetCtx_.get()));
                break;
            case Query::MappingBlksInBD:
                // Needs "ctx" to be loaded. ctx is null after ContextModelNotLoaded, so that state
                // must not be combined with this query.
                record("", countTarget(manager().getMappingBlksInBD(ctx, blockFilter(c.keepBlocks), c.first,
                                                                    c.second),
                                       targetBlk_.get()));
                break;
            case Query::MappingBlksMappedToElement:
                record("", countTarget(
                               manager().getMappingBlksMappedToElement(
                                   type_, nodeStr_, specStr_, blockFilter(c.keepBlocks), c.first, c.second),
                               targetBlk_.get()));
                break;
            case Query::MappingVQBlocksMappedToElement: {
                const auto listed = manager().getMappingVQBlocksMappedToElement(
                    type_, nodeStr_, specStr_, blockFilter(c.keepBlocks), c.first, c.second);
                // With no target block the count is set to 0 without a search, as a null target
                // would match any null entry in the list.
                record("", targetVQBlk_ ? countTarget(listed, targetVQBlk_) : 0);
                break;
            }
            case Query::Existence:
                // All four forms are held to the same row, so ExistsLive demands result 2 and one
                // block call from each. They differ in how the element is named, by parts or by
                // its full string, and in whether the search is limited to one context.
                record("ForElement",
                       manager().mappingBlkExistsForElement(type_, nodeStr_, specStr_,
                                                            blockFilter(c.keepBlocks), c.first, c.second));
                record("ForElementInCtx",
                       manager().mappingBlkExistsForElementInCtx(
                           k, type_, nodeStr_, specStr_, blockFilter(c.keepBlocks), c.first, c.second));
                record("ForHierElement", manager().mappingBlkExistsForHierElement(
                                             elementStr_, blockFilter(c.keepBlocks), c.first, c.second));
                record("ForHierElementInCtx",
                       manager().mappingBlkExistsForHierElementInCtx(
                           elementStr_, k, blockFilter(c.keepBlocks), c.first, c.second));
                break;
            case Query::ExistenceInOtherContext:
                // Obs2 has P with its default object, so the mapping made through Obs must not
                // count here. The row expects 0 with no block call: the port is ruled out before
                // the filter.
                record("ForElementInCtx",
                       manager().mappingBlkExistsForElementInCtx(
                           obs2, type_, nodeStr_, specStr_, blockFilter(c.keepBlocks), c.first, c.second));
                record("ForHierElementInCtx",
                       manager().mappingBlkExistsForHierElementInCtx(
                           elementStr_, obs2, blockFilter(c.keepBlocks), c.first, c.second));
                break;
            case Query::CtxAndBlkPairsForHierElement: {
                int n = 0;
                // Both halves have to be the target. With a copied context, the pair of Obs and P
                // has the right block but the wrong context and adds 0.
                for (const auto& [pc, pb] : manager().getCtxAndBlkPairsForHierElement(
                         type_, nodeStr_, specStr_, contextFilter(c.keepContexts), blockFilter(c.keepBlocks),
                         c.first, c.second))
                    n += pc == targetCtx_.get() && pb == targetBlk_.get();
                record("", n);
                break;
            }
            case Query::MapBlkAndObjPairsForCtxBlk: {
                int n = 0;
                for (const auto& [pb, object] :
                     manager().getMapBlkAndObjPairsForCtxBlk(targetCtx_->ctxVQBlk, c.first, c.second)) {
                    // Checked for every listed pair, not just the target's. It is an EXPECT
                    // because the ASSERT macros return without a value, which a method returning a
                    // vector does not allow.
                    EXPECT_NE(object, nullptr);
                    n += pb == targetBlk_.get();
                }
                record("", n);
                break;
            }
        }
        return runs;
    }

    // Together with nodeStr_ and specStr_ this names G's outport for the queries that take an
    // element in parts; elementStr_ names the same element for those that take one string.
    ElementType type_ = ElementTypeUnknown;
    std::string nodeStr_;
    std::string specStr_;
    std::string elementStr_;
    std::shared_ptr<MappingContext> targetCtx_;
    std::shared_ptr<MappingBlock> targetBlk_;
    // Owns nothing and is compared but never dereferenced, so it needs no release in TearDown.
    const VQBlock* targetVQBlk_ = nullptr;
    int contextCalls_ = 0;
    int blockCalls_ = 0;
};

TEST_P(QueryFlagsTest, ListsOrJudgesTheTargetAsItsFlagsAndFiltersSay) {
    const Case& c = GetParam();
    // Stops the test if apply failed, because run would otherwise read through targets that may be
    // null.
    ASSERT_NO_FATAL_FAILURE(apply(c.state));
    for (const Run& r : run(c)) {
        SCOPED_TRACE(r.form);
        // EXPECT lets the remaining forms run after a mismatch, and the trace says which form each
        // failure belongs to.
        EXPECT_EQ(r.result, c.expected);
        EXPECT_EQ(r.contextCalls, c.contextFilterCalls) << "calls of the context filter with the target";
        EXPECT_EQ(r.blockCalls, c.blockFilterCalls) << "calls of the block filter with the target";
    }
    // Comes after the last form, so it covers the state change and all the queries together.
    expectRegistrySound("after the queries");
}

INSTANTIATE_TEST_SUITE_P(Queries, QueryFlagsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The name becomes the end of the test's name, as in
                             // Queries/QueryFlagsTest.ListsOrJudgesTheTargetAsItsFlagsAndFiltersSay/RefsLive.
                             // GoogleTest requires it to be non-empty and unique within the suite,
                             // so names in kCases use letters and digits and must not repeat.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zqk::blkmap::test
