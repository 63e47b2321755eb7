// One operation of a host session. Private to the host layer.
#pragma once

#include "vq/session.hpp"

namespace vqhost {

// The observer runs when the outermost operation ends normally, so an operation made of others
// (a copy that clears the clipboard first) is seen once.
class HostSession::Operation {
public:
    Operation(HostSession& session, const char* name) : session_(session), name_(name) { ++session_.depth_; }
    ~Operation() { --session_.depth_; }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    void done() {
        if (session_.depth_ == 1 && session_.afterEach_) session_.afterEach_(name_);
    }

private:
    HostSession& session_;
    const char* name_;
};

}  // namespace vqhost
