// Host blocks: the block base with its platform record, parameters and ports,
// and the block-framework interface that plug-in block classes derive from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vq/object.hpp"
#include "vq/port.hpp"
#include "vq/string.hpp"

namespace vqhost::detail {
struct BlockAccess;
}

// Host block type codes the plug-in distinguishes.
enum InternalBlockTypeEnum : int {
    VQ_BLOCKTYPE_GENERIC = 1,
    VQ_BLOCKTYPE_MODELREF = 89,
    VQ_BLOCKTYPE_RESOLVED = 112,
    VQ_BLOCKTYPE_SUBSYSTEM = 140,
    VQ_BLOCKTYPE_PLUGIN = 165,
};

using PrmDescID = std::uint32_t;

class VqBlockContext {};
struct WinRec_tag {
    const void* lastForegroundColor = nullptr;
};
struct VQRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
enum class VQBlkVirtualQueryType : int { Kind0 = 0, Kind1 = 1, Kind2 = 2 };
enum class vqEvalParamsSimulationMode : int { Normal = 0 };
enum class CapabilitySet : int { Set9 = 9 };
enum class CapId : int { Cap12 = 12 };
enum class CapSupport : int { None = 0, Supported = 1 };

// A capability collection handed to the host.
struct BlockCapCreator {
    CapabilitySet set = CapabilitySet::Set9;
    struct Entry {
        CapId id;
        CapSupport support;
        std::string text;
    };
    std::vector<Entry> entries;
};

struct VQColor {
    double r = 0, g = 0, b = 0;
};

// A block parameter descriptor. Each block owns its descriptors.
class VQPrmDesc {
public:
    VQPrmDesc(std::string name, PrmDescID id) : name_(std::move(name)), id_(id) {}
    virtual ~VQPrmDesc() = default;
    const char* getName() const { return name_.c_str(); }
    PrmDescID getId() const { return id_; }
    // The parameter's current value on the block, as the block holds it now.
    virtual std::u16string getCurrentUValue(const VQBlock* block, int) const;

private:
    std::string name_;
    PrmDescID id_;
};

// Platform record of a block: where it lies and how it relates to libraries.
class VQRootBlockPlatformInfo {
public:
    explicit VQRootBlockPlatformInfo(VQBlock* self) : self_(self) {}

    vqGraph* getOwnerGraph() const { return ownerGraph_; }
    VQRootBD* getGrBlockDiagram() const;
    // The block that owns the owner graph; null in a root or clipboard graph.
    VQBlock* getParentOfOwnerGraph() const;

    bool getGrIsBlockInactiveLink() const { return inactiveLink; }
    bool getGrBlockIsLinked() const { return linked; }
    // Library block path of an inactive link.
    std::u16string getGrAncestorBlock() const { return ancestorBlock; }
    // Library block path of an active link.
    std::u16string getReferenceBlock(int) const { return referenceBlock; }
    bool getGrIsMaskSelfModifiable() const { return maskSelfModifiable; }
    // A host bit that withholds the compact QID.
    bool getPlatformFlag() const { return platformFlag; }

    // Stand-in state, set through the builder.
    bool inactiveLink = false;
    bool linked = false;
    std::u16string ancestorBlock;
    std::u16string referenceBlock;
    bool maskSelfModifiable = false;
    bool platformFlag = false;
    bool commented = false;

private:
    friend class vqGraph;
    friend class VQBlock;
    VQBlock* self_;
    vqGraph* ownerGraph_ = nullptr;
};

class VQRootBlock : public VQSVQZObjectBase {
public:
    int getObjectTypeId() const override { return VQ_OBJTYPE_BLOCK; }
    double getHandle() const { return handle_; }
    // The descriptor of the named parameter, or null when the block has none of that name.
    const VQPrmDesc* getGrPrmDesc(const char* name) const;
    // The parameter's value now; empty for a null descriptor.
    std::u16string getGrPrmUValue(const VQPrmDesc* desc) const;
    // Writes a parameter; throws tovrin::core::except::IException when the
    // block refuses the value.
    static void setGrParamValue(VQBlock* block, PrmDescID id, const std::u16string& value);
    const VQColor* getGrForegroundColorPtr() const { return &foreground_; }

protected:
    VQRootBlock();
    struct Param {
        std::unique_ptr<VQPrmDesc> desc;
        std::u16string value;
    };
    double handle_;
    std::vector<Param> params_;
    VQColor foreground_;
};

class VQBlock : public VQRootBlock {
public:
    VQBlock(InternalBlockTypeEnum type, VqBlockContext* ctx);
    // Copy of the source's host state: type, name, parameters, flags, ports,
    // user data and QID; the copy lies in no graph and has a handle of its own.
    explicit VQBlock(const VQBlock* source);
    ~VQBlock() override;
    VQBlock(const VQBlock&) = delete;
    VQBlock& operator=(const VQBlock&) = delete;

    // Blocks of every class, derived ones of other libraries included, take their storage from the
    // host and give it back to it, so that it can keep a destroyed block's storage for a new one
    // (vqhost::reuseHostAddresses). Storage from ::operator new may be given back here too.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* storage, std::size_t size) noexcept;
    static void operator delete(void*, void*) noexcept {}

