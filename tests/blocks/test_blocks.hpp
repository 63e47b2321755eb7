// Concrete context and mapping blocks for the tests, standing for the observer and injector
// blocks that derive from the framework's base classes outside the library. Tests choose what
// their context-model operations do and read back how often they were asked.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/exception.hpp"
#include "vq/message.hpp"
#include "zqk/blkmap/co_sim_port_block.hpp"
#include "zqk/blkmap/co_sim_ref_block.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::test {

// An observer or injector reference. Its context model name is the parameter its context tag
// names, as the sibling library's blocks keep it.
class TestRefBlock : public CoSimRefBlock {
public:
    explicit TestRefBlock(MappingContextType type = MappingContextObserver)
        : CoSimRefBlock(VQ_BLOCKTYPE_PLUGIN, nullptr), type_(type) {
        setBlockTypeName(type == MappingContextInjector ? sharedutils::kInjectorReferenceTypeName
                                                        : sharedutils::kObserverReferenceTypeName);
    }
    explicit TestRefBlock(const TestRefBlock* source)
        : CoSimRefBlock(source),
          loader(source->loader),
          loadFailure(source->loadFailure),
          dialogRefusal(source->dialogRefusal),
          type_(source->type_) {}

    VQBlock* Clone() const override { return new TestRefBlock(this); }

    MappingContextType getMappingContextType() const override { return type_; }
    vqsvString getContextMdlName() const override {
        const std::string prm = nameParameter();
        return prm.empty() ? vqsvString() : vqsvString(getGrPrmUValue(getGrPrmDesc(prm.c_str())));
    }
    void setContextMdlName(vqsvString name) override {
        const std::string prm = nameParameter();
        if (!prm.empty()) setParam(prm, name.ustr());
    }
    // By default the model is loaded by name (null when it cannot be).
    VQRootBD* getOrLoadMdlForCoSimRefBlock() const override {
        ++loadCalls;
        if (loadFailure) throw tovrin::core::except::IException(*loadFailure);
        const vqsvString name = getContextMdlName();
        return loader ? loader(name) : VQRootBD::loadSystem(name);
    }
    vqsvDiagnosticImpl* closeDialogsForCtxBlk() const override {
        ++dialogCloseCalls;
        return dialogRefusal ? vqsvCreateDiagnostic(*dialogRefusal, std::string()) : nullptr;
    }

    // The name of the parameter that holds the context model name; empty without a tag.
    std::string nameParameter() const {
        const auto tag = getMapCtxTag();
        return tag ? tag->getCtxMdlNamePrmName() : std::string();
    }
    // The descriptor id of that parameter, made when the block lacks it.
    PrmDescID nameParameterId() {
        const std::string prm = nameParameter();
        if (!getGrPrmDesc(prm.c_str())) setParam(prm, u"");
        return getGrPrmDesc(prm.c_str())->getId();
    }

    // ---- What tests control ----
    std::function<VQRootBD*(const vqsvString&)> loader;
    // Thrown as a host exception by the next loads while set.
    std::optional<mirel_core::BaseMsgID> loadFailure;
    // Answered as a new diagnostic by closeDialogsForCtxBlk while set.
    std::optional<mirel_core::BaseMsgID> dialogRefusal;

    // ---- What tests read ----
    mutable int loadCalls = 0;
    mutable int dialogCloseCalls = 0;

private:
    MappingContextType type_;
};

inline const vqsvString& portTypeName(MappingBlockType type) {
    switch (type) {
        case MappingBlockInjectorInport:
            return sharedutils::kInjectorInportTypeName;
        case MappingBlockInjectorOutport:
            return sharedutils::kInjectorOutportTypeName;
        default:
            return sharedutils::kObserverPortTypeName;
    }
}

// An observer port, injector inport or injector outport.
class TestPortBlock : public CoSimPortBlock {
public:
    explicit TestPortBlock(MappingBlockType type = MappingBlockObserverPort)
        : CoSimPortBlock(VQ_BLOCKTYPE_PLUGIN, nullptr), type_(type) {
        setBlockTypeName(portTypeName(type));
    }
    explicit TestPortBlock(const TestPortBlock* source) : CoSimPortBlock(source), type_(source->type_) {}

    VQBlock* Clone() const override { return new TestPortBlock(this); }
    MappingBlockType getMappingBlockType() const override { return type_; }

private:
    MappingBlockType type_;
};

// Blocks placed silently, as the builder places any block: no hook is raised.
inline TestRefBlock& placeRef(vqGraph* g, const std::string& name, const std::string& ctxModel,
                              MappingContextType type = MappingContextObserver) {
    auto block = std::make_unique<TestRefBlock>(type);
    TestRefBlock& ref = vqhost::adoptBlock(g, std::move(block), name);
    ref.setContextMdlName(vqsvStringFrom8(ctxModel));
    return ref;
}

inline TestPortBlock& placePort(vqGraph* g, const std::string& name,
                                MappingBlockType type = MappingBlockObserverPort) {
    return vqhost::adoptBlock(g, std::make_unique<TestPortBlock>(type), name);
}

}  // namespace zqk::blkmap::test
