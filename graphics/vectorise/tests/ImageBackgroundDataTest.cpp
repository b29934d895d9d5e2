/*
 * Checks the starting values of the image background record, then that a render settings record
 * can be deleted through a base pointer. Destructors append their names to a shared list, which
 * the test must clear before use.
 */
#include "graphics/vectorise/OdGiTraitsData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ImageBackgroundData, Defaults) {
  const OdGiImageBackgroundTraitsData data;
  EXPECT_EQ(data.m_type, 7);
  EXPECT_TRUE(data.m_imageName.isEmpty());
  EXPECT_FALSE(data.m_firstFlag);
  EXPECT_FALSE(data.m_secondFlag);
  EXPECT_FALSE(data.m_thirdFlag);
  EXPECT_EQ(data.m_firstNumber, 0.0);
  EXPECT_EQ(data.m_secondNumber, 0.0);
  EXPECT_EQ(data.m_thirdNumber, 0.0);
  EXPECT_EQ(data.m_fourthNumber, 0.0);
}

std::vector<std::string>& destroyed() {
  static std::vector<std::string> names;
  return names;
}

struct RecordingMember {
  ~RecordingMember() { destroyed().push_back("member"); }
};

class DerivedSettings : public OdGiRenderSettingsTraitsData {
public:
  ~DerivedSettings() override { destroyed().push_back("derived"); }
  RecordingMember m_member;
};

TEST(ImageBackgroundData, RenderSettingsDestroyedThroughBase) {
  destroyed().clear();
  std::unique_ptr<OdGiRenderSettingsTraitsData> settings = std::make_unique<DerivedSettings>();
  // Deleting through the base needs its virtual destructor. The derived body runs before its
  // members are destroyed, hence the order "derived", "member".
  settings.reset();
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"derived", "member"}));
}

} // namespace
