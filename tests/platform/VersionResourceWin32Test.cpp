#include <gtest/gtest.h>

#include "platform/VersionResource.h"

using namespace platform;

// This test program links the project's version resource.
TEST(VersionResourceWin32, TheFileVersionStringOfTheProgramsResource) {
  EXPECT_EQ(ReadVersionResource(RunningExecutablePath()), STORNO_VERSION_TEXT);
}

// An empty "FileVersion" string: the fixed file version stands in, as major.minor.release.build.
TEST(VersionResourceWin32, AnEmptyVersionStringGivesTheFixedFileVersion) {
  EXPECT_EQ(ReadVersionResource(VERSION_PROBE_WITHOUT_TEXT), STORNO_VERSION_TEXT);
}
