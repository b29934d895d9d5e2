// The DWG and DXF records of visual styles in their three forms: A up to 2007 (properties 0 to
// 27 in an order of their own, no operation codes, value 174 and value 45), B for 2010 (0 to 27,
// each with its operation code) and C from 2013 on (B and then 28 to 57).

#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/objects/OdDbVisualStyleImpl.h"
#include "runtime/values/OdRoundToInt.h"

namespace {

using Operation = OdGiVisualStyle::Operation;

const OdChar kSubclass[] = u"AcDbVisualStyle";
// Release codes from which a file holds the operation codes (form B) and the properties 28 to
// 57 (form C).
constexpr int kFormB = 28;
// Releases 28 and 29 thus use form B, and 30 and above form C; anything below 28 is form A.
constexpr int kFormC = 30;
constexpr OdInt32 kAllProperties = OdGiVisualStyle::kPropertyCount;
// Properties 0 to 27, the part forms A and B share with form C. It is a count, so loops stop
// before it.
constexpr OdInt32 kFormBProperties = 28;

OdDbVisualStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbVisualStyleImpl*>(impl);
}

OdInt32 intOf(const OdGiVisualStyle& style, OdInt32 index) {
  return style.property(index)->asInt();
}

double doubleOf(const OdGiVisualStyle& style, OdInt32 index) {
  return style.property(index)->asDouble();
}

bool boolOf(const OdGiVisualStyle& style, OdInt32 index) {
  return style.property(index)->asBoolean();
}

// The pointer is dereferenced unchecked, so the index must be that of a colour property. Colours
// have their own accessor and don't travel in an OdGiVariant here.
const OdCmColor& colorOf(const OdGiVisualStyleImpl& style, OdInt32 index) {
  return *style.colorProperty(index);
}

// Stores a value keeping the property's operation code.
void setKeepingOperation(OdGiVisualStyleImpl& style, OdInt32 index, const OdGiVariant& value) {
  style.setProperty(index, &value, style.propertyOperation(index));
}

// The number is wrapped in a variant of kind int, so the index should name an int property. Form A
// records hold no operation codes, which is why these helpers pass the present one back in.
void setInt(OdGiVisualStyleImpl& style, OdInt32 index, OdInt32 number) {
  OdGiVariant value;
  value.set(number);
  setKeepingOperation(style, index, value);
}

void setDouble(OdGiVisualStyleImpl& style, OdInt32 index, double number) {
  OdGiVariant value;
  value.set(number);
  setKeepingOperation(style, index, value);
}

void setBool(OdGiVisualStyleImpl& style, OdInt32 index, bool flag) {
  OdGiVariant value;
  value.set(flag);
  setKeepingOperation(style, index, value);
}

void setColor(OdGiVisualStyleImpl& style, OdInt32 index, const OdCmColor& color) {
  style.setProperty(index, color, style.propertyOperation(index));
}

// --- DWG ---

// One property of forms B and C by its kind, with its operation code.
void writeDwgProperty(OdDbDwgFiler* filer, const OdGiVisualStyleImpl& style, OdInt32 index) {
  // The record stores no kind, only the value and then a 16-bit operation code. The reader works
  // out the kind from the index alone, so both switches must treat each kind alike or all later
  // fields shift.
  switch (OdGiVisualStyle::propertyType(index)) {
  case OdGiVariant::kBoolean:
    filer->writeBool(boolOf(style, index));
    break;
  case OdGiVariant::kInt:
    filer->writeInt32(intOf(style, index));
    break;
  case OdGiVariant::kDouble:
    filer->writeDouble(doubleOf(style, index));
    break;
  case OdGiVariant::kColor:
    colorOf(style, index).dwgOutColor(filer);
    break;
  default:
    filer->writeString(style.property(index)->asString());
    break;
  }
  filer->writeInt16(OdInt16(style.propertyOperation(index)));
}

