#include <gtest/gtest.h>

#include <cerrno>

#include "platform/host_errors.h"

namespace {

namespace dos = platform::dos;

// The reasons a read-only image gives: a change refused as on a read-only
// mount, and data it cannot give back (a broken chain, an archive's error).
TEST(HostErrorsTest, AnImagesReasonsAreTheWriteProtectedDiskAndTheDataError) {
  EXPECT_EQ(platform::DosErrorFromHost(EROFS, dos::kAccessDenied), dos::kWriteProtected);
  EXPECT_EQ(platform::DosErrorFromHost(EBADMSG, dos::kAccessDenied), dos::kDataError);
  EXPECT_EQ(dos::kDataError, 154);
}

}  // namespace
