#pragma once
// The six commands of the group "DynamicBlocks": text-mode commands that list, move, change,
// reset, convert and name dynamic block references. They prompt through the user IO of their
// command context, which must be a drawing's context (OdDbCommandContext; OdError_NotThatKindOf
// Class otherwise) whose user IO can select and give points (OdDbUserIO). Every command that
// selects works on the dynamic block references of the selection (an OdDbSelectionSet), in order,
// and passes over everything else.

#include "runtime/system/EdCommandStack.h"

class OdResBuf;

class DynBlockCommand : public OdEdCommand {
public:
  // "DynamicBlocks".
  OdString groupName() const override;
  // The global name.
  OdString localName() const override;
};

// Writes "<name> (v|h,r|w), <description> = <value>" for every property of each reference, with
// " (<degrees>°)" after an angle.
class ListPropertiesCmd : public DynBlockCommand {
public:
  OdString globalName() const override;
  void execute(OdEdCommandContext* context) override;
};

// Asks a new position for each reference with "Position X" and "Position Y" properties.
class BlockMoveCmd : public DynBlockCommand {
public:
  OdString globalName() const override;
  void execute(OdEdCommandContext* context) override;
};

// Lists the shown, writable properties of each reference and sets the chosen one: typed, or
// chosen from its allowed values. An answer out of range at "Select property:" ends the command.
class ModifyPropertiesCmd : public DynBlockCommand {
public:
  OdString globalName() const override;
  void execute(OdEdCommandContext* context) override;
};

// Resets each reference to the definition.
class ResetBlockCmd : public DynBlockCommand {
public:
  OdString globalName() const override;
  void execute(OdEdCommandContext* context) override;
};

// Turns each reference into a reference of a static block of the name asked (default "*U").
class ConvertToStaticBlockCmd : public DynBlockCommand {
public:
  OdString globalName() const override;
  void execute(OdEdCommandContext* context) override;
};

// Writes the true name of every anonymous dynamic block definition of the drawing.
class PrintDynamicBlockNamesCmd : public DynBlockCommand {
public:
  OdString globalName() const override;
  void execute(OdEdCommandContext* context) override;
};

// The text of a property value by its group code: 1 the text, 10 "{x,y}", 11 "{x,y,z}", 40 "%g",
// 70 and 90 "%d"; empty for other codes and for no value.
OdString oddbDynBlockValueText(const OdResBuf* value);