void readDwgProperty(OdDbDwgFiler* filer, OdGiVisualStyleImpl& style, OdInt32 index) {
  OdGiVariant value;
  switch (OdGiVisualStyle::propertyType(index)) {
  case OdGiVariant::kBoolean:
    value.set(filer->readBool());
    break;
  case OdGiVariant::kInt:
    value.set(filer->readInt32());
    break;
  case OdGiVariant::kDouble:
    value.set(filer->readDouble());
    break;
  // A colour is stored through its own setProperty overload and returns early, skipping the
  // variant path below. Its operation code still has to be read after the colour, as it follows
  // the value in the record.
  case OdGiVariant::kColor: {
    OdCmColor color;
    color.dwgInColor(filer);
    const auto operation = static_cast<Operation>(filer->readInt16());
    style.setProperty(index, color, operation);
    return;
  }
  default:
    value.set(filer->readString());
    break;
  }
  const auto operation = static_cast<Operation>(filer->readInt16());
  style.setProperty(index, &value, operation);
}

// The fields carry no tags, so this sequence is the format and readFormA must mirror it in order
// and width. It departs from number order twice: property 3 comes after 6, and property 12 comes
// after 24 and the extra edge setting.
void writeFormA(OdDbDwgFiler* filer, const OdDbVisualStyleImpl& impl, int version) {
  const OdGiVisualStyleImpl& style = impl.m_style;
  const OdGiEdgeStyleImpl& edge = style.edgeStyleImpl();
  filer->writeInt32(intOf(style, 0));
  filer->writeInt32(intOf(style, 1));
  filer->writeInt32(intOf(style, 2));
  filer->writeDouble(doubleOf(style, 4));
  filer->writeDouble(doubleOf(style, 5));
  colorOf(style, 6).dwgOutColor(filer);
  filer->writeInt32(intOf(style, 3));
  filer->writeInt32(intOf(style, 7));
  filer->writeInt32(intOf(style, 8));
  colorOf(style, 9).dwgOutColor(filer);
  colorOf(style, 10).dwgOutColor(filer);
  filer->writeInt32(intOf(style, 11));
  filer->writeDouble(doubleOf(style, 13));
  filer->writeInt32(intOf(style, 14));
  colorOf(style, 15).dwgOutColor(filer);
  filer->writeDouble(doubleOf(style, 16));
  filer->writeInt16(OdInt16(intOf(style, 17)));
  filer->writeInt16(OdInt16(intOf(style, 18)));
  filer->writeInt32(intOf(style, 19));
  colorOf(style, 20).dwgOutColor(filer);
  filer->writeInt16(OdInt16(intOf(style, 21)));
  // Property 22 gets a single byte, so only its low 8 bits survive: 300 would come back as 44. The
  // 16-bit fields around it narrow in the same way.
  filer->writeUInt8(OdUInt8(intOf(style, 22)));
  filer->writeInt16(OdInt16(intOf(style, 23)));
  filer->writeBool(boolOf(style, 24));
  // The extra edge setting has no property number. It is taken straight from the edge style and
  // has a fixed place between properties 24 and 12.
  filer->writeInt16(OdInt16(edge.extraEdgeSetting()));
  filer->writeInt16(OdInt16(intOf(style, 12)));
  filer->writeInt32(intOf(style, 25));
  // Property 26 is a double, but this form holds it as a whole number. 6.0 comes back as 6.0,
  // while a fraction is lost. The DXF form writes it as a double in group 44.
  filer->writeInt32(odrxTruncateToInt(doubleOf(style, 26)));
  filer->writeInt32(intOf(style, 27));
  // Release 26 has no such field. The reader makes the same test, because otherwise the flag after
  // it would be read from the wrong position.
  if (version > 26)
    filer->writeDouble(impl.m_value45);
  filer->writeBool(impl.m_internalFlag);
}

