#pragma once
// OdRxSystemServices: the host's services through which the engine reaches the system.

#include "runtime/OdFormat.h"
#include "runtime/OdString.h"
#include "runtime/OdaCommon.h"
#include "runtime/RxObject.h"

#include <cstddef>


class OdRxSystemServices : public OdRxObject {
public:
  // The message of a result code. With arguments (`args` not null) the message is the format
  // for them; without, it is returned unchanged.
  virtual OdString formatMessage(OdUInt32 code, const OdFormatArg* args,
                                 std::size_t argCount) = 0;

  // Captures the values by type and calls the first form; no values means no argument list.
  template <class... A>
  OdString formatMessage(OdUInt32 code, const A&... values);
};

// The installed system services, or null before the run time has them.
OdRxSystemServices* odrxSystemServices();

// The result-message lookup every system-services implementation uses: a code at or above 837
// (compared unsigned) gives "Unknown message (code: %d)" formatted with the code; otherwise the
// code's message, used as the format over `args` when they are given, else copied unchanged.
OdString odrxFormatResultMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount);

template <class... A>
OdString OdRxSystemServices::formatMessage(OdUInt32 code, const A&... values) {
  if constexpr (sizeof...(A) == 0) {
    return formatMessage(code, nullptr, 0);
  } else {
    const auto args = odFormatArgs(values...);
    return formatMessage(code, args.data(), args.size());
  }
}