    // Block-framework virtual interface, in the host's order.
    virtual VQBlock* Clone() const;
    virtual void Draw(WinRec_tag* win, const VQRect& rect);
    virtual void DialogCallback(int);
    virtual bool isVirtual(VQBlkVirtualQueryType kind) const;
    virtual void CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode mode);
    virtual std::string getDialogController() const;
    virtual BlockCapCreator getCapabilities() const;
    virtual void checkCanAddToGraph(bool rootGraph, const vqGraph* graph) const;

    static BlockCapCreator AllocCapabilities(CapabilitySet set);
    static void AddCapability(BlockCapCreator& caps, CapId id, CapSupport support, const char* text);

    int getBlockTypeCode() const { return typeCode_; }
    const vqsvString& getBlockTypeName() const { return typeName_; }
    void setBlockTypeName(const vqsvString& n) { typeName_ = n; }
    const vqsvString& getName() const { return name_; }
    void setName(const vqsvString& n) { name_ = n; }

    VQRootBlockPlatformInfo& getPlatformInfo() { return platform_; }
    const VQRootBlockPlatformInfo& getPlatformInfo() const { return platform_; }
    // The model that holds the block, asked of the block itself.
    VQRootBD* getBlockDiagram() const { return platform_.getGrBlockDiagram(); }

    // "model/sub/block".
    std::u16string getFullPath(bool) const;
    static VQBlock* Handle2Block(double handle, bool);

    // The block that provides this block's content (type 112 blocks resolve to
    // another block, or to themselves); null when the host cannot resolve it.
    VQBlock* resolveContentBlock(bool) const;
    void setContentBlock(VQBlock* b) {
        contentBlock_ = b;
        contentSet_ = true;
    }

    // Parameters (stand-in set-up and host reads).
    void setParam(const std::string& name, const std::u16string& value);
    bool hasParam(const std::string& name) const { return getGrPrmDesc(name.c_str()) != nullptr; }
    // A write through setGrParamValue with this id throws while set.
    void setRefuseParamWrites(bool refuse) { refuseWrites_ = refuse; }

    // Output ports, in index order.
    int getNumOutputPorts() const { return static_cast<int>(outports_.size()); }
    vqPort* getOutputPort(int index) const;
    void setNumOutputPorts(int n);

    // Host state flags of the block (bit 0x20 is one of them).
    unsigned getHostStateFlags() const { return stateFlags_; }
    void setHostStateFlags(unsigned f) { stateFlags_ = f; }

    // Identifier inside the block's QID space; empty until the block joins a graph.
    const std::string& getQIDId() const { return qidId_; }
    void setQIDId(const std::string& id);
    bool hasOwnQIDSpaceFlag() const { return ownQIDSpace_; }
    void setOwnQIDSpaceFlag(bool own);
    const std::string& getCompactQIDText() const { return compactQID_; }
    void setCompactQIDText(const std::string& c) { compactQID_ = c; }

    // Named host arrays kept with the block and saved with its model.
    void setUserData(const std::string& key, wqArray_tag* value);
    const wqArray_tag* getUserData(const std::string& key) const;

    // Graphs owned by this block (a subsystem's child graph).
    virtual vqGraph* getChildGraph() const { return nullptr; }

protected:
    friend class VQRootBlock;
    friend class vqGraph;
    int typeCode_;
    vqsvString typeName_;
    vqsvString name_;
    VQRootBlockPlatformInfo platform_;
    std::vector<std::unique_ptr<vqPort>> outports_;
    VQBlock* contentBlock_ = nullptr;
    bool contentSet_ = false;
    bool refuseWrites_ = false;
    unsigned stateFlags_ = 0;
    std::string qidId_;
    bool ownQIDSpace_ = false;
    std::string compactQID_;
    std::map<std::string, wqArray_tag*> userData_;

private:
    friend struct vqhost::detail::BlockAccess;
    // Where the block lies in its owner graph's list.
    std::size_t graphSlot_ = 0;
    // The colour last set on the block through blk_SetFGColorPtr, kept with the block for the
    // host's log; it counts only while the log's generation is the one it was set in.
    const VQColor* loggedForeground_ = nullptr;
    std::uint64_t loggedForegroundGeneration_ = 0;
};

// Blocks that hold a graph of their own (type code 140).
class SubsystemBlock : public VQBlock {
public:
    SubsystemBlock();
    explicit SubsystemBlock(const SubsystemBlock* source);  // deep copy, child graph included
    ~SubsystemBlock() override;
    VQBlock* Clone() const override;

    vqGraph* get_subsystem_graph() const { return graph_.get(); }
    vqGraph* getChildGraph() const override { return graph_.get(); }

    bool isInjectorSS() const { return injector; }
    bool GetIsVornixFunctionBlock() const { return vornixFunction; }
    bool IsDataflowSS() const { return dataflow; }

    bool injector = false;
    bool vornixFunction = false;
    bool dataflow = false;

private:
    std::unique_ptr<vqGraph> graph_;
};

// Model-reference blocks (type code 89); "ModelName" names the referenced model.
class ModelRefBlock : public VQBlock {
public:
    ModelRefBlock();
    explicit ModelRefBlock(const ModelRefBlock* source);
    VQBlock* Clone() const override;

    // Set when the block refers to its model through a component reference.
    const void* getComponentReference() const { return componentRef_ ? this : nullptr; }
    void setComponentReference(bool set) { componentRef_ = set; }

    int simMode = 0;
    bool protectedModel = false;

private:
    bool componentRef_ = false;
};

namespace mdlref {
bool didModelBlockReferenceProtectedModelAtLastRefresh(const VQBlock* block);
// The placeholder model name of a model-reference block that names no model.
vqsvString GetModelRefDefaultModelName();
}  // namespace mdlref

int get_model_blk_sim_mode(const VQBlock* block);

namespace VQLangBlocksUtil {
// True when the block, or a block it lies in, is commented out.
bool BlockIsOrInsideCommentedBlock(const VQBlock* block);
}  // namespace VQLangBlocksUtil

// Sets the block's foreground colour in a window.
void blk_SetFGColorPtr(VQBlock* block, WinRec_tag* win, const VQColor* color);
