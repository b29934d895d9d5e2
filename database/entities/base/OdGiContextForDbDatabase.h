#pragma once
// OdGiContextForDbDatabase: the drawing context bound to one database. It answers the context
// queries from the database's header variables and the host's services (with the defaults of
// OdGiDefaultContext when no database is held, or after the database went), opens drawables by
// id, keeps the drawing's plot-style table for the plot-style queries, prepares the contextual
// colours of graphics views and keeps the drawing's background colour, which background fills in
// that colour take. The database is held uncounted: a reactor forgets it when it is destroyed.
//
// OdGiRasterImageLoaderForDbDatabase: the raster image loader of a database's images, attached to
// the context's class: files are found through the database's host services and read by
// "RxRasterServices" when that module exists.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"
#include "runtime/objects/RxObjectImpl.h"

class OdGsView;
class OdPsPlotStyleTable;
class OdStreamBuf;
struct OdGsClientViewInfo;

class OdGiContextForDbDatabase : public OdGiDefaultContext {
  OD_RX_DECLARE_CLASS(OdGiContextForDbDatabase);

public:
  // Bits of the flags word.
  enum Flags : OdUInt32 {
    kPlotGeneration = 0x1,
    kGsModelEnabled = 0x2,
    kContextFlagJ = 0x4,
    kViewsUnlinked = 0x8,
    kContextFlagE = 0x10,
    kReactorAttached = 0x20,
    kContextualColors = 0x40,
    kHatchDrawMode = 0x180,
  };

  OdGiContextForDbDatabase();
  ~OdGiContextForDbDatabase() override;
  OdGiContextForDbDatabase(const OdGiContextForDbDatabase&) = delete;
  OdGiContextForDbDatabase& operator=(const OdGiContextForDbDatabase&) = delete;

  // A new counted context (the class's pseudo-constructor).
  static OdRxObjectPtr pseudoConstructor();

  // Holds the database, watching it for its destruction when attachReactor (the previous one is
  // no longer watched).
  void setDatabase(OdDbDatabase* database, bool attachReactor = true);
  OdDbDatabase* getDatabase() const { return m_holder.database; }
  OdRxObject* database() const override { return m_holder.database; }

  // Reads a plot-style table through "PlotStyleServices" and keeps it; without that module, or
  // when the stream holds no table, the table stays as it was.
  void loadPlotStyleTable(OdStreamBuf* stream);
  OdPsPlotStyleTable* plotStyleTable() const;

  OdUInt32 flags() const { return m_flags; }
  bool isGsModelEnabled() const { return (m_flags & kGsModelEnabled) != 0; }
  void enableGsModel(bool on) { setFlag(kGsModelEnabled, on); }
  bool viewsUnlinked() const { return (m_flags & kViewsUnlinked) != 0; }
  void setViewsUnlinked(bool on) { setFlag(kViewsUnlinked, on); }
  void setContextFlagE(bool on) { setFlag(kContextFlagE, on); }
  void setContextFlagJ(bool on) { setFlag(kContextFlagJ, on); }
  bool useContextualColors() const { return (m_flags & kContextualColors) != 0; }
  void setUseContextualColors(bool on) { setFlag(kContextualColors, on); }
  // 1 for bits 0x80, 2 for 0x100, else 0.
  OdInt32 hatchDrawMode() const;
  void setHatchDrawMode(OdInt32 mode);

  // The drawing's background colour: red in bits 0-7, green in 8-15, blue in 16-23.
  void setBackgroundColor(OdUInt32 color) { m_backgroundColor = color; }
  OdUInt32 backgroundColor() const { return m_backgroundColor; }

