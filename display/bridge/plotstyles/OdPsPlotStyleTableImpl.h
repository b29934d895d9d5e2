#pragma once
// The plot-style table of the plot-style services. A table made while the services module runs
// holds a reference to it for its whole life.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"

class OdRxModule;

class OdPsPlotStyleTableImpl : public OdPsPlotStyleTable {
public:
  // A new empty table (count 1): 27 default custom lineweights, scale factor 0, no flags.
  static OdPsPlotStyleTablePtr createObject();

  bool isApplyScaleFactor() const override { return (m_flags & kApplyScaleFactor) != 0; }
  OdString description() const override { return m_description; }
  double scaleFactor() const override { return m_scaleFactor; }
  bool isDisplayInches() const override { return (m_flags & kDisplayInches) != 0; }
  double lineweightAt(OdUInt32 index) const override;
  OdPsPlotStylePtr plotStyleAt(OdUInt32 index) const override;
  OdPsPlotStylePtr findPlotStyle(const OdString& name) const override;
  OdUInt32 plotStyleCount() const override { return m_orderedStyles.length(); }
  OdUInt32 lineweightCount() const override { return m_lineweights.length(); }
  bool isColorDependent() const override { return (m_flags & kColorDependent) != 0; }
  OdPsPlotStylePtr addNewPlotStyle(const OdString& name) override;
  OdPsPlotStylePtr deletePlotStyle(OdPsPlotStyle* style) override;
  void setDescription(const OdString& description) override { m_description = description; }
  void setScaleFactor(double scaleFactor) override { m_scaleFactor = scaleFactor; }
  void setApplyScaleFactor(bool apply) override { setFlag(kApplyScaleFactor, apply); }
  void setDisplayInches(bool inches) override { setFlag(kDisplayInches, inches); }
  void setColorDependent(bool colorDependent) override { setFlag(kColorDependent, colorDependent); }
  void setLineweightAt(double value, OdUInt32 index) override;
  void setLineweights(const OdPsLineweightArray& lineweights) override {
    m_lineweights = lineweights;
  }
  void setOrderedStyles(const OdPsPlotStyleArray& styles) override { m_orderedStyles = styles; }
  void setStyleIndex(const OdPsPlotStyleIndex& index) override { m_index = index; }
  void addPlotStyle(OdPsPlotStyle* style) override;
  void orderStylesByNames(const OdArray<OdString>& names) override;
  OdPsPlotStyleIndex styleIndex() const override { return m_index; }
  OdPsPlotStyleArray orderedStyles() const override { return m_orderedStyles; }

  // OdRxObject: a new table with this one's settings, lineweights, index and ordered list; the
  // styles are shared and the new table's all-styles list stays empty.
  OdRxObjectPtr cloneObject() const override;
  // The same into this table, whose all-styles list is emptied; OdError_NotThatKindOfClass for a
  // source that is no table.
  void copyFromObject(const OdRxObject* source) override;

protected:
  OdPsPlotStyleTableImpl();
  ~OdPsPlotStyleTableImpl() override;
  OdPsPlotStyleTableImpl(const OdPsPlotStyleTableImpl&) = delete;
  OdPsPlotStyleTableImpl& operator=(const OdPsPlotStyleTableImpl&) = delete;

private:
  void setFlag(OdUInt8 flag, bool on) {
    m_flags = static_cast<OdUInt8>(on ? (m_flags | flag) : (m_flags & ~flag));
  }

  OdRxModule* m_pModule = nullptr;
  OdString m_description;
  double m_scaleFactor = 0.0;
  OdUInt8 m_flags = 0;
  OdPsLineweightArray m_lineweights;
  OdPsPlotStyleIndex m_index;
  OdPsPlotStyleArray m_allStyles;
  OdPsPlotStyleArray m_orderedStyles;
};

// The module that tables made now take a reference to: the running services module, or null.
void odpsSetPlotStyleServicesModule(OdRxModule* module);
