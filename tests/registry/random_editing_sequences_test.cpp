// Random editing sessions from fixed seeds: ports placed, removed, brought back, destroyed,
// copied and pasted, dragged, mapped anew, QID spaces renumbered, the context model saved under
// another name and back; the registry is checked after every step, and at every checkpoint both
// models are saved, closed and opened again, and exactly the mappings that were saved must come
// back.
//
// The number of sequences is BLKMAP_RANDOM_SEQUENCES (default 20); each failure names its seed
// and the steps that led to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

// What a user reads of the block map: per context block, per mapping block, what it maps to.
using Mappings = std::map<std::string, std::map<std::string, std::string>>;

std::string name8(const VQBlock* b) { return xqs::string::cvt_ustring_string(b->getName().ustr()); }

class RandomEditingSequencesTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        registerSaveAndCloseFunctions();
    }
    void TearDown() override {
        vqhost::clearFunctions();
        SessionScenarioTest::TearDown();
    }

    VQRootBD* model(const char* name) { return vqBlockDiagramSet::nameToBlockDiagram(vqsvStringFrom8(name)); }

    // A design model with two observer references and a gain of four outputs, and a context model
    // with two ports, one of them in a subsystem with a QID space of its own.
    void buildModels() {
        VQRootBD& top = vqhost::newModel("top");
        VQRootBD& ctx = vqhost::newModel("ctx");
        vqhost::addBlock(top.getRootGraph(), 1, "Gain", "G", "1").setNumOutputPorts(4);
        for (const char* n : {"ObsA", "ObsB"}) {
            auto b =
                std::make_unique<VQBlock>(static_cast<InternalBlockTypeEnum>(VQ_BLOCKTYPE_PLUGIN), nullptr);
            b->setBlockTypeName(vqsvStringFrom8("ObserverReference"));
            vqhost::setParam(*b, core::kObserverModelNamePrm, "ctx");
            host().add(top.getRootGraph(), std::move(b), n);
        }
        host().addBlock(ctx.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P0");
        SubsystemBlock& own = host().addSubsystem(ctx.getRootGraph(), "Own", true);
        host().addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P1");
    }

    // Every entry whose mapping block is live in its model, as names.
    Mappings mappings() {
        Mappings out;
        for (const auto& ctx : impl().mappingContextPool.records()) {
            if (!ctx->ctxVQBlk || ctx->deleted || !ctx->rootBD) continue;
            for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(ctx)) {
                auto blk = e.MapBlk.lock();
                if (!blk || blk->deleted || !blk->mapVQBlk || !blk->rootBD) continue;
                const std::string mapped =
                    e.MapObj->getNumHierElements() ? e.MapObj->getHierElement(0)->getHierElementStr() : "-";
                out[name8(ctx->ctxVQBlk)][sharedutils::getBlockFullQID(blk->mapVQBlk)] = mapped;
            }
        }
        return out;
    }

    static std::string describe(const Mappings& m) {
        std::string s;
        for (const auto& [c, blocks] : m)
            for (const auto& [b, to] : blocks) s += "\n    " + c + ": " + b + " -> " + to;
        return s.empty() ? "\n    (none)" : s;
    }

    // One random step; answers what it did.
    std::string step(std::mt19937& rng) {
        VQRootBD* ctx = model("ctx");
        VQRootBD* top = model("top");
        for (const VQBlock* b : ctx->getRootGraph()->blocks()) seenIdentifiers_.insert(b->getQIDId());
        std::vector<VQBlock*> ports;
        for (const auto& r : impl().mappingBlockPool.records())
            if (r->mapVQBlk && !r->deleted && r->rootBD == ctx) ports.push_back(r->mapVQBlk);
        // In a fixed order, so that a seed always makes the same steps.
        std::sort(ports.begin(), ports.end(), [](const VQBlock* a, const VQBlock* b) {
            return sharedutils::getBlockFullQID(a) < sharedutils::getBlockFullQID(b);
        });
        auto pick = [&](const std::vector<VQBlock*>& v) { return v[rng() % v.size()]; };
        switch (rng() % 11) {
            case 0: {
                VQBlock& p = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort",
                                             "P" + std::to_string(rng() % 1000));
                return "place " + name8(&p);
            }
            case 1:
                if (ports.empty()) return "nothing to remove";
                return host().remove(*pick(ports)) ? "remove a port" : "removal refused";
            case 2:
                return host().undoRemove() ? "undo a removal" : "nothing to undo";
            case 3: {
                if (ports.empty()) return "nothing to destroy";
                VQBlock* p = pick(ports);
                if (!host().remove(*p)) return "removal refused";
                host().destroy(*p);
                return "destroy a port";
            }
            case 4: {
                if (ports.empty()) return "nothing to copy";
                host().copy({pick(ports)});
                return "copy and paste " + std::to_string(host().paste(ctx->getRootGraph()).size());
            }
            case 5:
                host().clearClipboard();
                return "clear the clipboard";
            case 6: {
                if (ports.empty()) return "nothing to map";
                const auto c = impl().mappingContextPool.findMappingContextByBlock(
                    name_to_block(vqsvString(rng() % 2 ? u"ObsA" : u"ObsB"), top->getRootGraph()));
                VQBlock* p = pick(ports);
                const BlkMapEntry* e =
                    impl().entryTable.findEntry(c, impl().mappingBlockPool.findMappingBlockByBlock(p));
                if (!e) return "no entry to map";
                const int out = static_cast<int>(rng() % 4);
                VQBlock* gain = name_to_block(vqsvString(u"G"), top->getRootGraph());
                const HierElementObject mapped(
                    static_cast<MappableObjType>(1),
                    HierOutport::getOrCreateHierOutport(sharedutils::getBlockFullQID(gain), out));
                delete e->MapObj;
                e->MapObj = mapped.clone(false);
                e->MapObj->setMapObjID(e->EntryID);
                return "map " + name8(p) + " to output " + std::to_string(out + 1);
            }
            case 7: {
                VQBlock* own = name_to_block(vqsvString(u"Own"), ctx->getRootGraph());
                if (!own) return "no subsystem";
                // An identifier no block of the model ever had (a removed one may come back): a host
                // never hands out one in use.
                std::string id;
                do id = std::to_string(1000 + nextIdentifier_++);
                while (seenIdentifiers_.count(id));
                seenIdentifiers_.insert(id);
                host().renumberQIDSpace(*own, id);
                return "renumber the subsystem";
            }
            case 8: {
                if (ports.empty()) return "nothing to clone";
                VQBlock& copy = host().dragCopy(*pick(ports), ctx->getRootGraph());
                return "drag a copy, " + name8(&copy);
            }
            case 9: {
                // Saved under another name and back: the contexts naming the model keep what its
                // last save holds, then find its blocks again.
                if (host().saveAs(*ctx, "ctxElsewhere")) return "save as refused";
                if (host().saveAs(*ctx, "ctx")) return "save back refused";
                vqhost::deleteModelFile("ctxElsewhere");
                return "save the context model under another name and back";
            }
            default:
                host().setParameter(*name_to_block(vqsvString(u"G"), top->getRootGraph()), "Gain",
                                    std::to_string(rng() % 10));
                return "change a parameter";
        }
    }

    int nextIdentifier_ = 0;
    std::set<std::string> seenIdentifiers_;

    // Saves both models, closes both and opens both again; what was saved must be back.
    void checkpoint(const std::string& trail) {
        ASSERT_EQ(host().save(*model("ctx")), nullptr) << trail;
        ASSERT_EQ(host().save(*model("top")), nullptr) << trail;
        const Mappings saved = mappings();
        ASSERT_TRUE(host().close(*model("ctx"))) << trail;
        ASSERT_TRUE(host().close(*model("top"))) << trail;
        ASSERT_NE(host().open("top"), nullptr) << trail;
        ASSERT_NE(host().open("ctx"), nullptr) << trail;
        const Mappings back = mappings();
        EXPECT_EQ(back, saved) << trail << "\n  saved:" << describe(saved) << "\n  back:" << describe(back);
    }
};

