#pragma once
// OdGiLinetypeRedir: the linetype node a vectoriser puts into its conveyor. It holds a simple
// linetyper, made at construction, and a complex one, made the first time a complex linetype is
// selected, and points its sources at whichever is active. It never receives primitives itself.

#include "graphics/vectorise/linetype/OdGiDgLinetyper.h"

class OdGiLinetypeRedir : public OdGiDgLinetyper {
  OD_RX_DECLARE_CLASS(OdGiLinetypeRedir);

public:
  enum Mode : int { kSimple = 0, kComplex = 1 };

  // 1 makes (on first use) and activates the complex linetyper, 0 the simple one.
  virtual void setMode(int mode) = 0;
  virtual int mode() const = 0;
  virtual OdGiLinetyper& activeLinetyper() = 0;
  virtual const OdGiLinetyper& activeLinetyper() const = 0;
};
using OdGiLinetypeRedirPtr = OdSmartPtr<OdGiLinetypeRedir>;

class OdGiLinetypeRedirImpl
    : public OdGiConveyorNodeImpl<OdGiLinetypeRedirImpl, OdGiLinetypeRedir> {
  using NodeBase = OdGiConveyorNodeImpl<OdGiLinetypeRedirImpl, OdGiLinetypeRedir>;

public:
  // Creates the simple linetyper: OdError 254 when its class is not registered.
  OdGiLinetypeRedirImpl();
  ~OdGiLinetypeRedirImpl() override;
  static OdRxObjectPtr pseudoConstructor();

  // The active linetyper's processing geometry, else the destination.
  OdGiConveyorGeometry& inputGeometry();

  void addSourceNode(OdGiConveyorOutput& sourceNode) override;
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override;
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;

  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  OdUInt32 setLinetype(OdDbStub* linetypeId, double scale, double minPatternLength) override;
  OdGiLinetypeTraits* linetypeTraits() override { return m_pActive->linetypeTraits(); }
  void enable() override;
  bool enabled() const override { return m_pActive->enabled(); }
  void disable() override;
  void setCirclesAnalytic(bool analytic) override;
  bool circlesAnalytic() const override { return m_pActive->circlesAnalytic(); }
  void setCurvesAnalytic(bool analytic) override;
  bool curvesAnalytic() const override { return m_pActive->curvesAnalytic(); }
  OdGiConveyorGeometry* processingGeometry() override { return m_pActive->processingGeometry(); }
  void cacheOn() override;
  void cacheOff() override;
  bool cacheIsOn() const override { return m_pActive->cacheIsOn(); }
  void dropCache() override;
  // OdError 20 while there is no complex linetyper.
  OdGiDgLinetypeTraits& dgLinetypeTraits() override;
  void setMode(int mode) override;
  int mode() const override { return m_mode; }
  OdGiLinetyper& activeLinetyper() override { return *m_pActive; }
  const OdGiLinetyper& activeLinetyper() const override { return *m_pActive; }
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    NodeBase::replaceDestGeometry(destGeometry);
  }

private:
  // Calls the operation on the simple linetyper, then on the complex one when it exists.
  template <class Call>
  void forward(Call&& call) {
    call(*m_pSimple);
    if (!m_pComplex.isNull())
      call(*m_pComplex);
  }
  void relink() { relinkSources(inputGeometry()); }

  OdGiLinetyperPtr m_pSimple;
  OdGiDgLinetyperPtr m_pComplex;
  OdGiLinetyper* m_pActive = nullptr;
  int m_mode = kSimple;
  OdGeDoubleArray m_deviations;
  const OdGiDeviation* m_pDeviation = nullptr;
};
