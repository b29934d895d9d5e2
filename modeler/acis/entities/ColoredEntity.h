#pragma once
// The base of faces and edges, whose colours live in their attribute chain: a colour index
// (Adesk_attached_color), a true colour (Adesk_attached_truecolor) and an RGB colour
// (AttribST_attached_rgb_color). No fields and no type name of its own.

#include "modeler/acis/entities/ENTITYPatTemplate.h"

namespace ACIS {

class ColoredEntity : public ENTITYPatTemplate {
public:
  // The colour kinds of the masks.
  enum ColorKind : OdUInt32 {
    kColorIndex = 1,
    kTrueColor = 2,
    kRgbColor = 4,
  };

  explicit ColoredEntity(File* file) : ENTITYPatTemplate(file) {}

  // The value of the first attribute of the kind on the chain; false when there is none.
  virtual bool getColorIndex(OdUInt16& index) const;
  virtual bool getTrueColor(OdUInt32& color) const;
  virtual bool getRgbColor(double& red, double& green, double& blue) const;
  // Sets the colour kinds of the mask: the first attribute of each selected kind takes its value
  // (the true colour as 0xRRGGBB for RGB), with removeOthers every other colour attribute is
  // removed and destroyed, and a selected kind without an attribute gets a new one (index, true
  // colour, RGB in this order). With keepExisting nothing changes when a colour index or true
  // colour is there already (false). True when an attribute was removed.
  virtual bool setColor(OdUInt32 trueColor, OdUInt16 colorIndex, bool removeOthers,
                        bool keepExisting, OdUInt32 kinds);
  // Whether the chain holds a colour attribute of a kind in the mask.
  virtual bool hasColor(OdUInt32 kinds) const;
  // Removes and destroys every colour attribute of a kind in the mask; true when one went.
  virtual bool removeColors(OdUInt32 kinds);
};

} // namespace ACIS
