#pragma once
// Test helpers of the metafile tests: an image that clones itself, the "RasterProcessor" test
// module that marks what it adjusted, and the record kinds of a metafile in order.

#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

// An image of a given size and depth; its clone is a copy marked as such.
class OdTestCloneableImage : public OdGiRasterImage {
public:
  OdTestCloneableImage(OdUInt32 width = 8, OdUInt32 height = 4, OdUInt32 depth = 8)
      : m_width(width), m_height(height), m_depth(depth) {}
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_depth; }
  OdRxObjectPtr cloneObject() const override {
    auto clone = OdRxObjectImpl<OdTestCloneableImage>::createObject(m_width, m_height, m_depth);
    static_cast<OdTestCloneableImage*>(clone.get())->m_tag = "clone";
    return OdRxObjectPtr(clone);
  }

  OdUInt32 m_width;
  OdUInt32 m_height;
  OdUInt32 m_depth;
  std::string m_tag = "source";
  // Adjustment values of an adjusted image.
  std::vector<double> m_adjustment;
};

// The "RasterProcessor" module of the tests: its images are marked "adjusted" with the values;
// 16-bit images it cannot convert (null).
class OdTestRasterProcessor : public OdRasterProcessingServices {
public:
  void initApp() override {}
  void uninitApp() override {}
  OdGiRasterImagePtr adjustedImage(const OdGiRasterImage&, double brightness, double contrast,
                                   double fade, const OdGiRasterImageDesc& target,
                                   OdUInt32) override {
    if (target.colorDepth() == 16)
      return OdGiRasterImagePtr();
    auto image = OdRxObjectImpl<OdTestCloneableImage>::createObject(
        target.pixelWidth(), target.pixelHeight(), target.colorDepth());
    auto* adjusted = static_cast<OdTestCloneableImage*>(image.get());
    adjusted->m_tag = "adjusted";
    adjusted->m_adjustment = {brightness, contrast, fade};
    return OdGiRasterImagePtr(image);
  }
};

inline OdRxModule* odTestCreateRasterProcessor(const OdString& name) {
  return OdRxStaticModule<OdTestRasterProcessor>::createModule(name);
}

// Offers "RasterProcessor" for the life of the scope.
class OdTestRasterProcessorScope {
public:
  OdTestRasterProcessorScope() : m_previous(odrxStaticModuleTable()) {
    odrxSetStaticModuleTable(kModules);
  }
  ~OdTestRasterProcessorScope() { odrxSetStaticModuleTable(m_previous); }
  OdTestRasterProcessorScope(const OdTestRasterProcessorScope&) = delete;
  OdTestRasterProcessorScope& operator=(const OdTestRasterProcessorScope&) = delete;

private:
  static constexpr OdRxStaticModuleEntry kModules[] = {
      {u"RasterProcessor.tx", &odTestCreateRasterProcessor}, {nullptr, nullptr}};
  const OdRxStaticModuleEntry* m_previous;
};

// The dynamic types of the metafile's records, first to last.
inline std::vector<std::type_index> odTestRecordKinds(const OdGiGeometryMetafile& metafile) {
  std::vector<std::type_index> kinds;
  for (const OdGiGeometryMetafile::Record* record = metafile.firstRecord(); record;
       record = record->tail())
    kinds.emplace_back(typeid(*record));
  return kinds;
}

template <class T>
const T* odTestRecordAt(const OdGiGeometryMetafile& metafile, std::size_t index) {
  const OdGiGeometryMetafile::Record* record = metafile.firstRecord();
  for (std::size_t i = 0; record && i < index; ++i)
    record = record->tail();
  return dynamic_cast<const T*>(record);
}
