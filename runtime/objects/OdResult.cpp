#include "runtime/objects/OdResult.h"

namespace {

constexpr const OdChar* kMessages[] = {
#define OD_RESULT(code, name, message) message,
#include "runtime/objects/OdResult.def"
};
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == kOdResultCount);

} // namespace

const OdChar* odResultMessage(OdInt32 code) {
  // Compared as unsigned, so every negative code is unknown too.
  if (static_cast<OdUInt32>(code) >= static_cast<OdUInt32>(kOdResultCount))
    return nullptr;
  return kMessages[code];
}
