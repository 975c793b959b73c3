#include "platform/input/Input.h"
#include "sdl/DesktopFixture.h"

namespace cg::test {
namespace {

using DesktopInput = DesktopTest;

// A press and release queued in the window system as a user's click reach the button under them;
// the window counts from its top-left corner, the engine from the bottom-left, so a button near
// the top of the screen catches the click only when the conversion is right.
TEST_F(DesktopInput, ClickThroughTheWindowReachesTheButton) {
  Node* canvas = AddCanvas();
  Node* box = AddUiBox(canvas, 20, 500, 100, 100, "Fire");
  box->AddComponent<Image>();
  int clicks = 0;
  box->AddComponent<Button>()->AddListener([&] { ++clicks; });
  Frame();

  const auto click = [&](int x, int yFromBottom) {
    ASSERT_TRUE(PushWindowMouseButton(0, true, x, kHeight - yFromBottom));
    Frame();
    ASSERT_TRUE(PushWindowMouseButton(0, false, x, kHeight - yFromBottom));
    Frame();
  };
  click(70, 550);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Input::Of(*rt).MousePosition(), glm::vec2(70.f, 550.f));
  click(70, 90);  // the mirror image of the button's place
  EXPECT_EQ(clicks, 1);
  click(119, 599);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace cg::test