  // --- Context queries --------------------------------------------------------------------------
  // The object of an id of the held database, opened for read; null when it cannot be opened or
  // belongs to another database.
  OdGiDrawablePtr openDrawable(OdDbStub* id) override;
  // LWDEFAULT of the host; 0 without a database.
  OdDb::LineWeight hostSettingA() const override;
  // LTSCALE; 1 without a database.
  double globalLinetypeScale() const override;
  // The database's first text style; the default style without a database.
  void defaultTextStyle(OdGiTextStyle& style) const override;
  // The circle zoom percent of a viewport object; 100 when it does not open. OdError 63 for an
  // object without viewport data.
  OdUInt32 idSettingPercent(OdDbStub* id) const override;
  // The database's id of the handle, without creating a stub.
  OdDbStub* stubByHandle(OdUInt64 handle) const override;
  // False on a thread inside a PlotGenerationHeldOff scope.
  bool isPlotGeneration() const override {
    return (m_flags & kPlotGeneration) != 0 && s_plotGenerationHeldOff == 0;
  }
  void setPlotGeneration(bool on) override { setFlag(kPlotGeneration, on); }
  // Holds plot generation off for the calling thread's drawing while it lives (a wipeout's fill),
  // leaving the flag that the threads of a threaded pass share as it is.
  class PlotGenerationHeldOff {
  public:
    PlotGenerationHeldOff() { ++s_plotGenerationHeldOff; }
    ~PlotGenerationHeldOff() { --s_plotGenerationHeldOff; }
    PlotGenerationHeldOff(const PlotGenerationHeldOff&) = delete;
    PlotGenerationHeldOff& operator=(const PlotGenerationHeldOff&) = delete;
  };
  OdGsModel* gsModelHint() const override { return m_pModelHint; }
  void setGsModelHint(OdGsModel* model) override { m_pModelHint = model; }
  // TEXTFILL of the host; true without a database.
  bool textFillMode() const override;
  // ISOLINES; 4 without a database.
  OdUInt32 numberOfIsolines() const override;
  // QTEXTMODE; false without a database.
  bool quickTextMode() const override;
  // TEXTQLTY; 50 without a database.
  OdInt32 databaseSettingB() const override;
  // Raster image quality: 0 only when "ACAD_IMAGE_VARS" exists with quality 0; 1 otherwise (and
  // without a database). OdError 63 for an entry of another class.
  OdInt32 lookupInDictionary() const override;
  // XFADECTL of the host; 50 without a database.
  OdInt32 hostSettingC() const override;
  bool contextFlagE() const override { return (m_flags & kContextFlagE) != 0; }
  bool contextFlagJ() const override { return (m_flags & kContextFlagJ) != 0; }
  // 0 without a plot-style table; else 1 for colour-dependent styles (PSTYLEMODE set), 2 for
  // named ones.
  OdInt32 plotStyleType() const override;
  // The named style of the id from the table; default values when there is none.
  void plotStyleById(OdDbStub* plotStyleId, OdPsPlotStyleValues& data) const override;
  // Pen n is the table's style n - 1; colour indices outside 1..255 and pens the table lacks get
  // the default values.
  void plotStyleByColorIndex(OdInt32 colorIndex, OdPsPlotStyleValues& data) const override;
  // The id of a handle of the held database, never making a stub; null for handle 0 or without a
  // database.
  OdDbObjectId handleToObjectId(OdUInt64 handle) const;

  // --- Contextual colours -----------------------------------------------------------------------
  // The view information of a graphics view: the viewport object, window 0 and, with contextual
  // colours on, new colours (OdError 254 while their class is not registered).
  void prepareClientViewInfo(OdDbStub* viewportObjectId, OdGsClientViewInfo& info) const;
  // Gives the view's colours the kind of the view (1 for a helper view, else 0 in render mode 0,
  // 3 in perspective, 2 in parallel) and their defaults when it changed.
  void refreshContextualColors(OdGsView* view) const;
  void resetContextualColors(OdRxObject* contextualColors) const;

private:
  // Watches the database for its destruction; its counting does nothing.
  class DatabaseHolder : public OdStaticRxObject<OdDbDatabaseReactor> {
  public:
    void databaseDestroying(const OdDbDatabase* destroyed) override;
    OdDbDatabase* database = nullptr;
  };

  void setFlag(OdUInt32 bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
  void fillFromStyle(const OdRxObject* style, OdPsPlotStyleValues& data) const;

  static inline thread_local int s_plotGenerationHeldOff = 0;
  OdUInt32 m_flags = 0;
  DatabaseHolder m_holder;
  OdGsModel* m_pModelHint = nullptr;
  OdSmartPtr<OdPsPlotStyleTable> m_plotStyleTable;
  OdUInt32 m_backgroundColor = 0;
};

class OdGiRasterImageLoaderForDbDatabase : public OdGiRasterImageLoaderPE {
  OD_RX_DECLARE_CLASS(OdGiRasterImageLoaderForDbDatabase);

public:
  // The path is what the host services of the database (an OdDbDatabase, else none) find for
  // the file name with the flags as hint; the image is null for an empty path or without
  // "RxRasterServices".
  OdGiRasterImagePtr loadRasterImage(const OdString& fileName, OdRxObject* database,
                                     OdUInt32 flags) override;
};

// Registers both classes and attaches the loader to the context's class; and the reverse.
void oddbRegisterDbGiContextClasses();
void oddbUnregisterDbGiContextClasses();
