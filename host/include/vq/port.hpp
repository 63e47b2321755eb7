// Block ports and the signals they carry.
#pragma once

#include <cstdint>

#include "vq/object.hpp"
#include "vq/string.hpp"

enum VQPortKind : int { VQ_PORT_INPUT = 1, VQ_PORT_OUTPUT = 2 };
// Flag-byte bit: the port's owner is a block.
constexpr std::uint8_t VQ_PORT_OWNER_IS_BLOCK = 0x40;

class vqPort {
public:
    vqPort(VQBlock* owner, int kind, int index)
        : owner_(owner), kind_(kind), index_(index), flags_(owner ? VQ_PORT_OWNER_IS_BLOCK : 0) {}

    int getKind() const { return kind_; }
    // 0-based index among the owner's ports of the same kind.
    int getIndex() const { return index_; }
    VQBlock* getOwner() const { return owner_; }
    std::uint8_t getFlags() const { return flags_; }
    void setFlags(std::uint8_t f) { flags_ = f; }
    void setOwner(VQBlock* b) { owner_ = b; }

    const vqsvString& getSignalName() const { return signalName_; }
    const vqsvString& getSignalLabel() const { return signalLabel_; }
    void setSignalName(const vqsvString& n) { signalName_ = n; }
    void setSignalLabel(const vqsvString& l) { signalLabel_ = l; }

private:
    VQBlock* owner_;
    int kind_;
    int index_;
    std::uint8_t flags_;
    vqsvString signalName_;
    vqsvString signalLabel_;
};
