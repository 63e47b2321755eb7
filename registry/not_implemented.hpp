// Registry operations whose behaviour is not built yet answer nothing: they
// throw, so a caller that reaches one fails at once instead of going on with a
// made-up result.
#pragma once

#include <stdexcept>
#include <string>

namespace zqk::blkmap {

class NotImplementedError : public std::logic_error {
public:
    explicit NotImplementedError(const std::string& operation)
        : std::logic_error("zqk::blkmap: " + operation + " is not implemented yet") {}
};

[[noreturn]] inline void failNotImplemented(const char* operation) { throw NotImplementedError(operation); }

}  // namespace zqk::blkmap
