/*
 * Gives read access to a layout's page set-up, plot area and linked block through a bare
 * OdRxObject pointer, so a caller needs none of the database's layout headers. The class declares
 * no fields, and its methods are const and take the layout anew at each call, so one instance can
 * serve many layouts. Names, flags and margins are returned, while sizes, origins and scales come
 * back through reference parameters.
 */
#pragma once
// OdDbBaseLayoutPE: the protocol extension of the layout class. The database attaches its
// implementation; its operations come with the database. Each takes the layout itself and reads
// it; the base raises OdError 3.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdGeExtents3d;

class OdDbBaseLayoutPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseLayoutPE);

public:
  virtual OdString getName(OdRxObject* layout) const;
  virtual bool isModelLayout(OdRxObject* layout) const;
  virtual bool printLineweights(OdRxObject* layout) const;
  virtual bool showPlotStyles(OdRxObject* layout) const;
  virtual OdString getCanonicalMediaName(OdRxObject* layout) const;
  virtual void getPlotPaperSize(OdRxObject* layout, double& width, double& height) const;
  virtual OdInt32 getPlotRotation(OdRxObject* layout) const;
  virtual double getTopMargin(OdRxObject* layout) const;
  virtual double getRightMargin(OdRxObject* layout) const;
  virtual double getBottomMargin(OdRxObject* layout) const;
  virtual double getLeftMargin(OdRxObject* layout) const;
  virtual OdDbObjectId getBlockLayoutId(OdRxObject* layout) const;
  virtual bool isOverallViewportErased(OdRxObject* layout) const;
  // The only query here that answers with a result code: an implementation can refuse without
  // throwing, so the caller has to check the code before it relies on `extents`.
  virtual OdResult getGeomExtents(OdRxObject* layout, OdGeExtents3d& extents) const;
  virtual bool useStandardScale(OdRxObject* layout) const;
  virtual void getStdScale(OdRxObject* layout, double& scale) const;
  // The ratio stays split in two numbers; a caller that divides them has to rule out a zero
  // denominator first.
  virtual void getCustomPrintScale(OdRxObject* layout, double& numerator,
                                   double& denominator) const;
  virtual OdInt32 getPlotType(OdRxObject* layout) const;
  virtual OdString getPlotViewName(OdRxObject* layout) const;
  virtual void getPlotWindowArea(OdRxObject* layout, double& lowerLeftX, double& lowerLeftY,
                                 double& upperRightX, double& upperRightY) const;
  virtual void getPlotOrigin(OdRxObject* layout, double& x, double& y) const;
  virtual void getPaperSize(OdRxObject* layout, double& width, double& height) const;
  virtual OdInt32 getPlotPaperUnits(OdRxObject* layout) const;
  virtual OdDbObjectId getBlockTableRecordId(OdRxObject* layout) const;
  virtual bool getPsLtScale(OdRxObject* layout) const;
};

using OdDbBaseLayoutPEPtr = OdSmartPtr<OdDbBaseLayoutPE>;
