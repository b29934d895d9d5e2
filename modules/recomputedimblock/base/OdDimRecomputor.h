#pragma once
// The recomputor base: one rebuild's snapshot of a dimension, its measurement text and the
// builders of the block's shared entities (texts, extension lines, arrowheads, frames). Concrete
// recomputors supply the measurement and the layout.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbDimension;
class OdDbDimensionObjectContextData;
class OdDbDimStyleTableRecord;
class OdDbEntity;
class OdDbMText;
class OdRecomputorEngine;

using OdDbEntityPtrList = OdArray<OdSmartPtr<OdDbEntity>>;

class OdDimRecomputor : public OdRxObject {
public:
  OdDimRecomputor();
  ~OdDimRecomputor() override;

  // --- Virtual operations ---

  // The snapshot of the dimension (context data is not used: no annotation-scale data exists).
  virtual void getDimParams(const OdDbDimension* dimension,
                            OdDbDimensionObjectContextData* context);
  // Writes the text position back (plane to world).
  virtual void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context);
  virtual void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record);
  virtual void preprocessDimPoints(OdDbDimStyleTableRecord* record);
  virtual void calculateMeasurement(OdDbDimStyleTableRecord* record);
  // The composed text with its first "\X" turned into "\P".
  virtual void formatMeasurementText(OdString& out, OdDbDimStyleTableRecord* record);
  virtual OdUInt8 dimensionType() const = 0;
  // Linear unit formats: 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional,
  // 6 Windows desktop, 7 fractional never stacked; other codes write nothing.
  virtual void formatValue(OdString& out, double value, OdInt16 units, OdInt16 precision,
                           double rounding, OdInt16 zeroSuppression, OdChar separator,
                           OdInt16 fractionFormat, bool inlineFraction, bool plainFraction,
                           double fractionHeight);
  virtual void formatValueWithTolerances(OdString& out, bool limits, bool tolerance, double value,
                                         OdInt32 units, double minus, double plus,
                                         OdInt16 tolZeroSuppression, double tfac,
                                         OdInt16 tolPrecision, double rounding, OdChar separator,
                                         OdInt16 fractionFormat, double textHeight,
                                         OdInt16 zeroSuppression, OdInt16 precision,
                                         const OdString& affixes);

  // --- Text ---

  void composeMeasurementText(OdString& out, OdDbDimStyleTableRecord* record);
  // "%%U"/"%%u" to "\L" and "\l" alternately, "%%O"/"%%o" to "\O" and "\o".
  static OdString convertUnderlineOverline(const OdString& text);

  // --- Builders ---

  void initDimensionMText(OdDbMText* text, OdDbDimStyleTableRecord* record);
  // Null for a dimension text of exactly one space.
  void createDimensionText(OdSmartPtr<OdDbMText>& text, OdDbDimStyleTableRecord* record);
  void createInspectionTexts(OdSmartPtr<OdDbMText>& label, OdSmartPtr<OdDbMText>& rate,
                             OdDbDimStyleTableRecord* record);
  void createExtensionLine(const OdGePoint3d& start, const OdGePoint3d& end,
                           OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record,
                           double textWidth, const OdGeVector3d& fallback, double oblique);
  void createExtensionLine1(const OdGePoint3d& start, const OdGePoint3d& end,
                            OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record,
                            double textWidth, const OdGeVector3d& fallback);
  void createExtensionLine2(const OdGePoint3d& start, const OdGePoint3d& end,
                            OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record,
                            double textWidth, const OdGeVector3d& fallback);
  void createArrowhead(const OdGePoint3d& tip, const OdGeVector3d& direction,
                       OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record,
                       const OdDbObjectId& block);
  void createArrowhead1(const OdGePoint3d& tip, const OdGeVector3d& direction,
                        OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record);
  void createArrowhead2(const OdGePoint3d& tip, const OdGeVector3d& direction,
                        OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record);
  // Four lines around the text when the scaled DIMGAP is negative.
  void createTextFrame(OdDbDimStyleTableRecord* record, OdDbMText* text,
                       OdDbEntityPtrList& entities);
  void createInspectionFrame(OdDbDimStyleTableRecord* record, OdRecomputorEngine& engine,
                             OdDbEntityPtrList& entities);
  // A line with the dimension-line properties (DIMCLRD, DIMLWD, the given linetype).
  OdSmartPtr<OdDbEntity> createDimLine(const OdGePoint3d& start, const OdGePoint3d& end,
                                       OdDbDimStyleTableRecord* record,
                                       const OdDbObjectId& linetype);
  static bool isTickArrowBlock(const OdDbObjectId& block);
  void defpointsLayerId(OdDbObjectId& id);
  void horizontalAxes(OdGeVector3d& xAxis, OdGeVector3d& yAxis) const;

  // --- Variables through the record (the eight lengths times DIMSCALE) ---

  static double scaledDimasz(const OdDbDimStyleTableRecord* record);
  static double scaledDimcen(const OdDbDimStyleTableRecord* record);
  static double scaledDimdle(const OdDbDimStyleTableRecord* record);
  static double scaledDimexe(const OdDbDimStyleTableRecord* record);
  static double scaledDimexo(const OdDbDimStyleTableRecord* record);
  static double scaledDimgap(const OdDbDimStyleTableRecord* record);
  static double scaledDimtsz(const OdDbDimStyleTableRecord* record);
  static double scaledDimtxt(const OdDbDimStyleTableRecord* record);

  // --- Snapshot ---

  double measurement = 0.0;
  OdString dimensionText;
  OdDbObjectId linetypeId;
  double linetypeScale = 0.0;
  OdInt16 lineWeight = 0;
  OdUInt32 transparency = 0;
  OdGeVector3d normal;
  OdGePoint3d dimLinePoint;
  OdUInt8 userTextPosition = 0;
  OdGePoint3d textPosition;
  double horizontalRotation = 0.0;
  double textRotation = 0.0;
  OdDbDatabase* database = nullptr;
  double linearScale = 0.0;
  OdUInt8 toleranceAlignment = 0;
  OdInt32 lineSpacingStyle = 0;
  double lineSpacingFactor = 0.0;
  OdInt32 attachment = 0;
  OdInt16 textFill = 0;
  OdCmColor textFillColor;
  OdUInt8 fixedExtLineOn = 0;
  double fixedExtLineLength = 0.0;
  OdDbObjectId dimLineLinetype;
  OdDbObjectId extLine1Linetype;
  OdDbObjectId extLine2Linetype;
  OdUInt8 arrow1Flipped = 0;
  OdUInt8 arrow2Flipped = 0;
  OdUInt8 inspection = 0;
  OdInt32 inspectionFlags = 0;
  OdString inspectionLabel;
  OdString inspectionRate;
  OdUInt8 textPositionFromContext = 0;

protected:
  void appendEntity(OdDbEntityPtrList& entities, OdDbEntity* entity);
  bool isMetric() const;
};
using OdDimRecomputorPtr = OdSmartPtr<OdDimRecomputor>;

// The user locale's decimal point and thousands separator used by the Windows-desktop format,
// read once without touching the process locale. A test may inject others (0 restores the
// locale's).
void oddbDimSetDesktopSeparators(OdChar decimalPoint, OdChar thousands);
void oddbDimDesktopSeparators(OdChar& decimalPoint, OdChar& thousands);
