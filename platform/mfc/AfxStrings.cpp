// The framework's own strings, from resources/AfxStrings.tsv.

#include "platform/mfc/internal/AfxInternal.h"

void lumdex_mfc_register_strings();

namespace lumdex::mfc {

void registerFrameworkStrings() {
  static const bool registered = [] {
    lumdex_mfc_register_strings();
    return true;
  }();
  (void)registered;
}

} // namespace lumdex::mfc
