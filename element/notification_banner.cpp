#include "zqk/blkmap/notification_banner.hpp"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vq/array.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/eval.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

const char kIssueBannerFunction[] = "Vornix.zqkblkmap.internal.issueNotificationToBannerForModel";
const char kRemoveBannerFunction[] = "Vornix.zqkblkmap.internal.removeNotificationBannerInModel";

using InputMaker = std::function<wqArray_tag*()>;

wqArray_tag* doubleArray(std::size_t m, std::size_t n) {
    using matrix::detail::ClassID;
    using matrix::detail::Complexity;
    return matrix::detail::do_create_numeric(m, n, ClassID::Double, Complexity::Real);
}

wqArray_tag* handleOf(const VQRootBD& model) {
    wqArray_tag* a = doubleArray(1, 1);
    if (double* data = wqGetPr(a)) data[0] = model.getHandle();
    return a;
}

wqArray_tag* charArrayOf(const char* text) { return matrix::create(text, std::strlen(text)); }

std::u16string text16(const std::string& text) { return xqs::string::cvt_string_ustring(text, false); }

vqsvDiagnosticImpl* bannerDiagnostic(const char* key, std::vector<mirel_core::BaseMsgID::Arg> args) {
    return vqsvCreateDiagnostic(mirel_core::BaseMsgID(kBlkMapMessageCatalog, key, std::move(args)), "");
}

// Makes the inputs in order, each one the host fails to create replaced by an empty double array,
// and calls the function with them. The inputs go when the call returns or throws.
vqsvDiagnosticImpl* callWithInputs(const char* function, const std::vector<InputMaker>& makers) {
    std::vector<matrix::unique_array> inputs;
    std::vector<wqArray_tag*> prhs;
    inputs.reserve(makers.size());
    prhs.reserve(makers.size());
    for (const InputMaker& make : makers) {
        matrix::unique_array input(make());
        if (!input) input.reset(doubleArray(0, 0));
        if (!input)
            return bannerDiagnostic("BannerInputNotCreated",
                                    {text16(function), text16(std::to_string(inputs.size() + 1))});
        prhs.push_back(input.get());
        inputs.push_back(std::move(input));
    }
    return vqsvFEVAL_NoThrow(0, nullptr, static_cast<int>(prhs.size()), prhs.data(), function, nullptr, true,
                             nullptr);
}

// Inside a handler: the host's diagnostic of the exception being handled, or one of ours when the
// host cannot describe it. Should not even that be made (memory is exhausted), there is nothing
// left to answer with but null.
vqsvDiagnosticImpl* diagnosticOfCaughtException(const char* function) noexcept {
    try {
        if (vqsvDiagnosticImpl* d = vqsvCreateDiagnosticFromCatchClause()) return d;
        return bannerDiagnostic("BannerFunctionFailed", {text16(function)});
    } catch (...) {
        return nullptr;
    }
}

vqsvDiagnosticImpl* requestIncomplete(const char* function) {
    return bannerDiagnostic("BannerRequestIncomplete", {text16(function)});
}

}  // namespace

vqsvDiagnosticImpl* issueNotificationToBannerForModel(VQRootBD* model, bool flag, const char* bannerId,
                                                      const mirel_core::BaseMsgID& message) {
    try {
        if (!model || !bannerId) return requestIncomplete(kIssueBannerFunction);
        const std::u16string text = vqsvGetMessageFromMessageIDAsUString(message, true);
        return callWithInputs(
            kIssueBannerFunction,
            {[&] { return handleOf(*model); }, [&] { return wqCreateLogicalScalar(flag); },
             [&] { return charArrayOf(bannerId); }, [&] { return matrix::create(text, text.size()); }});
    } catch (...) {
        return diagnosticOfCaughtException(kIssueBannerFunction);
    }
}

vqsvDiagnosticImpl* removeNotificationBannerInModel(VQRootBD* model, const char* bannerId) {
    try {
        if (!model || !bannerId) return requestIncomplete(kRemoveBannerFunction);
        return callWithInputs(kRemoveBannerFunction,
                              {[&] { return handleOf(*model); }, [&] { return charArrayOf(bannerId); }});
    } catch (...) {
        return diagnosticOfCaughtException(kRemoveBannerFunction);
    }
}

}  // namespace zqk::blkmap::sharedutils
