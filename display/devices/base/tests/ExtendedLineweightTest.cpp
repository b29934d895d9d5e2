// The wide-polyline generator: caps, bodies and joins per style, closed and degenerate polylines,
// the outer side of joins and a client that stops it.

#include "display/devices/base/OdExExtendedLineWeightStyleClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Client = OdExExtendedLineWeightStyleClient;

// Records each piece: "P3"/"P4" for polygons, "D" for dots.
class RecordingClient : public Client {
public:
  using Client::Client;

  // Copies the corners, so the record does not depend on the generator's array after the call
  // returns.
  bool polygonOut(const OdGePoint3d* points, OdInt32 count) override {
    pieces.push_back("P" + std::to_string(count));
    polygons.emplace_back(points, points + count);
    return --allowed != 0;
  }
  bool dotOut(const OdGePoint3d& point, const OdGeVector3d& /*normal*/, double radius) override {
    pieces.push_back("D");
    dots.push_back(point);
    radii.push_back(radius);
    return --allowed != 0;
  }

  std::vector<std::string> pieces;
  std::vector<std::vector<OdGePoint3d>> polygons;
  std::vector<OdGePoint3d> dots;
  std::vector<double> radii;
  // Both callbacks count this down together, after recording their piece. Starting at 3, the third
  // call reaches 0 and answers false; starting at -1, the count moves away from 0 and the client
  // keeps accepting.
  int allowed = -1; // answers false at this call
};

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces)
    text += (text.empty() ? "" : " ") + piece;
  return text;
}

// Looks for the point among all corners within a tolerance, so the tests do not depend on where a
// polygon starts or which way it runs.
bool hasPoint(const std::vector<OdGePoint3d>& polygon, const OdGePoint3d& point) {
  for (const OdGePoint3d& corner : polygon) {
    if (corner.distanceTo(point) < 1e-9)
      return true;
  }
  return false;
}

TEST(ExtendedLineweight, CapsOfATwoPointLine) {
  const OdGePoint3d line[] = {{0, 0, 0}, {10, 0, 0}};
  struct Row {
    OdInt32 endStyle;
    const char* pieces;
  };
  // Style 7 is no known cap and gives the body alone, just as the butt style does.
  const Row rows[] = {{Client::kEndButt, "P4"},
                      {Client::kEndSquare, "P4 P4 P4"},
                      {Client::kEndRound, "D P4 D"},
                      {Client::kEndDiamond, "P3 P4 P3"},
                      {7, "P4"}};
  for (const Row& row : rows) {
    RecordingClient client(4.0, Client::kJoinMiter, row.endStyle);
    EXPECT_TRUE(client.process(line, 2));
    EXPECT_EQ(joined(client.pieces), row.pieces) << row.endStyle;
  }

  // The square start cap reaches half the width behind the first point, the body spans the width.
  RecordingClient square(4.0, Client::kJoinMiter, Client::kEndSquare);
  square.process(line, 2);
  // Width 4 means a half width of 2, so the cap ends at x = 0 - 2 with corners at y = 2 and y =
  // -2; finding either is enough.
  EXPECT_TRUE(hasPoint(square.polygons[0], {-2, 2, 0}) ||
              hasPoint(square.polygons[0], {-2, -2, 0}));
  EXPECT_TRUE(hasPoint(square.polygons[1], {0, 2, 0}));
  EXPECT_TRUE(hasPoint(square.polygons[1], {10, -2, 0}));
  EXPECT_TRUE(hasPoint(square.polygons[2], {12, 2, 0}));

  RecordingClient round(4.0, Client::kJoinMiter, Client::kEndRound);
  round.process(line, 2);
  EXPECT_EQ(round.radii, (std::vector<double>{2.0, 2.0}));
  EXPECT_TRUE(round.dots[1].isEqualTo({10, 0, 0}));

  RecordingClient diamond(4.0, Client::kJoinMiter, Client::kEndDiamond);
  diamond.process(line, 2);
  // The tip of a diamond cap lies on the line's axis, half the width beyond the end point.
  EXPECT_TRUE(hasPoint(diamond.polygons[0], {-2, 0, 0}));
  EXPECT_TRUE(hasPoint(diamond.polygons[2], {12, 0, 0}));
}

TEST(ExtendedLineweight, ClosedSquareHasFourBodiesFourJoinsAndNoCaps) {
  // Counter-clockwise: every turn is a left turn, so every join lies outside the square.
  const OdGePoint3d square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  RecordingClient client(2.0, Client::kJoinMiter, Client::kEndSquare);
  EXPECT_TRUE(client.process(square, 5));
  EXPECT_EQ(joined(client.pieces), "P4 P4 P4 P4 P4 P4 P4 P4");
  // Join at the first point (from the closing segment), then body, and so on.
  EXPECT_TRUE(hasPoint(client.polygons[0], {-1, -1, 0}));
  // Joins have the even indices and bodies the odd ones. At (10, 0) the outer edges y = -1 and x =
  // 11 meet in the miter tip (11, -1).
  EXPECT_TRUE(hasPoint(client.polygons[2], {11, -1, 0}));
  EXPECT_TRUE(hasPoint(client.polygons[4], {11, 11, 0}));
  EXPECT_TRUE(hasPoint(client.polygons[6], {-1, 11, 0}));

  RecordingClient bevel(2.0, Client::kJoinBevel, Client::kEndSquare);
  bevel.process(square, 5);
  EXPECT_EQ(joined(bevel.pieces), "P3 P4 P3 P4 P3 P4 P3 P4");
  // The bevel stops at the outer corners of the two bodies, each half the width from (10, 0), and
  // leaves the miter tip out.
  EXPECT_TRUE(hasPoint(bevel.polygons[2], {10, -1, 0}));
  EXPECT_TRUE(hasPoint(bevel.polygons[2], {11, 0, 0}));

  RecordingClient round(2.0, Client::kJoinRound, Client::kEndSquare);
  round.process(square, 5);
  EXPECT_EQ(joined(round.pieces), "D P4 D P4 D P4 D P4");

  // An unknown join style leaves the bodies without anything between them.
  RecordingClient none(2.0, 9, Client::kEndSquare);
  none.process(square, 5);
  EXPECT_EQ(joined(none.pieces), "P4 P4 P4 P4");
}

