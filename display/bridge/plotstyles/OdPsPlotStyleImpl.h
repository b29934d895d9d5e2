#pragma once
// The plot style of the plot-style services: its names, description and values.

#include "graphics/vectorise/plotstyles/OdPsPlotStyle.h"

class OdPsPlotStyleImpl : public OdPsPlotStyle {
public:
  // A new style (count 1): empty strings and the default values.
  static OdPsPlotStylePtr createObject();

  OdString name() const override { return m_name; }
  OdString description() const override { return m_description; }
  void getValues(OdPsPlotStyleValues& values) const override { values = m_values; }
  OdString localizedName() const override { return m_localizedName; }
  void setValues(const OdPsPlotStyleValues& values) override { m_values = values; }
  void setDescription(const OdString& description) override { m_description = description; }
  void setName(const OdString& name) override { m_name = name; }
  void setLocalizedName(const OdString& name) override { m_localizedName = name; }

private:
  OdString m_description;
  OdString m_name;
  OdString m_localizedName;
  OdPsPlotStyleValues m_values;
};
