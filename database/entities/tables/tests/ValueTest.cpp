/*
 * Checks the state of table values in memory: what setters leave in type and flags, when getters
 * refuse, what copies carry and how the classes register. Tests drive a value through OdValue and
 * look behind it through OdValueImpl, which joins variant content with data type, unit, format,
 * shown text and flags. The two levels fail differently: a typed getter of the value returns
 * false, while the variant throws eInvalidResBuf.
 */
#include "database/entities/tables/OdValue.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/tables/OdFieldVariant.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

OdValueImpl& implOf(OdValue& value) {
  return *OdValueImpl::getImpl(&value);
}

TEST(OdValue, StartsUnsetAndTypedSettersMarkItSet) {
  OdValue value;
  EXPECT_EQ(value.dataType(), kOdValueUnknown);
  EXPECT_EQ(value.unitType(), kOdValueUnitless);
  // 3 is both flag bits. A typed setter clears bit 1, which marks the value as not set, and leaves
  // 2.
  EXPECT_EQ(implOf(value).m_flags, 3);
  EXPECT_TRUE(value.getFormat().isEmpty());
  EXPECT_TRUE(implOf(value).m_formattedText.isEmpty());
  EXPECT_FALSE(value.isValid());

  OdValue number(2.5);
  EXPECT_EQ(number.dataType(), kOdValueDouble);
  EXPECT_EQ(implOf(number).m_flags, 2);
  EXPECT_EQ(number.getDouble(), 2.5);
  OdInt32 integer = -1;
  EXPECT_FALSE(number.getLong(integer));
  // A getter that refuses must leave its output alone, so the -1 survives.
  EXPECT_EQ(integer, -1);

  // A setter changes data type and flag only: format and shown text stay.
  OdValue text;
  text.setFormat(u"%lu2");
  implOf(text).m_formattedText = u"1.00";
  text.setString(u"abc");
  EXPECT_EQ(text.dataType(), kOdValueString);
  EXPECT_EQ(text.getFormat(), u"%lu2");
  EXPECT_EQ(implOf(text).m_formattedText, u"1.00");
  // getDouble() has no result to refuse with, so a value of another type gives 0.0.
  EXPECT_EQ(text.getDouble(), 0.0);

  // A reset value keeps its content in the variant.
  OdValue seven;
  seven.setLong(7);
  EXPECT_TRUE(seven.reset());
  // Content left in the variant is therefore no sign that a value can be read.
  EXPECT_FALSE(seven.getLong(integer));
  EXPECT_EQ(implOf(seven).getInt32Value(), 7);
  EXPECT_EQ(implOf(seven).m_flags, 2);
}

TEST(OdValue, DatesAndIdsByDataType) {
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdValue date;
  OdBinaryData bytes;
  // The low byte comes first, so the first eight bytes give 0x76543210. The ninth, 0xFF, must be
  // ignored.
  for (const OdUInt8 byte : {0x10, 0x32, 0x54, 0x76, 0, 0, 0, 0, 0xFF})
    bytes.append(byte);
  date.setDate(bytes);
  OdInt64 seconds = 0;
  ASSERT_TRUE(date.getDate(seconds));
  EXPECT_EQ(seconds, 0x76543210);

  const OdValue id(drawing.modelSpaceId);
  EXPECT_EQ(id.dataType(), kOdValueObjectId);
  EXPECT_EQ(id.objectIdOrNull(), drawing.modelSpaceId);
  EXPECT_TRUE(date.objectIdOrNull().isNull());
  OdDbObjectId out;
  EXPECT_FALSE(date.getObjectId(out));
}

