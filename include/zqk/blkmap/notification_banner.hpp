// Notification banners of a model, shown and removed by the host-language functions
// "Vornix.zqkblkmap.internal.issueNotificationToBannerForModel" and
// "Vornix.zqkblkmap.internal.removeNotificationBannerInModel".
#pragma once

#include "vq/message.hpp"

class VQRootBD;
class vqsvDiagnosticImpl;

namespace zqk::blkmap::sharedutils {

// Both functions answer the called function's diagnostic, null when it succeeded; the caller owns
// it and decides whether to report it. They never throw: an exception on the way (wording the
// message, making the inputs, the call itself) becomes the answer, as the host's diagnostic of it
// or, for an exception the host cannot describe, "BannerFunctionFailed" naming the function.
//
// The function always receives every input: one the host fails to create goes in as an empty
// (0 x 0) double array. When not even that can be made, the function is not called and the answer
// is "BannerInputNotCreated" with the function's name and the input's position (from 1). A null
// model or banner identifier calls nothing and answers "BannerRequestIncomplete". The inputs are
// destroyed before the answer is given, whatever happened.

// Inputs: the model's handle (1 x 1 double), flag (logical scalar), bannerId (char array of the
// 8-bit text) and the message's text in the user's language (char array).
vqsvDiagnosticImpl* issueNotificationToBannerForModel(VQRootBD* model, bool flag, const char* bannerId,
                                                      const mirel_core::BaseMsgID& message);
// Inputs: the model's handle and bannerId, as above.
vqsvDiagnosticImpl* removeNotificationBannerInModel(VQRootBD* model, const char* bannerId);

}  // namespace zqk::blkmap::sharedutils