TEST_F(RandomEditingSequencesTest, WhatWasSavedComesBackWhateverTheEditsInBetween) {
    const char* configured = std::getenv("BLKMAP_RANDOM_SEQUENCES");
    const long sequences = configured ? std::max(1L, std::atol(configured)) : 20;
    const auto start = std::chrono::steady_clock::now();
    long ran = 0;
    for (long seed = 1; seed <= sequences && !HasFailure(); ++seed, ++ran) {
        // The previous sequence's models go the way a user would close them.
        for (const char* name : {"ctx", "top"})
            if (VQRootBD* bd = model(name)) {
                ASSERT_TRUE(host().close(*bd));
            }
        host().clearClipboard();
        host().clearUndoHistory();
        for (const char* name : {"ctx", "top"}) vqhost::deleteModelFile(name);
        seenIdentifiers_.clear();
        buildModels();
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        std::string trail = "seed " + std::to_string(seed) + ":";
        for (int i = 0; i < 30 && !HasFailure(); ++i) {
            trail += "\n  " + step(rng);
            if (i % 10 == 9) {
                trail += "\n  checkpoint";
                checkpoint(trail);
            }
        }
        if (!HasFailure()) checkpoint(trail);
        ASSERT_FALSE(HasFailure()) << trail;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (configured) std::cout << ran << " sequences in " << seconds << " s\n";
}

}  // namespace
}  // namespace zqk::blkmap::test
