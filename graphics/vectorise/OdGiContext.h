#pragma once
// OdGiContext: what a drawing is drawn for: the database the drawables belong to and whether the
// drawing generates a plot. The graphics layers bound to a database implement it.

#include "runtime/objects/RxObject.h"

class OdGiContext : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiContext);

public:
  // The database of the drawables (a database object; the drawing interfaces do not know its
  // class); null when the drawing belongs to none.
  virtual OdRxObject* database() const = 0;
  // Whether the drawing is made for a plot; false by default.
  virtual bool generatesPlot() const;
};
using OdGiContextPtr = OdSmartPtr<OdGiContext>;
