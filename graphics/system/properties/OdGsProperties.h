#pragma once
// The graphics properties of a view: cached copies of what the viewport object names (background,
// visual style, render environment, render settings), refreshed from the drawables' traits and
// displayed into a vectorizer. A view owns one tree rooted in OdGsViewportProperties.

#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiTraitsData.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

#include <memory>
#include <variant>

class OdGiContext;
class OdGiVisualStyle;
class OdGsBackground;
class OdGsBaseVectorizer;
class OdGsPropertiesDirectRenderOutput;
class OdGsViewImpl;

class OdGsProperties : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsProperties);

public:
  // One bit each: also the bit mask of the flags of update and display.
  enum Kind : OdInt32 {
    kKindViewport = 1,
    kKindBackground = 2,
    kKindVisualStyle = 4,
    kKindRenderEnvironment = 8,
    kKindRenderSettings = 16
  };

  virtual Kind kind() const = 0;
  // Null in the base.
  virtual OdSmartPtr<OdGsProperties> propertiesForKind(OdInt32 kind) const;
  // Refreshes from the drawable when the kind's bit is in the flags.
  virtual void update(const OdGiDrawable* drawable, OdGsViewImpl* view, OdUInt32 flags) = 0;
  // Puts the kind's effect into the vectorizer's output when its bit is in the flags.
  virtual void display(OdGsBaseVectorizer& vectorizer,
                       OdGsPropertiesDirectRenderOutput* directOutput, OdUInt32 flags) = 0;

  // A persistent drawable is kept by id, another by address; null clears all but the type.
  void setUnderlyingDrawable(const OdGiDrawable* drawable, OdGiContext* context);
  bool isUnderlyingDrawableChanged(const OdGiDrawable* drawable) const {
    return drawable != m_drawable;
  }
  bool hasUnderlyingDrawable() const { return m_drawable && m_reference; }
  // Opened through the context by id, or the kept address; null without context or reference.
  OdGiDrawablePtr underlyingDrawable() const;
  OdDbStub* underlyingDrawableId() const;
  // The drawable's type when last given; -1 before.
  OdInt32 underlyingDrawableType() const { return m_drawableType; }

protected:
  OdGsProperties() = default;
  // The drawable (when given) with a reference for the time of one refresh.
  const OdGiDrawable* drawable() const { return m_drawable; }

private:
  const void* m_reference = nullptr;
  const OdGiDrawable* m_drawable = nullptr;
  OdGiContext* m_context = nullptr;
  bool m_persistent = false;
  OdInt32 m_drawableType = -1;
};
using OdGsPropertiesPtr = OdSmartPtr<OdGsProperties>;

// The common refresh of the leaf kinds: the data is dropped when the drawable changed or the
// data is stale, and fetched again through the drawable's traits when none is held.
class OdGsLeafProperties : public OdGsProperties {
public:
  OdSmartPtr<OdGsProperties> propertiesForKind(OdInt32 kind) const override;
  void update(const OdGiDrawable* drawable, OdGsViewImpl* view, OdUInt32 flags) override;

  virtual bool hasData() const = 0;
  virtual void dropData() = 0;
  // True when the held data differs from what the drawable reports now (or none is held).
  virtual bool isStale() const = 0;

protected:
  // The drawable to compare the held data with; null (stale) without data or drawable.
  OdGiDrawablePtr comparableDrawable() const;
  // Fills the data from the drawable's traits.
  virtual void fetchData(const OdGiDrawable& drawable) = 0;
};

class OdGsVisualStyleProperties : public OdGsLeafProperties {
  OD_RX_DECLARE_CLASS(OdGsVisualStyleProperties);

public:
  static OdRxObjectPtr pseudoConstructor();
  Kind kind() const override { return kKindVisualStyle; }
  void display(OdGsBaseVectorizer& vectorizer, OdGsPropertiesDirectRenderOutput* directOutput,
               OdUInt32 flags) override;
  bool hasData() const override { return m_cell != nullptr; }
  void dropData() override { m_cell.reset(); }
  bool isStale() const override;

  // The style in the cell (null when none); the style belongs to its drawable or caller.
  const OdGiVisualStyle* visualStyle() const { return m_cell ? *m_cell : nullptr; }
  // Writes the address into the cell (made when missing).
  void setVisualStyle(const OdGiVisualStyle* style);

protected:
  void fetchData(const OdGiDrawable& drawable) override;

private:
  std::unique_ptr<const OdGiVisualStyle*> m_cell;
};

