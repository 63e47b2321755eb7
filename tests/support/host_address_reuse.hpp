// The host's switch that places new blocks at the addresses of destroyed ones, so that a stale
// pointer meets a live block in every build, where the host offers it.
#pragma once

namespace zqk::blkmap::test {

// Turns the switch on or off; answers whether the host has it (nothing happens where it has not).
bool reuseHostAddressesIfAvailable(bool on);

}  // namespace zqk::blkmap::test
