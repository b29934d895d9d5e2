/*
 * Runs text-mode commands over dynamic block references. Most commands share one path: execute
 * narrows the context to a drawing's and takes its user IO, so a wrong kind throws before the
 * first prompt, then forEachDynamicReference asks for a selection and hands the dynamic references
 * one by one to the command's lambda. The lambda fetches the property array anew for its
 * reference, reads values as result buffers and shows them through oddbDynBlockValueText. Its bool
 * result decides whether the walk goes on. PrintDynamicBlockNamesCmd takes no selection and walks
 * the drawing's block table instead.
 */
#include "modules/dynblocks/commands/DynBlockCommands.h"

#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbUserIO.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/services/OdDbCommandContext.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/EdException.h"
#include "runtime/values/OdRoundToInt.h"

#include <functional>

namespace {

const OdChar kGroupName[] = u"DynamicBlocks";
const OdChar kSelectPrompt[] = u"Select dynamic block reference:";
const OdChar kEnterValue[] = u"Enter new value:";
const OdChar kValueSet[] = u"Value set successfully";
const OdChar kValueNotSet[] = u"Value set failed";
// Prompt options with bit 31 alone.
constexpr OdInt32 kBit31 = OdInt32(0x80000000u);
constexpr double kPi = 3.141592653589793;

// Gives the context as a drawing's context. A null context fails the cast like one of a wrong
// kind, and the error then carries a null class, so callers can use the result without a test.
OdDbCommandContext* drawingContext(OdEdCommandContext* context) {
  auto* drawing = dynamic_cast<OdDbCommandContext*>(context);
  if (!drawing)
    throw OdError_NotThatKindOfClass(context ? context->getRxClass() : nullptr,
                                     OdDbCommandContext::classDescriptor());
  return drawing;
}

// Same rule for the user IO: a missing one and one that cannot select both throw, and the result
// is not null.
OdDbUserIO* drawingUserIO(OdDbCommandContext* context) {
  auto* userIO = dynamic_cast<OdDbUserIO*>(context->userIO());
  if (!userIO)
    throw OdError_NotThatKindOfClass(context->userIO() ? context->userIO()->getRxClass() : nullptr,
                                     OdEdUserIO::classDescriptor());
  return userIO;
}

// Calls the work for every dynamic block reference of the selection, in order; stops when the
// work answers false.
void forEachDynamicReference(OdDbUserIO* userIO, const OdChar* prompt,
                             const std::function<bool(OdDbDynBlockReference&)>& work) {
  // The smart pointer has to outlive the loop, because the selection below is a plain pointer into
  // the object it holds.
  const OdRxObjectPtr answer = userIO->select(OdString(prompt), 0);
  const OdDbSelectionSet* selection = dynamic_cast<const OdDbSelectionSet*>(answer.get());
  if (!selection)
    throw OdError_NotThatKindOfClass(answer.isNull() ? nullptr : answer->getRxClass(),
                                     OdDbSelectionSet::classDescriptor());
  for (OdDbSelectionSetIteratorPtr it = selection->newIterator(); !it->done(); it->next()) {
    const OdDbBlockReferencePtr reference =
        OdDbBlockReference::cast(it->objectId().openObjectOrThrow(OdDb::kForRead).get());
    // Entities other than block references end up null in the cast and are passed over; the
    // opening itself throws if it fails.
    if (reference.isNull())
      continue;
    OdDbDynBlockReference dynamic(reference);
    // The work runs only for references that are dynamic; a plain block reference neither calls it
    // nor stops the walk.
    if (dynamic.isDynamicBlock() && !work(dynamic))
      return;
  }
}

// Reads a missing value as 0.0, so callers can calculate with properties that answer no value.
double realOf(const OdResBuf* value) {
  return value ? value->getDouble() : 0.0;
}

OdString formatted(const OdChar* format, const OdString& a, const OdString& b) {
  OdString text;
  text.format(format, a, b);
  return text;
}

} // namespace

