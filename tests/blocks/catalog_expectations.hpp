// Checks of the library's messages: catalog, key and arguments in order, and the text the host's
// catalog makes of them, so an argument in the wrong place shows in the sentence.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vq/diagnostic.hpp"
#include "vq/message.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::test {

inline ::testing::AssertionResult isCatalogMessage(const mirel_core::BaseMsgID& id, const std::string& key,
                                                   const std::vector<std::u16string>& args,
                                                   const std::u16string& text) {
    if (id.getCatalog() != sharedutils::kBlkMapMessageCatalog)
        return ::testing::AssertionFailure() << "catalog " << id.getCatalog();
    if (id.getKey() != key) return ::testing::AssertionFailure() << "key " << id.getKey() << ", not " << key;
    if (id.getNumArgs() != args.size())
        return ::testing::AssertionFailure() << id.getNumArgs() << " arguments, not " << args.size();
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!std::holds_alternative<std::u16string>(id.getArg(i)) || id.getArgAsUString(i) != args[i])
            return ::testing::AssertionFailure()
                   << "argument " << i << " is '" << xqs::string::cvt_ustring_string(id.getArgAsUString(i))
                   << "', not '" << xqs::string::cvt_ustring_string(args[i]) << "'";
    const std::u16string shown = vqsvGetMessageFromMessageIDAsUString(id, true);
    if (shown != text)
        return ::testing::AssertionFailure() << "text '" << xqs::string::cvt_ustring_string(shown) << "'";
    return ::testing::AssertionSuccess();
}

// The diagnostic holds exactly that one message.
inline ::testing::AssertionResult holdsOnly(const vqsvDiagnosticImpl* d, const std::string& key,
                                            const std::vector<std::u16string>& args,
                                            const std::u16string& text) {
    if (vqsvGetNumItemsInDiagnostic(d) != 1)
        return ::testing::AssertionFailure() << vqsvGetNumItemsInDiagnostic(d) << " items, not one";
    return isCatalogMessage(d->items()[0], key, args, text);
}

}  // namespace zqk::blkmap::test