// Reads in exactly the order of writeFormA. Each value keeps the operation code its property
// already had, since this form brings none.
void readFormA(OdDbDwgFiler* filer, OdDbVisualStyleImpl& impl, int version) {
  OdGiVisualStyleImpl& style = impl.m_style;
  setInt(style, 0, filer->readInt32());
  setInt(style, 1, filer->readInt32());
  setInt(style, 2, filer->readInt32());
  setDouble(style, 4, filer->readDouble());
  setDouble(style, 5, filer->readDouble());
  OdCmColor color;
  color.dwgInColor(filer);
  setColor(style, 6, color);
  setInt(style, 3, filer->readInt32());
  setInt(style, 7, filer->readInt32());
  setInt(style, 8, filer->readInt32());
  color.dwgInColor(filer);
  setColor(style, 9, color);
  color.dwgInColor(filer);
  setColor(style, 10, color);
  setInt(style, 11, filer->readInt32());
  setDouble(style, 13, filer->readDouble());
  setInt(style, 14, filer->readInt32());
  color.dwgInColor(filer);
  setColor(style, 15, color);
  setDouble(style, 16, filer->readDouble());
  setInt(style, 17, filer->readInt16());
  setInt(style, 18, filer->readInt16());
  setInt(style, 19, filer->readInt32());
  color.dwgInColor(filer);
  setColor(style, 20, color);
  setInt(style, 21, filer->readInt16());
  setInt(style, 22, filer->readUInt8());
  setInt(style, 23, filer->readInt16());
  setBool(style, 24, filer->readBool());
  style.edgeStyleImpl().setExtraEdgeSetting(filer->readInt16());
  setInt(style, 12, filer->readInt16());
  setInt(style, 25, filer->readInt32());
  // The stored whole number is turned back into a double to match the kind of property 26.
  setDouble(style, 26, double(filer->readInt32()));
  setInt(style, 27, filer->readInt32());
  // Cleared first so that a release 26 record, which lacks the value, leaves 0.0 and not what the
  // object held before.
  impl.m_value45 = 0.0;
  if (version > 26)
    impl.m_value45 = filer->readDouble();
  impl.m_internalFlag = filer->readBool();
}

// --- DXF ---

// The groups of properties 0 to 27 in forms A and B, in their written order; a colour's group
// is its 62 family.
struct FormAGroup {
  // The code also selects the value's width and kind in writeFormAGroup and readFormAGroup, so a
  // new entry needs a matching case in both.
  int code;
  OdInt32 index;
};
// The entries run in number order from 0 to 27, unlike the DWG form, where 3 and 12 are moved.
// Each code occurs once, which lets the reader find a property by its code alone.
constexpr FormAGroup kFormAGroups[] = {
    {71, 0},  {72, 1},   {73, 2},   {90, 3},   {40, 4},  {41, 5},   {63, 6},
    {74, 7},  {91, 8},   {64, 9},   {65, 10},  {75, 11}, {175, 12}, {42, 13},
    {92, 14}, {66, 15},  {43, 16},  {76, 17},  {77, 18}, {78, 19},  {67, 20},
    {79, 21}, {170, 22}, {171, 23}, {290, 24}, {93, 25}, {44, 26},  {173, 27}};

// The property of a form A group; -1 for another group.
OdInt32 formAProperty(int code) {
  // Group 91, for example, gives property 8, while 174 gives -1 because it is not a numbered
  // property and has its own case in the reader.
  for (const FormAGroup& group : kFormAGroups)
    if (group.code == code)
      return group.index;
  return -1;
}