// The group code picks the accessor, since a result buffer holds one kind of value at a time. A
// point (1.5, 2, 7) gives "{1.5,2}" under code 10, where z is dropped, and "{1.5,2,7}" under code
// 11. Reals keep six significant digits, so 1234.5678 is shown as 1234.57: the text is for
// display, not for reading the value back.
OdString oddbDynBlockValueText(const OdResBuf* value) {
  OdString text;
  if (!value)
    return text;
  switch (value->groupCode()) {
  case 1:
    return value->getString();
  case 10: {
    const OdGePoint3d point = value->getPoint3d();
    return text.format(u"{%g,%g}", point.x, point.y);
  }
  case 11: {
    const OdGePoint3d point = value->getPoint3d();
    return text.format(u"{%g,%g,%g}", point.x, point.y, point.z);
  }
  case 40:
    return text.format(u"%g", value->getDouble());
  // Both integer codes are read through getInt32.
  case 70:
  case 90:
    return text.format(u"%d", value->getInt32());
  default:
    return text;
  }
}

OdString DynBlockCommand::groupName() const {
  return OdString(kGroupName);
}

// Calls the virtual globalName, so the commands below override only that name and execute.
OdString DynBlockCommand::localName() const {
  return globalName();
}

// --- ListProperties ---

OdString ListPropertiesCmd::globalName() const {
  return OdString(u"ListProperties");
}

void ListPropertiesCmd::execute(OdEdCommandContext* context) {
  OdDbUserIO* userIO = drawingUserIO(drawingContext(context));
  forEachDynamicReference(userIO, kSelectPrompt, [&](OdDbDynBlockReference& reference) {
    OdDbDynBlockReferencePropertyArray properties;
    reference.getBlockProperties(properties);
    for (const OdDbDynBlockReferencePropertyPtr& property : properties) {
      // Held in a smart pointer because the value is used twice: for the text and, further down,
      // for the degrees.
      const OdResBufPtr value = property->value();
      OdString line;
      line.format(u"%ls (%ls,%ls), %ls = %ls", property->propertyName(),
                  OdString(property->show() ? u"v" : u"h"),
                  OdString(property->readOnly() ? u"r" : u"w"), property->description(),
                  oddbDynBlockValueText(value));
      // Units type 1 marks an angle held in radians. The whole degrees are added behind the raw
      // value: 1.5708 * 180 / pi rounds to 90, giving " (90°)". A property without a value shows
      // as 0°.
      if (property->unitsType() == 1) {
        OdString degrees;
        line += degrees.format(u" (%d°)", odrxRoundToInt(realOf(value) * 180.0 / kPi));
      }
      userIO->putString(line);
    }
    return true;
  });
}

// --- BlockMove ---

OdString BlockMoveCmd::globalName() const {
  return OdString(u"BlockMove");
}