TEST(ExtendedLineweight, JoinsLieOnTheOuterSideOfARightTurn) {
  const OdGePoint3d turn[] = {{0, 0, 0}, {10, 0, 0}, {10, -10, 0}};
  RecordingClient client(2.0, Client::kJoinDiamond, Client::kEndButt);
  client.process(turn, 3);
  ASSERT_EQ(joined(client.pieces), "P4 P4 P4");
  // The path runs right and then down, so the gap opens above and to the right of (10, 0). A join
  // on the inner side would have (10, -1) and (9, 0) instead.
  EXPECT_TRUE(hasPoint(client.polygons[1], {10, 1, 0}));
  EXPECT_TRUE(hasPoint(client.polygons[1], {11, 0, 0}));
}

TEST(ExtendedLineweight, CoincidentPointsAreSkippedAndTheirNeighboursJoined) {
  // The repeated point makes a segment without length or direction. Leaving it out gives two
  // bodies with one join at (5, 0), where the real neighbours meet.
  const OdGePoint3d points[] = {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 5, 0}};
  RecordingClient client(2.0, Client::kJoinBevel, Client::kEndButt);
  EXPECT_TRUE(client.process(points, 4));
  EXPECT_EQ(joined(client.pieces), "P4 P3 P4");

  // A polyline of one point twice still gets its caps, across the normal.
  const OdGePoint3d dot[] = {{3, 3, 0}, {3, 3, 0}};
  RecordingClient caps(2.0, Client::kJoinBevel, Client::kEndSquare);
  EXPECT_TRUE(caps.process(dot, 2));
  // Two caps and no body, since there is no length to cover.
  EXPECT_EQ(joined(caps.pieces), "P4 P4");
}

TEST(ExtendedLineweight, SharpTurnsGiveLongMitersAndThinBevels) {
  // A turn of 179 degrees sends the second segment almost straight back over the first.
  const double radians = 179.0 * 3.141592653589793 / 180.0;
  const OdGePoint3d turn[] = {
      {0, 0, 0}, {10, 0, 0}, {10 + 10 * std::cos(radians), 10 * std::sin(radians), 0}};
  RecordingClient miter(2.0, Client::kJoinMiter, Client::kEndButt);
  miter.process(turn, 3);
  ASSERT_EQ(miter.polygons.size(), 3u);
  // The tip lies at half width / cos(179° / 2), about 1 / 0.0087 = 115 from the corner, so the
  // miter is not cut off at a limit. The fixed index relies on the tip being the third corner of
  // the polygon.
  EXPECT_GT(miter.polygons[1][2].distanceTo(turn[1]), 100.0);

  RecordingClient bevel(2.0, Client::kJoinBevel, Client::kEndButt);
  bevel.process(turn, 3);
  ASSERT_EQ(bevel.polygons[1].size(), 3u);
  // Nearly collinear corners: a triangle of almost no area.
  const std::vector<OdGePoint3d>& wedge = bevel.polygons[1];
  // Two sides of length 1 with 179 degrees between them give an area of sin(179°) / 2, about
  // 0.009.
  EXPECT_LT((wedge[1] - wedge[0]).crossProduct(wedge[2] - wedge[0]).length() / 2.0, 0.05);
}

TEST(ExtendedLineweight, AClientThatAnswersFalseStopsAtOnce) {
  const OdGePoint3d square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  // The pieces start with dot, body, dot, so stops at 1 to 3 cover a false answer from both
  // callbacks.
  for (int stopAt = 1; stopAt <= 3; ++stopAt) {
    RecordingClient client(2.0, Client::kJoinRound, Client::kEndSquare);
    client.allowed = stopAt;
    EXPECT_FALSE(client.process(square, 5));
    // The piece that was answered with false is recorded too, so the count equals stopAt only if
    // nothing follows it.
    EXPECT_EQ(client.pieces.size(), static_cast<size_t>(stopAt));
  }
  RecordingClient client(2.0, Client::kJoinRound, Client::kEndSquare);
  // Fewer than two points make no segment: process answers false without calling the client, and a
  // null array is accepted with a count of 0.
  EXPECT_FALSE(client.process(square, 1));
  EXPECT_FALSE(client.process(nullptr, 0));
  EXPECT_TRUE(client.pieces.empty());
}

} // namespace
