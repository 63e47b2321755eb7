// The host's identifier service: full and compact QIDs of blocks.
//
// A full QID is the model name, ":", then the identifiers of the QID spaces
// that enclose the block and the block's own identifier, joined by ":"
// ("top:5:9": block 9 in the QID space of block 5 of model "top"). A block
// opens a QID space of its own when it is a model reference or when it is
// flagged so; any other subsystem shares the space it lies in.
#pragma once

#include <string>

#include "vq/object.hpp"

struct QIDServiceVQ {
    // Empty when the block has no QID (it never joined a graph).
    static std::string getQIDFullStringNoDiagnostic(const VQBlock* block);
    static std::string getCompactQID(const VQBlock* block);
    // The loaded block a full QID names, or the loaded model a bare model name names.
    static VQSVQZObjectBase* find(const std::string& fullQID, void* secondOutput = nullptr);
    static bool needOwnQIDSpace(const VQBlock* block);
};