void BlockMoveCmd::execute(OdEdCommandContext* context) {
  OdDbCommandContext* drawing = drawingContext(context);
  const OdDbDatabasePtr database = drawing->database();
  OdDbUserIO* userIO = drawingUserIO(drawing);
  forEachDynamicReference(userIO, kSelectPrompt, [&](OdDbDynBlockReference& reference) {
    OdDbDynBlockReferencePropertyArray properties;
    reference.getBlockProperties(properties);
    OdDbDynBlockReferencePropertyPtr x;
    OdDbDynBlockReferencePropertyPtr y;
    // The names are compared exactly, and they come from the label given to the point parameter
    // plus " X" or " Y", so only a parameter labelled "Position" is found. If several match, the
    // last one wins.
    for (const OdDbDynBlockReferencePropertyPtr& property : properties) {
      if (property->propertyName() == u"Position X")
        x = property;
      if (property->propertyName() == u"Position Y")
        y = property;
    }
    // A reference lacking either property is left alone, and the walk goes on to the next one.
    if (x.isNull() || y.isNull())
      return true;
    // Opens the reference again at each call, so the answer is the insertion point at that moment
    // and not a remembered one.
    const auto insertion = [&] {
      return OdDbBlockReference::cast(
                 reference.blockReferenceId().openObjectOrThrow(OdDb::kForRead).get())
          ->position();
    };
    const OdGePoint3d origin = insertion();
    // The properties are offsets from the insertion point, so the present position is their sum.
    // With the insertion at (10, 5), X 3 and Y 2, the default offered is (13, 7).
    const OdGePoint3d defaultPoint(origin.x + realOf(x->value()), origin.y + realOf(y->value()),
                                   origin.z);
    const OdGePoint3d entered =
        userIO->getPoint(OdString(u"Enter position"), kBit31, &defaultPoint);
    // Turns the entered point back into offsets. In the example above, entering (20, 9) sets X to
    // 20 - 10 = 10 and, if the insertion point stays, Y to 9 - 5 = 4. The insertion point is read
    // again for Y, so a change of it made by setting X is taken into account.
    x->setValue(OdResBuf::newRbDouble(40, entered.x - origin.x));
    y->setValue(OdResBuf::newRbDouble(40, entered.y - insertion().y));
    return true;
  });
}

// --- ModifyProperties ---

OdString ModifyPropertiesCmd::globalName() const {
  return OdString(u"ModifyProperties");
}

namespace {

// Sets the property from the user's answer; OdEdEmptyInput ends the edit quietly.
void editProperty(OdDbUserIO* userIO, OdDbDynBlockReferenceProperty* property) {
  const OdResBufPtr current = property->value();
  userIO->putString(
      formatted(u"%ls = %ls", property->propertyName(), oddbDynBlockValueText(current)));
  // The try block covers both ways of answering, typed and chosen from a list. Empty input at
  // either prompt leaves the property as it was, and the caller goes on with the next reference.
  try {
    OdArray<OdResBufPtr> allowed;
    property->getAllowedValues(allowed);
    if (allowed.isEmpty()) {
      // The new value takes the group code of the current one, so that the property gets the kind
      // it already holds. Without a current value the code is 0, which matches no case below.
      const int code = current.isNull() ? 0 : current->groupCode();
      OdResBufPtr value = OdResBuf::newRb(code);
      const OdString prompt(kEnterValue);
      switch (code) {
      case 1:
        value->setString(userIO->getString(prompt, kBit31, OdString()));
        break;
      case 11: {
        // Here current cannot be null, because a null one would have given code 0. Its point is
        // offered as the default, while the other kinds start from an empty string or zero.
        const OdGePoint3d point = current->getPoint3d();
        value->setPoint3d(userIO->getPoint(prompt, kBit31, &point));
        break;
      }
      case 40:
        value->setDouble(userIO->getReal(prompt, kBit31, 0.0));
        break;
      case 70:
        value->setInt16(OdInt16(userIO->getInt(prompt, kBit31, 0)));
        break;
      case 90:
        value->setInt32(userIO->getInt(prompt, kBit31, 0));
        break;
      default:
        break;
      }
      userIO->putString(OdString(property->setValue(value) ? kValueSet : kValueNotSet));
      return;
    }
    userIO->putString(OdString(u"Allowed values:"));
    // These numbers start at 0 and are the array indices themselves, unlike the property numbers
    // in ModifyPropertiesCmd, which start at 1.
    for (unsigned i = 0; i < allowed.length(); ++i) {
      OdString line;
      userIO->putString(line.format(u"%d. %ls", int(i), oddbDynBlockValueText(allowed[i])));
    }
    const OdInt32 choice = userIO->getInt(OdString(u"Select value:"), 0, -1);
    // The default of -1 means no choice. The test for negatives comes first so that the unsigned
    // comparison sees only real indices: with three values, 0 to 2 are accepted and 3 returns
    // without setting anything.
    if (choice < 0 || OdUInt32(choice) >= allowed.length())
      return;
    userIO->putString(OdString(property->setValue(allowed[choice]) ? kValueSet : kValueNotSet));
  } catch (const OdEdEmptyInput&) {
  }
}

} // namespace

