// Multileaders: the text box, attachment heights, connection points and the update that keeps
// the leader roots attached to the content when a changed multileader closes.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths, heights, widths and descents at or below this count as zero, which keeps normalize away
// from null vectors and keeps a stored zero text height or width from reaching the MText.
constexpr double kZero = 1e-10;

// Normal cross direction gives the way up in the text's plane: with normal Z and direction X the
// result is Y. If the two are parallel the product is left as it is, close to zero length, so an
// offset along it hardly moves a point.
OdGeVector3d textUp(const OdDbMText* text) {
  OdGeVector3d up = text->normal().crossProduct(text->direction());
  if (up.length() > kZero)
    up.normalize();
  return up;
}

OdGePoint3d centreOf(const OdGeExtents3d& extents) {
  return extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2.0;
}

OdGeVector3d unitDirection(const OdDbMText* text) {
  OdGeVector3d direction = text->direction();
  if (direction.length() > kZero)
    direction.normalize();
  return direction;
}

} // namespace

// --- Block content ---

OdGeMatrix3d MLContent_Block::blockTransform() const {
  // The factors apply from right to left: rotation about Z, then the turn onto the normal, then
  // the scale, and the translation last. With the move at the end, the block's own origin lands
  // exactly on location whatever the scale and rotation are.
  return OdGeMatrix3d::translation(location - OdGePoint3d::kOrigin) *
         OdGeMatrix3d::scaling(OdGeScale3d(scale[0], scale[1], scale[2])) *
         OdGeMatrix3d::planeToWorld(normal) *
         OdGeMatrix3d::rotation(rotation, OdGeVector3d::kZAxis);
}

// Measures a temporary reference placed with the stored transformation, not with a fresh
// blockTransform(). A caller that has changed location, scale, rotation or normal has to store the
// new transform first, as updateLeadersToContent does.
OdGeExtents3d MLContent_Block::geomExtents(OdDbDatabase* database) const {
  // The box starts inverted, with its minimum above its maximum, and is returned like that when
  // there is no block or the measurement fails.
  OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  if (blockRecordId.isNull())
    return extents;
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  if (database)
    reference->setDatabaseDefaults(database);
  reference->setBlockTableRecord(blockRecordId);
  reference->setBlockTransform(transformation);
  OdGeExtents3d measured;
  // The result goes through a separate variable, so a failed measurement cannot disturb the
  // inverted box.
  if (reference->getGeomExtents(measured) == eOk)
    extents = measured;
  return extents;
}

// --- Text ---

OdDbMTextPtr OdDbMLeaderImpl::buildMText(const OdDbMLeader* leader,
                                         const OdDbMLeaderAnnotContextImpl& context) const {
  // Without text content the result is a null pointer, so callers make sure of the content, or
  // test the result, before they measure.
  const MLContent_Text* content = context.textContent();
  if (!content)
    return OdDbMTextPtr();
  OdDbMTextPtr text = OdDbMText::createObject();
  text->setNormal(content->normal);
  text->setDirection(content->direction);
  text->setLocation(content->location);
  text->setTextStyle(content->textStyleId);
  text->setColor(content->color, true);
  // A stored alignment outside left, centre and right builds a left-aligned text.
  const int horizontal =
      content->attachment >= 1 && content->attachment <= 3 ? content->attachment - 1 : 0;
  // Attachments 1, 2 and 3 become modes 0, 1 and 2, and a stored 7 becomes 0. textBoxCorners
  // switches on the same modes when it decides which edge of the box to trim.
  text->setHorizontalMode(horizontal);
  if (context.textHeight > kZero)
    text->setTextHeight(context.textHeight);
  text->setDrawingDirection(OdUInt8(content->flowDirection));
  // A factor the MText refuses (a stored 0 among them) keeps the MText's own.
  if (content->lineSpacingFactor >= 0.25 && content->lineSpacingFactor <= 4.0)
    text->setLineSpacingFactor(content->lineSpacingFactor);
  text->setLineSpacingStyle(content->lineSpacingStyle);
  if (std::abs(content->width) > kZero)
    text->setWidth(content->width);
  // Attachment 8 on either side underlines the text, but only while the attachment is horizontal
  // (direction 0). The code is put in front of the temporary text's contents, and the stored text
  // stays as it was.
  const bool underline = textAttachmentDirection == 0 &&
                         (context.textLeftAttachment == 8 || context.textRightAttachment == 8);
  text->setContents(underline ? OdString(u"\\L") + content->text : content->text);
  text->setBackgroundFillColor(content->backgroundColor);
  if (content->backgroundScaleFactor > 0.0)
    text->setBackgroundScaleFactor(content->backgroundScaleFactor);
  text->setBackgroundTransparency(content->backgroundTransparency);
  text->setUseBackgroundColor(content->backgroundColorOn);
  text->setBackgroundFill(content->backgroundFillOn);
  if (leader)
    text->setLayerId(leader->layerId());
  return text;
}