TEST(OdFieldVariant, OwnKindsAndTheirErrors) {
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdFieldVariant variant;
  variant.setPoint3d(OdGePoint3d(1, 2, 3));
  EXPECT_EQ(variant.varType(), OdFieldVariant::kPoint3d);
  EXPECT_EQ(variant.getPoint3d(), OdGePoint3d(1, 2, 3));
  // The kind must match exactly: a 3D point is not cut down to a 2D one.
  EXPECT_EQ(odTestCodeOf([&] { variant.getPoint2d(); }), eInvalidResBuf);
  EXPECT_EQ(odTestCodeOf([&] { variant.getInt32Value(); }), eInvalidResBuf);
  variant.setPoint2d(OdGePoint2d(4, 5));
  EXPECT_EQ(variant.getPoint2d(), OdGePoint2d(4, 5));
  variant.setObjectId(drawing.layerZeroId);
  EXPECT_EQ(variant.getObjectId(), drawing.layerZeroId);
  // Back to a kind of the base, and over again: each change frees the old value.
  variant.setString(u"text");
  EXPECT_EQ(variant.getString(), u"text");
  EXPECT_EQ(odTestCodeOf([&] { variant.getObjectId(); }), eInvalidResBuf);
  variant.setPoint3d(OdGePoint3d(7, 8, 9));

  // Copies of own kinds are values of their own; a byte array is shared.
  OdFieldVariant copy(variant);
  // Changing the source after the copy shows that the point was duplicated.
  variant.setPoint3d(OdGePoint3d(0, 0, 1));
  EXPECT_EQ(copy.getPoint3d(), OdGePoint3d(7, 8, 9));
  OdBinaryData bytes;
  bytes.resize(4, 0xAB);
  variant.setByteArray(bytes);
  copy = variant;
  // Asking a non-const array for its pointer may first give it a buffer of its own, so the
  // comparison goes through a const reference.
  const OdBinaryData& shared = bytes;
  EXPECT_EQ(copy.getByteArray().asArrayPtr(), shared.asArrayPtr());
  copy.copyFrom(OdFieldVariant());
  EXPECT_EQ(copy.varType(), OdVariant::kVoid);
}

TEST(OdValue, CopiesCarryEveryField) {
  OdValue source;
  implOf(source).OdFieldVariant::setPoint2d(OdGePoint2d(1, 2));
  // Written directly and not through a typed setter, so the flags stay 3 and the last check can
  // show that copying does not change them.
  implOf(source).m_dataType = kOdValuePoint2d;
  implOf(source).m_unitType = kOdValueAngle;
  source.setFormat(u"%pt3");
  implOf(source).m_formattedText = u"(1,2)";
  // Copy construction goes from OdValue to the derived OdFieldValue and the assignment goes back,
  // so both ways of copying are covered.
  const OdFieldValue copy(source);
  OdValue assigned;
  assigned = copy;
  for (const OdValue* value :
       {static_cast<const OdValue*>(&copy), static_cast<const OdValue*>(&assigned)}) {
    OdGePoint2d point;
    ASSERT_TRUE(value->getPoint2d(point));
    EXPECT_EQ(point, OdGePoint2d(1, 2));
    EXPECT_EQ(value->unitType(), kOdValueAngle);
    EXPECT_EQ(value->getFormat(), u"%pt3");
    EXPECT_EQ(OdValueImpl::getImpl(value)->m_formattedText, u"(1,2)");
    EXPECT_EQ(OdValueImpl::getImpl(value)->m_flags, 3);
  }
}

TEST(OdValue, ClassesRegisterOnce) {
  OdTestEntityScope scope;
  oddbRegisterValueClasses();
  // A second registration must fail and leave the first in force, since an instance is created
  // from it next.
  EXPECT_EQ(odTestCodeOf([] { oddbRegisterValueClasses(); }), eExtendedError);
  const OdRxObjectPtr created = OdFieldValue::classDescriptor()->createInstance();
  ASSERT_FALSE(created.isNull());
  EXPECT_FALSE(OdValue::cast(created.get()).isNull());
  // The pointer that cast() returned is gone by now, so created holds the one reference.
  EXPECT_EQ(created->getReferenceCount(), 1);
  // Undoes the registration for later tests in the same process; a repeated call must report that
  // nothing is registered.
  oddbUnregisterValueClasses();
  EXPECT_EQ(odTestCodeOf([] { oddbUnregisterValueClasses(); }), eNotInitializedYet);
}

} // namespace