void writeFormAGroup(OdDbDxfFiler* filer, const OdGiVisualStyleImpl& style,
                     const FormAGroup& group) {
  const OdInt32 index = group.index;
  switch (group.code) {
  case 40:
  case 41:
  case 42:
  case 43:
  case 44:
    filer->writeDouble(group.code, doubleOf(style, index));
    break;
  case 63:
    // The constant colour before the face colour, which readers drop.
    filer->writeInt16(62, 5);
    colorOf(style, index).dxfOutColor(filer, 1);
    break;
  // The second argument is the distance from group 62: group 64 passes 2 and group 67 passes 5.
  // The reader computes the same offset.
  case 64:
  case 65:
  case 66:
  case 67:
    colorOf(style, index).dxfOutColor(filer, group.code - 62);
    break;
  case 90:
  case 92:
  case 93:
    filer->writeInt32(group.code, intOf(style, index));
    break;
  // A value of 70000 is written as 4464 and 65535 as -1. The reader takes the number as it stands,
  // so the upper bits don't come back.
  case 91:
    // The low 16 bits, sign-extended.
    filer->writeInt32(91, OdInt16(intOf(style, index)));
    break;
  case 290:
    filer->writeBool(290, boolOf(style, index));
    break;
  // The remaining codes are 16-bit groups, so larger values of these int properties are narrowed.
  default:
    filer->writeInt16(group.code, OdInt16(intOf(style, index)));
    break;
  }
}

// Reads the value of a form A group into its property (keeping the operation code).
void readFormAGroup(OdDbDxfFiler* filer, OdGiVisualStyleImpl& style, int code, OdInt32 index) {
  switch (code) {
  case 40:
  case 41:
  case 42:
  case 43:
  case 44:
    setDouble(style, index, filer->readDouble());
    break;
  case 63:
  case 64:
  case 65:
  case 66:
  case 67: {
    // The caller has already taken the group code with nextItem. The item is put back because the
    // colour reader takes its own items, starting at the group shifted by the same offset as on
    // writing.
    filer->pushBackItem();
    OdCmColor color;
    color.dxfInColor(filer, code - 62);
    setColor(style, index, color);
    break;
  }
  case 90:
  case 91:
  case 92:
  case 93:
    setInt(style, index, filer->readInt32());
    break;
  case 290:
    setBool(style, index, filer->readBool());
    break;
  default:
    setInt(style, index, filer->readInt16());
    break;
  }
}

// From 2010 on the group after a property's group is its operation code (176); any other group
// there is used up without effect. The end of the subclass data is left alone.
void readOperation(OdDbDxfFiler* filer, OdGiVisualStyleImpl& style, OdInt32 index) {
  // Below release 28 the next group is already another property's, so nothing may be taken here.
  // The end test keeps nextItem from running into the data that follows the subclass.
  if (filer->dwgVersion() < kFormB || filer->atSubclassDataEnd())
    return;
  if (filer->nextItem() == 176) {
    const auto operation = static_cast<Operation>(filer->readInt16());
    // The counted list can run past property 57 when its count is larger than 58. Such a code is
    // read but not stored.
    if (index >= 0 && index < kAllProperties)
      style.setPropertyOperation(index, operation);
  }
}

void writeFormCProperty(OdDbDxfFiler* filer, const OdGiVisualStyleImpl& style, OdInt32 index) {
  // The group code tells only the kind of the value: all int properties share 90 and all doubles
  // share 40. The property follows from the position in the list, so none may be left out or
  // moved.
  switch (OdGiVisualStyle::propertyType(index)) {
  case OdGiVariant::kBoolean:
    filer->writeBool(290, boolOf(style, index));
    break;
  case OdGiVariant::kInt:
    filer->writeInt32(90, intOf(style, index));
    break;
  case OdGiVariant::kDouble:
    filer->writeDouble(40, doubleOf(style, index));
    break;
  case OdGiVariant::kColor:
    colorOf(style, index).dxfOutColor(filer, 0);
    break;
  default:
    filer->writeString(1, style.property(index)->asString());
    break;
  }
}

