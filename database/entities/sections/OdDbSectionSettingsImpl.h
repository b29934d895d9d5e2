#pragma once
// OdDbSectionSettingsImpl: the data of OdDbSectionSettings.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/text/OdString.h"

#include <map>

class OdDbSectionSettingsImpl : public OdDbObjectImpl {
public:
  // The flag word of a geometry record.
  enum GeometryFlags : OdUInt32 {
    kShown = 1,
    kHatchShown = 2,
    kOptionBit2 = 4,
    kOptionBit3 = 8,
  };

  struct GeometrySettings {
    OdInt32 kind = 1;
    OdInt32 hatchPatternType = 0;
    OdString hatchPatternName;
    bool shown = false;
    OdCmColor color{OdCmPackedColor::kByLayer};
    double linetypeScale = 1.0;
    OdString plotStyleName{u"ByColor"};
    OdString layer{u"0"};
    OdString linetype{u"Continuous"};
    OdInt32 lineWeight = -1;
    OdInt32 primaryTransparency = 0;
    OdInt32 secondaryTransparency = 0;
    bool hatchShown = false;
    double hatchAngle = 0.0;
    double hatchScale = 1.0;
    double hatchSpacing = 1.0;
    bool optionBit2 = false;
    bool optionBit3 = true;

    OdUInt32 flags() const;
    // Sets the four booleans from their bits; other bits are ignored.
    void setFlags(OdUInt32 flags);
  };

  struct TypeSettings {
    OdInt32 sectionType = 2;
    OdInt32 creationFlags = 17;
    OdDbObjectIdArray sourceObjectIds;
    OdDbObjectId outputBlockId;
    OdString outputFileName;
    std::map<OdInt32, GeometrySettings> geometrySettings;

    // The record of the kind, inserted fresh (with that kind) when missing.
    GeometrySettings& geometry(OdInt32 kind);
  };

  OdInt32 m_currentType = 2;
  std::map<OdInt32, TypeSettings> m_typeSettings;

  // Types 2, 4 and 1 with their defaults.
  OdDbSectionSettingsImpl();

  // The record of the type, inserted fresh (with that type) when missing.
  TypeSettings& typeSettings(OdInt32 sectionType);
  // The geometry record of type and kind, both inserted when missing.
  GeometrySettings& geometry(OdInt32 sectionType, OdInt32 kind) {
    return typeSettings(sectionType).geometry(kind);
  }
  // The defaults of types 1, 2 and 4; another type only gets a fresh record.
  void applyTypeDefaults(OdInt32 sectionType);
};
