// Stale host addresses made visible: while the host reuses addresses, a block or diagram made after
// one was destroyed takes its storage, so a pointer kept to the destroyed one meets the new one in
// every build, not only where the allocator happens to hand the address out again.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define HOST_TEST_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_TEST_WITH_ASAN 1
#endif
#endif

namespace {

class HostAddressReuse : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        vqhost::reuseHostAddresses(true);
        top_ = &vqhost::newModel("top");
    }
    void TearDown() override { vqhost::resetHost(); }

    void destroy(VQBlock* b) { b->getPlatformInfo().getOwnerGraph()->removeBlock(b).reset(); }
    VQBlock* newBlock() { return &vqhost::addBlock(top_->getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G"); }
    SubsystemBlock* newSubsystem() { return &vqhost::addSubsystem(top_->getRootGraph(), "S"); }

    VQRootBD* top_ = nullptr;
};

// A block class of another library that makes its copies in storage of its own, from ::operator new,
// as the plug-in's block classes do.
class OwnStorageBlock : public VQBlock {
public:
    OwnStorageBlock() : VQBlock(VQ_BLOCKTYPE_PLUGIN, nullptr) {}
    explicit OwnStorageBlock(const OwnStorageBlock* source) : VQBlock(source) {}
    VQBlock* Clone() const override {
        void* storage = ::operator new(sizeof(OwnStorageBlock));
        std::memset(storage, 0, sizeof(OwnStorageBlock));
        return new (storage) OwnStorageBlock(this);
    }

private:
    char extra_[40] = {};
};

TEST_F(HostAddressReuse, ANewBlockTakesTheStorageOfTheOneDestroyedLastThatItFitsIn) {
    VQBlock* plain = newBlock();
    SubsystemBlock* sub = newSubsystem();
    const double plainHandle = plain->getHandle();
    destroy(plain);
    destroy(sub);

    // The subsystem went last and a plain block fits in its storage; a subsystem fits in neither
    // what is left nor, then, anything kept.
    VQBlock* first = newBlock();
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(sub));
    SubsystemBlock* bigger = newSubsystem();
    EXPECT_NE(static_cast<void*>(bigger), static_cast<void*>(plain));
    VQBlock* second = newBlock();
    EXPECT_EQ(second, plain);

    // The kept pointer meets the new block: live, but the old handle names nothing.
    EXPECT_TRUE(vqhost::isLiveBlock(plain));
    EXPECT_EQ(VQBlock::Handle2Block(plainHandle, false), nullptr);
    EXPECT_EQ(VQBlock::Handle2Block(second->getHandle(), false), second);
    EXPECT_EQ(top_->getRootGraph()->blocks(), (std::vector<VQBlock*>{first, bigger, second}));

    // Storage given to a smaller block keeps its whole size when that block goes in turn.
    destroy(first);
    EXPECT_EQ(static_cast<void*>(newSubsystem()), static_cast<void*>(sub));
}

TEST_F(HostAddressReuse, ANewDiagramTakesTheStorageOfTheOneClosedLast) {
    vqhost::addBlock(top_->getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G");
    VQRootBD* closed = top_;
    vqhost::closeModel(closed);
    EXPECT_FALSE(vqhost::isLiveDiagram(closed));
    VQRootBD& next = vqhost::newModel("next");
    EXPECT_EQ(&next, closed);
    EXPECT_EQ(vqBlockDiagramSet::nameToBlockDiagram("top"), nullptr);
    EXPECT_EQ(vqBlockDiagramSet::nameToBlockDiagram("next"), &next);
    EXPECT_TRUE(next.getRootGraph()->blocks().empty());
}

// Storage a block class took from ::operator new itself is kept and handed out like any other, and
// goes back to ::operator delete when storage stops being kept (the sanitizers and valgrind check
// that it goes back whole and to where it came from).
TEST_F(HostAddressReuse, StorageFromOperatorNewIsKeptAndLetGoLikeAnyOther) {
    OwnStorageBlock original;
    std::unique_ptr<VQBlock> copy(original.Clone());
    VQBlock* kept = copy.get();
    copy.reset();
    EXPECT_EQ(newBlock(), kept);

    std::unique_ptr<VQBlock> another(original.Clone());
    another.reset();
    vqhost::reuseHostAddresses(false);
    std::unique_ptr<VQBlock> third(original.Clone());
    third.reset();
}

#ifdef HOST_TEST_WITH_ASAN
void readFirstByte(const void* object) { static_cast<void>(*static_cast<const volatile char*>(object)); }

using HostAddressReuseDeathTest = HostAddressReuse;

// Kept storage waits poisoned: reading a destroyed block that no new block took yet is reported.
TEST_F(HostAddressReuseDeathTest, AReadThroughAKeptBlockIsReported) {
    VQBlock* stale = newBlock();
    destroy(stale);
    EXPECT_DEATH(readFirstByte(stale), "use-after-poison");
}

// After a reset storage is no longer kept: a destroyed block's storage goes back to the allocator,
// which holds it back under AddressSanitizer, so no new block lands there and a read is a use after
// free; the storage kept before the reset went back too.
TEST_F(HostAddressReuseDeathTest, AResetStopsKeepingAndLetsKeptStorageGo) {
    VQBlock* keptBefore = newBlock();
    destroy(keptBefore);
    vqhost::resetHost();
    top_ = &vqhost::newModel("top");
    VQBlock* destroyedAfter = newBlock();
    destroy(destroyedAfter);
    for (int i = 0; i < 4; ++i) {
        VQBlock* made = newBlock();
        EXPECT_NE(made, keptBefore);
        EXPECT_NE(made, destroyedAfter);
    }
    EXPECT_DEATH(readFirstByte(keptBefore), "heap-use-after-free");
    EXPECT_DEATH(readFirstByte(destroyedAfter), "heap-use-after-free");
}
#endif

}  // namespace
