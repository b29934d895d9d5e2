#pragma once
// OdPsPlotStyle: one style of a plot-style table, with its name, the name shown to the user
// (which tables look styles up by), a description and its values. Made by the plot-style
// services ("PlotStyleServices"), which give the class its pseudo-constructor.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdPsPlotStyle : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdPsPlotStyle);

public:
  virtual OdString name() const = 0;
  virtual OdString description() const = 0;
  virtual void getValues(OdPsPlotStyleValues& values) const = 0;
  virtual OdString localizedName() const = 0;
  virtual void setValues(const OdPsPlotStyleValues& values) = 0;
  virtual void setDescription(const OdString& description) = 0;
  virtual void setName(const OdString& name) = 0;
  virtual void setLocalizedName(const OdString& name) = 0;
};
using OdPsPlotStylePtr = OdSmartPtr<OdPsPlotStyle>;