// Returns the box trimmed to the width the text really takes up, with the corners going round it:
// top left, top right, bottom right, bottom left. Corners 0 and 2 are therefore opposite, which
// the centre calculation in updateLeadersToContent relies on. Throws eInvalidIndex if the text
// yields fewer than four points.
void OdDbMLeaderImpl::textBoxCorners(const OdDbMText* text, OdGePoint3d corners[4]) {
  OdGePoint3dArray points;
  text->getBoundingPoints(points);
  if (points.length() < 4)
    throw OdError(eInvalidIndex);
  const OdGeVector3d direction = unitDirection(text);
  // The part of the frame the text does not fill. With a top edge of 10 and an actual width of 6
  // it is 4: centred text loses 2 at each side, right-aligned text loses 4 at the left, and
  // left-aligned text loses 4 at the right.
  const double excess = points[0].distanceTo(points[1]) - text->actualWidth();
  switch (text->horizontalMode()) {
  case 1: // centre
    points[1] -= direction * (excess / 2.0);
    points[3] -= direction * (excess / 2.0);
    points[0] += direction * (excess / 2.0);
    points[2] += direction * (excess / 2.0);
    break;
  case 2: // right
    points[0] += direction * excess;
    points[2] += direction * excess;
    break;
  default:
    points[1] -= direction * excess;
    points[3] -= direction * excess;
    break;
  }
  corners[0] = points[0];
  corners[1] = points[1];
  // The bounding points come row by row, so the last two swap places to make the order run round
  // the box.
  corners[2] = points[3];
  corners[3] = points[2];
}

// Lowers a point lying on the top edge of the text box to the height the attachment asks for. It
// does nothing for a vertical attachment, and an attachment outside 1 to 8 leaves the point on the
// top edge.
void OdDbMLeaderImpl::offsetForAttachment(const OdDbMText* text, OdGePoint3d& point,
                                          const OdGeVector3d& up, OdInt16 attachment,
                                          OdInt16 attachmentDirection) {
  if (attachmentDirection != 0)
    return;
  const double first = text->ascent();
  const double depth = text->descent();
  const bool noDepth = std::fabs(depth) <= kZero;
  // A text that reports no descent gets a fifth of its ascent instead: an ascent of 10 gives 2.
  // The examples below use these two numbers and a text height of 30.
  const double below = noDepth ? 0.2 * first : depth;
  const double height = text->actualHeight();
  double drop = 0.0;
  switch (attachment) {
  case 1:
    // Middle of the first line: (10 + 2) / 2 = 6 below the top.
    drop = (first + below) / 2.0;
    break;
  case 2:
    drop = height / 2.0;
    break;
  case 3:
    // Middle of the last line, measured back from the bottom: 30 - 6 = 24.
    drop = height - (first + below) / 2.0;
    break;
  case 4:
  case 5:
    // Bottom of the text. The assumed descent is added only when the text reported none, so the
    // example gives 32, while a text with its own descent gives its plain height.
    drop = height + (noDepth ? 0.2 * first : 0.0);
    break;
  case 6:
  case 7:
  case 8:
    // Bottom of the first line: 10 + 2 = 12.
    drop = first + below;
    break;
  default:
    return;
  }
  point -= up * drop;
}

// --- Connection points ---

void OdDbMLeaderImpl::getConnectionPoints(const OdDbMLeader* leader,
                                          const OdDbMLeaderAnnotContextImpl& context,
                                          OdGePoint3d& left, OdGePoint3d& right) const {
  // Both points start at the origin, so the early returns below still hand back defined values.
  left = right = OdGePoint3d::kOrigin;
  const MLContent_Block* block = contentType == 1 ? context.blockContent() : nullptr;
  const MLContent_Text* text = contentType == 2 ? context.textContent() : nullptr;
  if (block) {
    const OdGeExtents3d extents = block->geomExtents(database());
    const OdGePoint3d centre = centreOf(extents);
    // Half the size along world X. The block's two points lie on the world X line through the
    // centre of its box, however the block is rotated.
    const double half = (extents.maxPoint().x - extents.minPoint().x) / 2.0;
    left = centre - OdGeVector3d::kXAxis * half;
    right = centre + OdGeVector3d::kXAxis * half;
    return;
  }
  if (text) {
    const OdDbMTextPtr mtext = buildMText(leader, context);
    const OdGeVector3d up = textUp(mtext.get());
    const OdGeVector3d direction = unitDirection(mtext.get());
    // The landing gap counts only while landing is enabled; otherwise the points sit directly on
    // the sides of the box.
    const double gap = enableLanding ? context.landingGap : 0.0;
    // The top corners of the text box, wherever the text's attachment puts its location.
    OdGePoint3d box[4];
    textBoxCorners(mtext.get(), box);
    // Each point first moves outward from its top corner, then down by its own side's attachment,
    // so left and right can end at different heights.
    left = box[0] - direction * gap;
    right = box[1] + direction * gap;
    offsetForAttachment(mtext.get(), left, up, context.textLeftAttachment, textAttachmentDirection);
    offsetForAttachment(mtext.get(), right, up, context.textRightAttachment,
                        textAttachmentDirection);
    return;
  }
  // No content, or none of the entity's kind: the first root's landing end.
  if (contentType > 2 || context.leaderRoots.isEmpty())
    return;
  const MLeaderRoot& first = context.leaderRoots[0];
  // A root's direction points from the leader towards the content, so going the dogleg length
  // along it reaches the landing's far end. Both outputs get this one point, and connectionPoint()
  // then sees a zero span.
  left = right = first.connectionPoint + first.direction * doglegLength;
}

