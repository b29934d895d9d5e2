#pragma once
// What the database layer and the multiline need of a multiline style ("AcDbMlineStyle", which
// lives with the style code): its name, description, flags, fill colour, cap angles and elements.

#include "database/core/objects/OdDbObject.h"

class OdCmColor;

class OdDbMlineStyleBase : public OdDbObject {
public:
  // Style flags (the in-memory and DXF values).
  enum : OdUInt16 {
    kFillOn = 0x1,
    kShowMiters = 0x2,
    kStartSquareCap = 0x10,
    kStartInnerArcs = 0x20,
    kStartRoundCap = 0x40,
    kEndSquareCap = 0x100,
    kEndInnerArcs = 0x200,
    kEndRoundCap = 0x400
  };

  // Read gate.
  virtual OdString name() const = 0;
  virtual OdString description() const = 0;
  virtual OdUInt16 flags() const = 0;
  virtual OdCmColor fillColor() const = 0;
  // Radians.
  virtual double startAngle() const = 0;
  virtual double endAngle() const = 0;
  virtual OdUInt32 numElements() const = 0;
  // OdError_InvalidIndex past the last element.
  virtual void getElementAt(OdUInt32 index, double& offset, OdCmColor& color,
                            OdDbObjectId& linetypeId) const = 0;
  // Write gate. setName: OdError 5 for a name of 32 or more characters or with a space.
  virtual void setName(const OdString& name) = 0;
  virtual void setDescription(const OdString& description) = 0;
  virtual void setFlags(OdUInt16 flags) = 0;
  virtual void setFillColor(const OdCmColor& color) = 0;
  virtual void setStartAngle(double angle) = 0;
  virtual void setEndAngle(double angle) = 0;
  // Inserts the element before the first one whose offset is not greater (decreasing offsets,
  // an equal offset goes first); its index.
  virtual OdInt32 addElement(double offset, const OdCmColor& color,
                             const OdDbObjectId& linetypeId) = 0;

  // A new style of the class registered as "AcDbMlineStyle"; OdError 254 while there is none,
  // OdError_NotThatKindOfClass when it makes something else.
  static OdSmartPtr<OdDbMlineStyleBase> createObject();

protected:
  explicit OdDbMlineStyleBase(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbMlineStyleBasePtr = OdSmartPtr<OdDbMlineStyleBase>;