void ModifyPropertiesCmd::execute(OdEdCommandContext* context) {
  OdDbUserIO* userIO = drawingUserIO(drawingContext(context));
  forEachDynamicReference(userIO, kSelectPrompt, [&](OdDbDynBlockReference& reference) {
    OdDbDynBlockReferencePropertyArray properties;
    reference.getBlockProperties(properties);
    OdDbDynBlockReferencePropertyArray editable;
    for (const OdDbDynBlockReferencePropertyPtr& property : properties) {
      if (!property->show() || property->readOnly())
        continue;
      // Appended before the line is printed, so the length is the property's number. If the first
      // property is hidden and the second can be edited, the second is listed as 1 and stands at
      // editable[0].
      editable.append(property);
      OdString line;
      userIO->putString(line.format(u"%d. %ls, %ls = %ls", int(editable.length()),
                                    property->propertyName(), property->description(),
                                    oddbDynBlockValueText(property->value())));
    }
    if (editable.isEmpty())
      return true;
    const OdInt32 chosen = userIO->getInt(OdString(u"Select property:"), 0, 1);
    // Answering false ends the walk over the whole selection, so an answer such as 0 is the way
    // out of the command. A reference with nothing to edit answers true above and only gets
    // skipped.
    if (chosen < 1 || OdUInt32(chosen) > editable.length())
      return false;
    editProperty(userIO, editable[chosen - 1]);
    return true;
  });
}

// --- ResetBlock ---

OdString ResetBlockCmd::globalName() const {
  return OdString(u"ResetBlock");
}

void ResetBlockCmd::execute(OdEdCommandContext* context) {
  forEachDynamicReference(drawingUserIO(drawingContext(context)),
                          u"Select dynamic block reference to reset:",
                          [](OdDbDynBlockReference& reference) {
                            reference.resetBlock();
                            return true;
                          });
}

// --- ConvertToStaticBlock ---

OdString ConvertToStaticBlockCmd::globalName() const {
  return OdString(u"ConvertToStaticBlock");
}

void ConvertToStaticBlockCmd::execute(OdEdCommandContext* context) {
  OdDbUserIO* userIO = drawingUserIO(drawingContext(context));
  forEachDynamicReference(
      userIO, u"Select dynamic block reference to convert:", [&](OdDbDynBlockReference& reference) {
        // The prompt sits inside the lambda, so a name is asked for each reference separately. The
        // default "*U" is the prefix of anonymous block names.
        reference.convertToStaticBlock(
            userIO->getString(OdString(u"Enter new block name:"), 1, OdString(u"*U")));
        return true;
      });
}

// --- PrintDynamicBlockNames ---

OdString PrintDynamicBlockNamesCmd::globalName() const {
  return OdString(u"PrintDynamicBlockNames");
}

void PrintDynamicBlockNamesCmd::execute(OdEdCommandContext* context) {
  OdDbCommandContext* drawing = drawingContext(context);
  OdDbDatabase* database = drawing->database();
  // No selection is needed here, so the context's plain user IO is enough and drawingUserIO is not
  // called.
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow().get());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecord(OdDb::kForRead, false).get());
    // The null test has to come first, as the other two use the block. Named definitions are left
    // out because their table name already tells what they are.
    if (block.isNull() || !block->isAnonymous() ||
        !OdDbBlockRepresentationContext::isDynamicBlockDefinition(block->objectId()))
      continue;
    // Extended data starts with the application name, so the true name is the second item of the
    // chain. Blocks without the data, or with nothing after the application name, print nothing.
    const OdResBufPtr trueName = block->getXData(OdString(u"AcDbDynamicBlockTrueName"));
    if (!trueName.isNull() && !trueName->next().isNull())
      drawing->userIO()->putString(trueName->next()->getString());
  }
}
