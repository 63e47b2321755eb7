#include "vq/valid_name.hpp"

#include <mutex>
#include <unordered_map>

namespace {

constexpr std::size_t kMaxNameLength = 63;

struct Overrides {
    std::mutex mutex;
    std::unordered_map<std::u16string, bool> answers;
};

// Never destroyed, so the test stays usable from other objects' static destruction.
Overrides& overrides() {
    static auto* o = new Overrides();
    return *o;
}

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool followsRule(const std::u16string& name) {
    if (name.empty() || name.size() > kMaxNameLength || !isAsciiLetter(name.front())) return false;
    for (char16_t c : name) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_') return false;
    }
    return true;
}

}  // namespace

bool wqIsValidVariableName(const std::u16string& name) {
    {
        Overrides& o = overrides();
        std::lock_guard<std::mutex> lock(o.mutex);
        auto it = o.answers.find(name);
        if (it != o.answers.end()) return it->second;
    }
    return followsRule(name);
}

namespace vqhost {

void setNameValidity(const std::u16string& name, bool valid) {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.answers[name] = valid;
}

void clearNameValidityOverrides() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.answers.clear();
}

}  // namespace vqhost
