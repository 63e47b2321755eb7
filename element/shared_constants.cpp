#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::sharedutils {

// The host's intern table lives for the whole process, so building these at load
// does not depend on the order in which libraries initialise.
const vqsvString kObserverReferenceTypeName(u"ObserverReference");
const vqsvString kInjectorReferenceTypeName(u"InjectorReference");
const vqsvString kObserverPortTypeName(u"ObserverPort");
const vqsvString kInjectorInportTypeName(u"InjectorInport");
const vqsvString kInjectorOutportTypeName(u"InjectorOutport");

}  // namespace zqk::blkmap::sharedutils