// The counted list of form C: values given to the properties in number order.
void readCountedList(OdDbDxfFiler* filer, OdDbVisualStyleImpl& impl) {
  OdGiVisualStyleImpl& style = impl.m_style;
  // -1 means that no count has been read yet. Until one arrives, only the end of the subclass data
  // stops the loop.
  OdInt32 count = -1;
  OdInt32 next = 0;
  // With a count of 58 the loop ends after property 57 and leaves later groups to the caller. A
  // count of 0 ends it at once.
  while ((count < 0 || next < count) && !filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    OdGiVariant value;
    switch (code) {
    // Inside the list group 70 is the count, whereas before it the same group is the style's type.
    // This is why the list needs a loop of its own.
    case 70:
      count = filer->readUInt16();
      continue;
    // The writer puts this flag between the 177 marker and the count, so it arrives here and not
    // in the outer loop. It uses up no property number.
    case 291:
      impl.m_internalFlag = filer->readBool();
      continue;
    case 1:
      value.set(filer->readStringValue());
      break;
    case 40:
      value.set(filer->readDouble());
      break;
    case 90:
      value.set(filer->readInt32());
      break;
    case 290:
      value.set(filer->readBool());
      break;
    // A colour may start with either group. The item goes back so that the colour reader sees it,
    // with offset 0 because form C doesn't shift colour groups.
    case 62:
    case 420: {
      filer->pushBackItem();
      OdCmColor color;
      color.dxfInColor(filer, 0);
      style.setProperty(next, color, OdGiVisualStyle::kSet);
      readOperation(filer, style, next);
      ++next;
      continue;
    }
    // An unknown group is skipped without advancing the number, so the values after it still reach
    // their own properties.
    default:
      continue;
    }
    // A value of another kind than the property's is dropped but uses up the number.
    style.setProperty(next, &value, OdGiVisualStyle::kSet);
    // This has to follow setProperty, which has just stored kSet: a 176 group then replaces that
    // code, and without one kSet stays. The number is advanced only afterwards, because the code
    // belongs to the same property.
    readOperation(filer, style, next);
    ++next;
  }
}

} // namespace

// Description and type lead in every form; the filer's release then picks the rest. Release 27
// gets form A, 28 gets properties 0 to 27 with codes, and 30 gets all 58.
void OdDbVisualStyle::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbVisualStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  const OdGiVisualStyleImpl& style = impl->m_style;
  filer->writeString(impl->m_description);
  filer->writeInt32(style.type());
  const int version = filer->dwgVersion();
  if (version < kFormB) {
    writeFormA(filer, *impl, version);
  } else {
    // Both form B and form C write 2 here. The reader discards it and tells the forms apart by
    // release, unlike in DXF, where the marker is 2 or 3.
    filer->writeInt16(2);
    filer->writeBool(impl->m_internalFlag);
    const OdInt32 last = version < kFormC ? kFormBProperties : kAllProperties;
    for (OdInt32 index = 0; index < last; ++index)
      writeDwgProperty(filer, style, index);
  }
  // Copies, undo and clones keep what the later forms leave out.
  if (filer->filerType() != OdDb::kFileFiler && version >= kFormB) {
    // Form A already holds both values in its body, so they are appended only from release 28 on.
    // readDwgFields tests the same two conditions and takes them in this order.
    filer->writeInt32(style.edgeStyleImpl().extraEdgeSetting());
    filer->writeDouble(impl->m_value45);
  }
}

OdResult OdDbVisualStyle::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // The base record comes first in the stream. If it fails, the call ends before any value of the
  // style is changed.
  const OdResult base = OdDbObject::readDwgFields(filer);
  if (base != eOk)
    return base;
  OdDbVisualStyleImpl* impl = styleImpl(m_pImpl);
  OdGiVisualStyleImpl& style = impl->m_style;
  impl->m_description = filer->readString();
  // Sets the type alone. setType would also load the type's built-in values, while here the values
  // come from the record.
  style.setTypeOnly(filer->readInt32());
  const int version = filer->dwgVersion();
  if (version < kFormB) {
    readFormA(filer, *impl, version);
  } else {
    filer->readInt16(); // the form marker
    impl->m_internalFlag = filer->readBool();
    const OdInt32 last = version < kFormC ? kFormBProperties : kAllProperties;
    for (OdInt32 index = 0; index < last; ++index)
      readDwgProperty(filer, style, index);
  }
  if (filer->filerType() != OdDb::kFileFiler && version >= kFormB) {
    style.edgeStyleImpl().setExtraEdgeSetting(filer->readInt32());
    impl->m_value45 = filer->readDouble();
  }
  return eOk;
}