// --- Update ---

void OdDbMLeaderImpl::detachCrossedLeaderLines(OdDbMLeaderAnnotContextImpl& context,
                                               const OdGeVector3d& axis, const OdGePoint3d& centre,
                                               OdArray<MLeaderLine>& negative,
                                               OdArray<MLeaderLine>& positive) {
  // Takes out the lines that now start on the far side of the content from their root, and sorts
  // them by the side they lie on. The caller has to attach both lists again, or those lines are
  // lost.
  for (MLeaderRoot& root : context.leaderRoots) {
    const double t = axis.dotProduct(root.direction);
    // The kept lines are gathered in a new array, so nothing is removed from leaderLines while it
    // is being walked.
    OdArray<MLeaderLine> kept;
    for (const MLeaderLine& line : root.leaderLines) {
      // A line without vertices lies on no side, so it stays with its root.
      if (line.vertices.isEmpty()) {
        kept.append(line);
        continue;
      }
      // Signed distance of the last vertex from the centre. A root pointing along +axis sits on
      // the negative side, so a line at s = 5 has crossed and goes to positive, while one at s =
      // -5 stays. A zero in either value also keeps the line.
      const double s = (line.vertices.last() - centre).dotProduct(axis);
      if (s < 0.0 && t < 0.0)
        negative.append(line);
      else if (s > 0.0 && t > 0.0)
        positive.append(line);
      else
        kept.append(line);
    }
    root.leaderLines = kept;
  }
}

unsigned OdDbMLeaderImpl::addLeaderRoot(OdDbMLeaderAnnotContextImpl& context) const {
  // Finds the lowest free leader index: with 0, 1 and 3 in use the new root gets 2. The return
  // value is the root's position in the array, which can differ from that index.
  OdInt32 index = 0;
  while (context.findRoot(index))
    ++index;
  MLeaderRoot root;
  root.lastLeaderLinePointSet = false;
  root.doglegVectorSet = true;
  root.leaderIndex = index;
  // Direction and connection point are not set here: attachLeaderLines gives the direction, and
  // the update computes the connection point afterwards.
  root.landingDistance = doglegLength;
  root.attachmentDirection = textAttachmentDirection;
  context.leaderRoots.append(root);
  return context.leaderRoots.length() - 1;
}

void OdDbMLeaderImpl::attachLeaderLines(const OdArray<MLeaderLine>& lines,
                                        OdDbMLeaderAnnotContextImpl& context,
                                        const OdGeVector3d& side) const {
  // Without this return, an empty list could add a root that has no lines.
  if (lines.isEmpty())
    return;
  // The array length stands for "not found". A root fits when it points against side, because a
  // root lying on that side points back at the content.
  unsigned position = context.leaderRoots.length();
  for (unsigned i = 0; i < context.leaderRoots.length(); ++i) {
    if (context.leaderRoots[i].direction.dotProduct(side) < 0.0) {
      position = i;
      break;
    }
  }
  if (position == context.leaderRoots.length()) {
    position = addLeaderRoot(context);
    context.leaderRoots[position].direction = -side;
  }
  // The reference is taken only after a root may have been appended, since appending can move the
  // array's elements.
  MLeaderRoot& root = context.leaderRoots[position];
  // Each line is copied so that it can take its new root's index while the input list stays
  // untouched.
  for (MLeaderLine line : lines) {
    line.leaderIndex = root.leaderIndex;
    root.leaderLines.append(line);
  }
}

void OdDbMLeaderImpl::removeEmptyRoots(OdDbMLeaderAnnotContextImpl& context) {
  // The index stands still after a removal, because the next root slides into the freed place.
  // This drops every root without lines, including one that had none before the update.
  for (unsigned i = 0; i < context.leaderRoots.length();) {
    if (context.leaderRoots[i].leaderLines.isEmpty())
      context.leaderRoots.removeAt(i);
    else
      ++i;
  }
}

