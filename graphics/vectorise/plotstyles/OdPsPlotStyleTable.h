#pragma once
// OdPsPlotStyleTable: the in-memory form of a CTB (colour-dependent: one style per colour index
// 1 to 255, style c - 1 for colour c) or STB (named: styles found by name) plot-style table. It
// keeps every style added, an index of them by localized name (letter case ignored) and the
// ordered list that position-based access uses, besides the table's description, scale factor,
// flags and custom lineweights. Made, read and written by the plot-style services.

#include "graphics/vectorise/plotstyles/OdPsPlotStyle.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdCaseFold.h"

#include <map>

using OdPsPlotStyleArray = OdArray<OdPsPlotStylePtr>;
// Localized name to style; names compare without regard to case.
using OdPsPlotStyleIndex = std::map<OdString, OdPsPlotStylePtr, OdLessNoCase>;
using OdPsLineweightArray = OdArray<double, OdMemoryAllocator<double>>;

class OdPsPlotStyleTable : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdPsPlotStyleTable);

public:
  // Bits of the table's flags.
  enum Flags : OdUInt8 {
    kApplyScaleFactor = 0x1,
    kDisplayInches = 0x2, // custom lineweights shown in inches
    kColorDependent = 0x4,
  };

  virtual bool isApplyScaleFactor() const = 0;
  virtual OdString description() const = 0;
  virtual double scaleFactor() const = 0;
  virtual bool isDisplayInches() const = 0;
  // OdError_InvalidIndex out of range.
  virtual double lineweightAt(OdUInt32 index) const = 0;
  // The style at the position of the ordered list; OdError_InvalidIndex out of range.
  virtual OdPsPlotStylePtr plotStyleAt(OdUInt32 index) const = 0;
  // The style whose localized name equals the name ignoring case; null when none does.
  virtual OdPsPlotStylePtr findPlotStyle(const OdString& name) const = 0;
  // The length of the ordered list.
  virtual OdUInt32 plotStyleCount() const = 0;
  virtual OdUInt32 lineweightCount() const = 0;
  virtual bool isColorDependent() const = 0;
  // A new style under the name ("Style %d" with the style count for an empty name) for both its
  // names, added through addPlotStyle.
  virtual OdPsPlotStylePtr addNewPlotStyle(const OdString& name) = 0;
  // Removes the style from the index and both lists: OdError 5 when the index has no entry of its
  // localized name. Returns the style now before the removed one in the ordered list (the first
  // style when the removed one was first), null when the list is empty.
  virtual OdPsPlotStylePtr deletePlotStyle(OdPsPlotStyle* style) = 0;
  virtual void setDescription(const OdString& description) = 0;
  virtual void setScaleFactor(double scaleFactor) = 0;
  virtual void setApplyScaleFactor(bool apply) = 0;
  virtual void setDisplayInches(bool inches) = 0;
  virtual void setColorDependent(bool colorDependent) = 0;
  // OdError 28 unless the index is below lineweightCount.
  virtual void setLineweightAt(double value, OdUInt32 index) = 0;
  virtual void setLineweights(const OdPsLineweightArray& lineweights) = 0;
  virtual void setOrderedStyles(const OdPsPlotStyleArray& styles) = 0;
  virtual void setStyleIndex(const OdPsPlotStyleIndex& index) = 0;
  // Indexes the style under its localized name (an earlier entry of that name stays, the new
  // style then gets none) and appends it to the all-styles and the ordered list.
  virtual void addPlotStyle(OdPsPlotStyle* style) = 0;
  // The ordered list becomes the styles of the names, found in the index; when a name is not
  // found, or for no names, it becomes the all-styles list.
  virtual void orderStylesByNames(const OdArray<OdString>& names) = 0;
  virtual OdPsPlotStyleIndex styleIndex() const = 0;
  virtual OdPsPlotStyleArray orderedStyles() const = 0;
};
using OdPsPlotStyleTablePtr = OdSmartPtr<OdPsPlotStyleTable>;
