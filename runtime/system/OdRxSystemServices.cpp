/*
 * Holds the process-wide pointer to the host's services, gives the base class its default answers
 * and turns result codes into text. Operations that a host does not override throw eNotApplicable,
 * while warnings are dropped. The pointer is null until odrxSetSystemServices stores one, so
 * callers of odrxSystemServices must allow for that.
 */
#include "runtime/system/OdRxSystemServices.h"

#include "runtime/internal/RxInit.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"

#include <atomic>
#include <string>

namespace {

// Constant-initialised, so code running during static initialisation already reads null. Storing a
// pointer here adds no reference.
constinit std::atomic<OdRxSystemServices*> g_systemServices{nullptr};

OdString toOdString(const std::u16string& text) {
  return OdString(text.data(), static_cast<int>(text.size()));
}

} // namespace

OdStreamBufPtr OdRxSystemServices::createFile(const OdString&, OdUInt32, OdUInt32, OdUInt32) {
  throw OdError(eNotApplicable);
}

bool OdRxSystemServices::accessFile(const OdString&, OdUInt32) {
  throw OdError(eNotApplicable);
}

OdInt64 OdRxSystemServices::getFileCTime(const OdString&) {
  throw OdError(eNotApplicable);
}

OdInt64 OdRxSystemServices::getFileMTime(const OdString&) {
  throw OdError(eNotApplicable);
}

OdInt64 OdRxSystemServices::getFileSize(const OdString&) {
  throw OdError(eNotApplicable);
}

OdInt32 OdRxSystemServices::systemCodePage() const {
  throw OdError(eNotApplicable);
}

OdString OdRxSystemServices::createGuid() {
  throw OdError(eNotApplicable);
}

OdRxModule* OdRxSystemServices::loadModuleLib(const OdString&, bool) {
  throw OdError(eNotApplicable);
}

void OdRxSystemServices::unloadModuleLib(OdRxModule*) {
  throw OdError(eNotApplicable);
}

OdString OdRxSystemServices::appModuleName(const OdString&) {
  throw OdError(eNotApplicable);
}

void OdRxSystemServices::warning(const char*, const OdString&) {}

void OdRxSystemServices::warning(const OdString& text) {
  // Goes through the virtual overload, so a host that overrides only the form with a group
  // receives these warnings too.
  warning(nullptr, text);
}

OdRxSystemServices* odrxSystemServices() {
  return g_systemServices.load();
}

void odrxSetSystemServices(OdRxSystemServices* services) {
  g_systemServices.store(services);
}

OdString odrxFormatResultMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount) {
  std::u16string text;
  const OdChar* message = odResultMessage(static_cast<OdInt32>(code));
  if (!message) {
    // The code is read back as the signed result it was, so -1 prints as -1.
    odFormatWide(text, u"Unknown message (code: %d)", odFormatArgs(static_cast<OdInt32>(code)));
    return toOdString(text);
  }
  // Without arguments the message is not treated as a format: a %d in it comes back as it stands,
  // and argCount is ignored.
  if (!args)
    return OdString(message);
  odFormatWide(text, message, args, argCount);
  return toOdString(text);
}
