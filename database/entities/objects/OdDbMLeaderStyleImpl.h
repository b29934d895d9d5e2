#pragma once
// OdDbMLeaderStyleImpl: the data of a multileader style.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/text/OdString.h"

class OdDbMLeaderStyleImpl : public OdDbObjectImpl {
public:
  OdDbMLeaderStyleImpl() { applyDefaults(false); }

  // Every member but the description, the ids, the default text and the version: the imperial
  // values, or the metric ones of the sized members.
  void applyDefaults(bool metric);
  // Every member, filed or not, from another style.
  void copyFrom(const OdDbMLeaderStyleImpl& other);

  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdInt16 m_styleVersion = 2;
  OdString m_description;
  OdInt16 m_drawMLeaderOrder = 1;
  OdInt16 m_drawLeaderOrder = 0;
  OdUInt16 m_contentType = 2;
  // Leader directions 1 to 4.
  OdUInt16 m_textAttachment[4] = {1, 6, 9, 9};
  OdUInt16 m_textAngleType = 1;
  OdInt16 m_textAlignmentType = 0;
  OdUInt16 m_blockConnectionType = 0;
  double m_firstSegmentAngle = 0.0;
  double m_secondSegmentAngle = 0.0;
  OdInt32 m_maxLeaderPoints = 2;
  OdInt32 m_unfiledFlags = 0;
  OdInt16 m_leaderLineType = 1;
  OdDbObjectId m_leaderLinetypeId;
  OdCmColor m_leaderLineColor;
  OdInt32 m_leaderLineWeight = -2;
  bool m_enableDogleg = true;
  double m_landingGap = 0.09;
  bool m_enableLanding = true;
  double m_doglegLength = 0.36;
  OdDbObjectId m_arrowBlockId;
  double m_arrowSize = 0.18;
  OdString m_defaultText;
  OdDbObjectId m_textStyleId;
  bool m_textAlignAlwaysLeft = false;
  OdCmColor m_textColor;
  double m_textHeight = 0.18;
  bool m_enableFrameText = false;
  double m_alignSpace = 0.18;
  OdUInt8 m_unfiledByte = 1;
  OdDbObjectId m_blockId;
  OdCmColor m_blockColor;
  double m_blockScale[3] = {1.0, 1.0, 1.0};
  bool m_enableBlockScale = true;
  double m_blockRotation = 0.0;
  bool m_enableBlockRotation = true;
  double m_scale = 1.0;
  bool m_propertyOverwritten = false;
  bool m_annotative = false;
  double m_breakGapSize = 0.125;
  OdInt16 m_textAttachmentDirection = 0;
  bool m_option2012 = false;
};
