#pragma once
// OdRxSystemServices: the host's services through which the engine reaches the system.

#include "runtime/OdFormat.h"
#include "runtime/OdString.h"
#include "runtime/OdaCommon.h"
#include "runtime/RxObject.h"

#include <cstddef>
#include <type_traits>

// A pointer to arguments and a count: the values of formatMessage's first form.
template <class... A>
inline constexpr bool odrxIsFormatArgList = false;
template <class P, class N>
inline constexpr bool odrxIsFormatArgList<P, N> =
    std::is_convertible_v<const P&, const OdFormatArg*> && std::is_integral_v<N>;

class OdRxSystemServices : public OdRxObject {
public:
  // The message of a result code. With arguments (`args` not null) the message is the format
  // for them; without, it is returned unchanged.
  virtual OdString formatMessage(OdUInt32 code, const OdFormatArg* args,
                                 std::size_t argCount) = 0;

  // Captures the values by type and calls the first form; no values means no argument list.
  template <class... A>
    requires(!odrxIsFormatArgList<A...>)
  OdString formatMessage(OdUInt32 code, const A&... values);
  // (An implementation that overrides the first form brings this one back into its scope with
  // `using OdRxSystemServices::formatMessage;`.)
};

// The installed system services, or null before the run time has them.
OdRxSystemServices* odrxSystemServices();

// The result-message lookup every system-services implementation uses: a code at or above 837
// (compared unsigned) gives "Unknown message (code: %d)" formatted with the code; otherwise the
// code's message, used as the format over `args` when they are given, else copied unchanged.
OdString odrxFormatResultMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount);

template <class... A>
  requires(!odrxIsFormatArgList<A...>)
OdString OdRxSystemServices::formatMessage(OdUInt32 code, const A&... values) {
  if constexpr (sizeof...(A) == 0) {
    return formatMessage(code, static_cast<const OdFormatArg*>(nullptr), std::size_t{0});
  } else {
    const auto args = odFormatArgs(values...);
    return formatMessage(code, args.data(), args.size());
  }
}
