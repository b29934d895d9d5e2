#pragma once
// OdGsSelectionReactor: the receiver of a selection's results. A reactor implements the path
// form, the descriptor form, or both; the path form's answer steers the selection.

#include "runtime/OdTypes.h"

class OdGiPathNode;
class OdGiViewport;
struct OdGiDrawableDesc;

class OdGsSelectionReactor {
public:
  // Bits of the reportPath answer.
  enum ReportResult : OdUInt32 {
    kContinue = 0,
    kBreak = 0x1,                  // stop the selection
    kSelected = 0x2,               // the drawable is selected: skip the rest of it
    kNotImplemented = 0x80000000u, // the reactor wants reportDrawable instead
  };

  virtual ~OdGsSelectionReactor() = default;

  // The drawable at the end of the path (the innermost node, with its selection marker) is
  // selected. kNotImplemented by default.
  virtual OdUInt32 reportPath(const OdGiPathNode& path, const OdGiViewport& viewport) {
    (void)path;
    (void)viewport;
    return kNotImplemented;
  }
  // The older form, by the descriptor chain; its answer is not read. True by default.
  virtual bool reportDrawable(const OdGiDrawableDesc& drawableDesc) {
    (void)drawableDesc;
    return true;
  }
};