void OdDbMLeaderImpl::updateLeadersToContent(const OdDbMLeader* leader,
                                             OdDbMLeaderAnnotContextImpl& context) {
  // The entity, the context and the content object must all name the same kind. On a mismatch
  // nothing is changed, and nothing is copied to the entity's own context.
  if (!context.content || contentType != OdUInt16(context.contentKind) ||
      context.content->contentType != context.contentKind)
    return;
  if (contentType == 2) {
    MLContent_Text* content = context.textContent();
    const OdDbMTextPtr text = buildMText(leader, context);
    const OdGeVector3d up = textUp(text.get());
    OdGePoint3d box[4];
    textBoxCorners(text.get(), box);
    const OdGeVector3d direction = content->direction;
    const bool horizontal = textAttachmentDirection == 0;
    const OdGeVector3d axis = horizontal ? direction : up;
    const OdGePoint3d centre = box[0] + (box[2] - box[0]) / 2.0;
    OdArray<MLeaderLine> negative, positive;
    detachCrossedLeaderLines(context, axis, centre, negative, positive);
    if (horizontal) {
      attachLeaderLines(negative, context, -direction);
      attachLeaderLines(positive, context, direction);
    } else {
      attachLeaderLines(negative, context, up);
      attachLeaderLines(positive, context, -up);
    }
    // Roots that lost all their lines go before the connection points are computed for those that
    // remain.
    removeEmptyRoots(context);
    const double gap = enableLanding ? context.landingGap : 0.0;
    const double dogleg = enableDogleg ? doglegLength : 0.0;
    const double width = text->actualWidth();
    for (MLeaderRoot& root : context.leaderRoots) {
      if (!horizontal) {
        root.connectionPoint = box[0] - root.direction * (gap + dogleg);
        continue;
      }
      const bool fromLeft = root.direction.dotProduct(direction) >= 0.0;
      // Both cases measure from the top left corner. With width 20, gap 2 and dogleg 8, a root
      // pointing right connects 10 to the left of the corner, and one pointing left connects 30 to
      // its right, which is 10 beyond the right edge.
      root.connectionPoint = box[0] - root.direction * ((fromLeft ? 0.0 : width) + gap + dogleg);
      offsetForAttachment(text.get(), root.connectionPoint, up,
                          fromLeft ? context.textLeftAttachment : context.textRightAttachment,
                          textAttachmentDirection);
    }
  } else if (contentType == 1) {
    MLContent_Block* block = context.blockContent();
    // geomExtents places the block with the stored transformation, so this has to be refreshed
    // before the box is measured.
    block->transformation = block->blockTransform();
    const OdGeExtents3d extents = block->geomExtents(database());
    const double half = (extents.maxPoint().x - extents.minPoint().x) / 2.0;
    // Connection type 0 judges sides from the middle of the box, the other types from the
    // insertion point.
    const OdGePoint3d centre =
        context.blockConnectionType != 0 ? block->location : centreOf(extents);
    OdArray<MLeaderLine> negative, positive;
    detachCrossedLeaderLines(context, context.planeXAxis, centre, negative, positive);
    attachLeaderLines(negative, context, -context.planeXAxis);
    attachLeaderLines(positive, context, context.planeXAxis);
    removeEmptyRoots(context);
    // Types 0 and 1 get a new connection point; with another type the roots keep the one they had.
    for (MLeaderRoot& root : context.leaderRoots) {
      if (context.blockConnectionType == 1)
        root.connectionPoint = block->location - root.direction * doglegLength;
      else if (context.blockConnectionType == 0)
        root.connectionPoint = centreOf(extents) - root.direction * (doglegLength + half);
    }
  }
  // A changed default context is also copied into the context embedded in the entity, so the two
  // agree. The address test avoids copying the embedded one onto itself.
  if (&context != &this->context && context.m_bDefault)
    this->context.copyFrom(context);
}

// --- Entity ---

OdResult OdDbMLeader::connectionPoint(const OdGeVector3d& vector, OdGePoint3d& point) const {
  const OdDbMLeaderImpl* impl = static_cast<const OdDbMLeaderImpl*>(requireOpenForRead());
  OdGePoint3d left, right;
  impl->getConnectionPoints(this, *impl->currentContext(this), left, right);
  const OdGeVector3d span = right - left;
  // A vector that points back towards the left side, stands square to the span or has no length
  // chooses the left point.
  if (span.dotProduct(vector) <= 0.0 || vector.isZeroLength()) {
    point = left;
    return eOk;
  }
  // Goes the full distance between the two points, but along the given vector. With a span of 10
  // this is the right point only when the vector is parallel to the span; otherwise the result
  // lies 10 from the left point in the vector's direction.
  point = left + vector.normal() * span.length();
  return eOk;
}
