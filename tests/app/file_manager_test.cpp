// How each platform's file manager is asked to show a file selected.
#include "app/platform/file_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace app_logic::platform {
namespace {

using ::testing::ElementsAre;

TEST(ShowFileLaunches, EachPlatformSelectsTheFileInItsFileManager) {
  EXPECT_THAT(show_file_launches(Platform::windows, "C:\\My Styles\\Pop, Rock.sty"),
              ElementsAre(Launch{"explorer", {"/select,", "C:\\My Styles\\Pop, Rock.sty"}}));
  EXPECT_THAT(show_file_launches(Platform::macos, "/Volumes/USB/Pop.sty"),
              ElementsAre(Launch{"open", {"-R", "/Volumes/USB/Pop.sty"}}));
  // The D-Bus call can select the file, while xdg-open can only open the containing folder.
  // dbus-send splits array elements at commas, so the comma in the name has to arrive as %2C;
  // xdg-open gets the plain path.
  EXPECT_THAT(
      show_file_launches(Platform::other, "/media/usb/My Styles/Pop, Rock.sty"),
      ElementsAre(
          Launch{"dbus-send",
                 {"--session", "--print-reply", "--reply-timeout=3000",
                  "--dest=org.freedesktop.FileManager1", "--type=method_call",
                  "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                  "array:string:file:///media/usb/My%20Styles/Pop%2C%20Rock.sty", "string:"}},
          Launch{"xdg-open", {"/media/usb/My Styles"}}));
  // A file right below the root falls back to the root itself.
  EXPECT_EQ(show_file_launches(Platform::other, "/Pop.sty").back(), (Launch{"xdg-open", {"/"}}));
}

TEST(FileUri, EncodesEveryByteButTheUnreservedOnes) {
  EXPECT_EQ(file_uri("/a-b_c.d~e/F9"), "file:///a-b_c.d~e/F9");
  // The percent sign is escaped too, 0x25 giving %25, so one in a file name cannot be read back as
  // the start of an escape.
  EXPECT_EQ(file_uri("/x y,z#%?:"), "file:///x%20y%2Cz%23%25%3F%3A");
  // Encoding works on UTF-8 bytes: U+00E9 is the two bytes C3 A9 and therefore gives two escapes.
  EXPECT_EQ(file_uri("/Caf\u00e9.sty"), "file:///Caf%C3%A9.sty");
}

}  // namespace
}  // namespace app_logic::platform
