// The calls the host makes on the plug-in's manager directly, for a host session that drives the
// real plug-in.
#pragma once

#include "vq/session.hpp"

namespace zqk::blkmap::test {

vqhost::PluginServices managerServices();

}  // namespace zqk::blkmap::test