// Three layouts by release: plain groups, the same groups each followed by 176, or a counted list.
// The description and type lead in all three.
void OdDbVisualStyle::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbVisualStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  const OdGiVisualStyleImpl& style = impl->m_style;
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeString(2, impl->m_description);
  filer->writeInt16(70, OdInt16(style.type()));
  const int version = filer->dwgVersion();
  if (version < kFormB) {
    for (const FormAGroup& group : kFormAGroups) {
      writeFormAGroup(filer, style, group);
      // Group 174 is not in the table, so it is slipped in after 290, that is, between properties
      // 24 and 25.
      if (group.code == 290)
        filer->writeInt16(174, OdInt16(style.edgeStyleImpl().extraEdgeSetting()));
    }
    filer->writeBool(291, impl->m_internalFlag);
    // Written for every release of this form, release 26 included, although the DWG form leaves
    // the value out there.
    filer->writeDouble(45, impl->m_value45);
    return;
  }
  if (version < kFormC) {
    filer->writeInt16(177, 2);
    filer->writeBool(291, impl->m_internalFlag);
    for (const FormAGroup& group : kFormAGroups) {
      // Property 6, for example, yields 62 with the constant colour, then 63 and then 176. The
      // code must come directly after the property's own group, since the reader looks for it only
      // there.
      writeFormAGroup(filer, style, group);
      filer->writeInt16(176, OdInt16(style.propertyOperation(group.index)));
    }
    return;
  }
  // The 3 is what sends the reader into the counted list; with 2 it stays with the tagged groups.
  filer->writeInt16(177, 3);
  filer->writeBool(291, impl->m_internalFlag);
  // The second group 70 of the record, now holding the count of 58. It must come after the 177
  // marker, or it would be read as the type.
  filer->writeInt16(70, OdInt16(kAllProperties));
  for (OdInt32 index = 0; index < kAllProperties; ++index) {
    writeFormCProperty(filer, style, index);
    filer->writeInt16(176, OdInt16(style.propertyOperation(index)));
  }
}

OdResult OdDbVisualStyle::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult base = OdDbObject::readDxfFields(filer);
  if (base != eOk)
    return base;
  // A record without this subclass is accepted, and the object keeps the values it has.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbVisualStyleImpl* impl = styleImpl(m_pImpl);
  OdGiVisualStyleImpl& style = impl->m_style;
  // Groups are recognised by code, so outside the counted list their order is free apart from a
  // trailing 176. A group that is absent leaves its value untouched.
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 2:
      impl->m_description = filer->readStringValue();
      break;
    case 70:
      // Only the type is stored here. As groups may come in any order, loading built-in values at
      // this point could overwrite properties already read.
      style.setTypeOnly(filer->readInt16());
      break;
    case 174:
      style.edgeStyleImpl().setExtraEdgeSetting(filer->readInt16());
      break;
    // The colour is read only to move past its items. Real colours of forms A and B start at group
    // 63, and those of form C are taken inside the counted list.
    case 62: {
      // The constant colour of forms A and B.
      filer->pushBackItem();
      OdCmColor dropped;
      dropped.dxfInColor(filer, 0);
      break;
    }
    case 291:
      impl->m_internalFlag = filer->readBool();
      break;
    case 45:
      impl->m_value45 = filer->readDouble();
      break;
    case 177:
      if (filer->readInt16() == 3)
        readCountedList(filer, *impl);
      break;
    default: {
      const OdInt32 index = formAProperty(code);
      // A group outside the table is ignored, and the loop goes on with the next one.
      if (index < 0)
        break;
      readFormAGroup(filer, style, code, index);
      readOperation(filer, style, index);
      break;
    }
    }
  }
  return eOk;
}