class OdGsBackgroundProperties : public OdGsLeafProperties {
  OD_RX_DECLARE_CLASS(OdGsBackgroundProperties);

public:
  using Record = std::variant<OdGiSolidBackgroundTraitsData, OdGiGradientBackgroundTraitsData,
                              OdGiImageBackgroundTraitsData, OdGiGroundPlaneBackgroundTraitsData,
                              OdGiSkyBackgroundTraitsData>;

  OdGsBackgroundProperties();
  ~OdGsBackgroundProperties() override;
  static OdRxObjectPtr pseudoConstructor();
  Kind kind() const override { return kKindBackground; }
  // The background is drawn when the view has no visual style or its display settings have
  // bit 1.
  void display(OdGsBaseVectorizer& vectorizer, OdGsPropertiesDirectRenderOutput* directOutput,
               OdUInt32 flags) override;
  bool hasData() const override { return m_record != nullptr; }
  void dropData() override;
  // OdError 5 for a drawable type outside 5, 6, 7, 8 and 11.
  bool isStale() const override;

  const Record* record() const { return m_record.get(); }
  OdGsBackground* background() const { return m_background.get(); }

  // The drawer kind (0-4) of a background drawable type; OdError 5 for another type.
  static OdInt32 drawerKindOf(OdInt32 drawableType);

protected:
  // OdError 5 for a drawable type outside the five.
  void fetchData(const OdGiDrawable& drawable) override;

private:
  std::unique_ptr<Record> m_record;
  OdSmartPtr<OdGsBackground> m_background;
};

class OdGsRenderEnvironmentProperties : public OdGsLeafProperties {
  OD_RX_DECLARE_CLASS(OdGsRenderEnvironmentProperties);

public:
  static OdRxObjectPtr pseudoConstructor();
  Kind kind() const override { return kKindRenderEnvironment; }
  // Draws nothing.
  void display(OdGsBaseVectorizer&, OdGsPropertiesDirectRenderOutput*, OdUInt32) override {}
  bool hasData() const override { return m_record != nullptr; }
  void dropData() override { m_record.reset(); }
  bool isStale() const override;
  const OdGiRenderEnvironmentTraitsData* record() const { return m_record.get(); }

protected:
  void fetchData(const OdGiDrawable& drawable) override;

private:
  std::unique_ptr<OdGiRenderEnvironmentTraitsData> m_record;
};

class OdGsRenderSettingsProperties : public OdGsLeafProperties {
  OD_RX_DECLARE_CLASS(OdGsRenderSettingsProperties);

public:
  static OdRxObjectPtr pseudoConstructor();
  Kind kind() const override { return kKindRenderSettings; }
  // Draws the diagnostic grid when the record's fifth flag is set.
  void display(OdGsBaseVectorizer& vectorizer, OdGsPropertiesDirectRenderOutput* directOutput,
               OdUInt32 flags) override;
  bool hasData() const override { return m_record != nullptr; }
  void dropData() override { m_record.reset(); }
  bool isStale() const override;
  const OdGiMentalRayRenderSettingsTraitsData* record() const { return m_record.get(); }

  // 8 x 8 cells over the viewport's device corners.
  static void drawDiagnosticGrid(OdGsBaseVectorizer& vectorizer,
                                 OdGsPropertiesDirectRenderOutput* directOutput);

protected:
  void fetchData(const OdGiDrawable& drawable) override;

private:
  std::unique_ptr<OdGiMentalRayRenderSettingsTraitsData> m_record;
};

// The root of a view's tree: the viewport's record and the four children it names.
class OdGsViewportProperties : public OdGsProperties {
  OD_RX_DECLARE_CLASS(OdGsViewportProperties);

public:
  static OdRxObjectPtr pseudoConstructor();
  Kind kind() const override { return kKindViewport; }
  // Itself for 1, the child for 2, 4, 8 and 16, else null.
  OdSmartPtr<OdGsProperties> propertiesForKind(OdInt32 kind) const override;
  void update(const OdGiDrawable* drawable, OdGsViewImpl* view, OdUInt32 flags) override;
  // Children in the order visual style, background (not while plotting, nor for an image
  // background the viewport hides), render environment, render settings.
  void display(OdGsBaseVectorizer& vectorizer, OdGsPropertiesDirectRenderOutput* directOutput,
               OdUInt32 flags) override;

  const OdGiViewportTraitsData* record() const { return m_record.get(); }

private:
  bool isStale() const;
  void dropData();
  OdGsPropertiesPtr& child(int index) { return m_children[index]; }

  std::unique_ptr<OdGiViewportTraitsData> m_record;
  // Background, visual style, render environment, render settings.
  OdGsPropertiesPtr m_children[4];
};
