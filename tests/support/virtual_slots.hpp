// The slot of a virtual member in its class's virtual table. Interfaces called by slot keep their
// order as part of the binary interface; tests read it from pointers to virtual members, which the
// Itanium C++ ABI represents as one plus the byte offset of the slot.
#pragma once

#include <cstddef>
#include <cstring>

namespace zqk::blkmap::test {

template <class C, class F>
std::ptrdiff_t slotOf(F C::*member) {
    struct Rep {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(member) == sizeof(Rep));
    Rep rep;
    std::memcpy(&rep, &member, sizeof rep);
    return (rep.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

}  // namespace zqk::blkmap::test
