// Interned block-type names that block classification compares with, and the
// name of the library's message catalog.
#pragma once

#include "vq/string.hpp"

namespace zqk::blkmap::sharedutils {

// Type names of the five kinds of plug-in block (host type code 165). They are
// built during the library's static initialisation, before any host call reaches
// it, and compared by interned representation with a block's type name.
extern const vqsvString kObserverReferenceTypeName;  // "ObserverReference"
extern const vqsvString kInjectorReferenceTypeName;  // "InjectorReference"
extern const vqsvString kObserverPortTypeName;       // "ObserverPort"
extern const vqsvString kInjectorInportTypeName;     // "InjectorInport"
extern const vqsvString kInjectorOutportTypeName;    // "InjectorOutport"

// The host message catalog that holds every text this library shows to the user.
// A literal, so it needs no initialisation at load.
inline constexpr const char kBlkMapMessageCatalog[] = "Vornix:ZqkBlkMap";

}  // namespace zqk::blkmap::sharedutils
